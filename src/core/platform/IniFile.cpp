#include "IniFile.h"

#include "AnsiText.h"
#include "DataFiles.h"

namespace {

bool isSectionLine(const QString &trimmed)
{
    return trimmed.startsWith(u'[') && trimmed.contains(u']');
}

QString sectionName(const QString &trimmed)
{
    return trimmed.mid(1, trimmed.indexOf(u']') - 1).trimmed();
}

// Splits "key = value"; false for lines that hold no key (comments, blanks).
bool splitKeyLine(const QString &line, QString *key, QString *value)
{
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return false;
    const QString k = line.left(eq).trimmed();
    if (k.isEmpty() || k.startsWith(u';'))
        return false;
    *key = k;
    if (value)
        *value = line.mid(eq + 1).trimmed();
    return true;
}

QString indexKey(const QString &section, const QString &key)
{
    return section.toCaseFolded() + QChar(0) + key.toCaseFolded();
}

} // namespace

IniFile::IniFile(const QString &path)
    : m_path(path)
{
    if (const auto bytes = DataFiles::read(path)) {
        m_exists = true;
        m_lines = AnsiText::splitLines(AnsiText::decode(*bytes));
    }
}

IniFile IniFile::fromBytes(const QByteArray &bytes)
{
    IniFile ini;
    ini.m_exists = true;
    ini.m_lines = AnsiText::splitLines(AnsiText::decode(bytes));
    return ini;
}

QByteArray IniFile::toBytes() const
{
    QString text;
    for (const QString &line : std::as_const(m_lines)) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return AnsiText::encode(text);
}

void IniFile::rebuildIndex() const
{
    m_keyIndex.clear();
    m_sectionIndex.clear();
    QString section;
    bool inSection = false;
    for (int i = 0; i < m_lines.size(); ++i) {
        const QString trimmed = m_lines.at(i).trimmed();
        if (isSectionLine(trimmed)) {
            section = sectionName(trimmed);
            inSection = true;
            const QString folded = section.toCaseFolded();
            if (!m_sectionIndex.contains(folded))
                m_sectionIndex.insert(folded, i);
            continue;
        }
        QString key;
        if (inSection && splitKeyLine(m_lines.at(i), &key, nullptr)) {
            const QString k = indexKey(section, key);
            if (!m_keyIndex.contains(k))
                m_keyIndex.insert(k, i);
        }
    }
    m_indexValid = true;
}

int IniFile::findKeyLine(const QString &section, const QString &key) const
{
    if (!m_indexValid)
        rebuildIndex();
    return m_keyIndex.value(indexKey(section.trimmed(), key.trimmed()), -1);
}

int IniFile::findSectionLine(const QString &section) const
{
    if (!m_indexValid)
        rebuildIndex();
    return m_sectionIndex.value(section.trimmed().toCaseFolded(), -1);
}

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    return findKeyLine(section, key) >= 0;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const int line = findKeyLine(section, key);
    if (line < 0)
        return defaultValue;
    QString k, value;
    splitKeyLine(m_lines.at(line), &k, &value);
    if (value.size() > MaxValueLength)
        value.truncate(MaxValueLength);
    return value;
}

int IniFile::parseInteger(const QString &text, int defaultValue)
{
    const QString t = text.trimmed();
    bool ok = false;
    int value = 0;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = static_cast<int>(t.mid(2).toUInt(&ok, 16));
    else
        value = t.toInt(&ok, 10);
    return ok ? value : defaultValue;
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    if (!hasKey(section, key))
        return defaultValue;
    return parseInteger(readString(section, key), defaultValue);
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    // Values are one line: a line break would start a line of its own.
    QString v = value;
    v.replace(QLatin1String("\r\n"), QLatin1String(" "));
    v.replace(u'\r', u' ');
    v.replace(u'\n', u' ');
    const QString newLine = key + QLatin1Char('=') + v;

    const int existing = findKeyLine(section, key);
    if (existing >= 0) {
        // Keep the key as the file spells it.
        QString oldKey;
        splitKeyLine(m_lines.at(existing), &oldKey, nullptr);
        m_lines[existing] = oldKey + QLatin1Char('=') + v;
        return;
    }
    const int sectionLine = findSectionLine(section);
    if (sectionLine < 0) {
        m_lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        m_lines.append(newLine);
    } else {
        // After the last non-blank line of the section.
        int insertAt = sectionLine + 1;
        for (int i = sectionLine + 1; i < m_lines.size(); ++i) {
            const QString trimmed = m_lines.at(i).trimmed();
            if (isSectionLine(trimmed))
                break;
            if (!trimmed.isEmpty())
                insertAt = i + 1;
        }
        m_lines.insert(insertAt, newLine);
    }
    m_indexValid = false;
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::removeKey(const QString &section, const QString &key)
{
    const int line = findKeyLine(section, key);
    if (line < 0)
        return false;
    m_lines.removeAt(line);
    m_indexValid = false;
    return true;
}

void IniFile::save()
{
    DataFiles::writeProfile(m_path, toBytes());
    m_exists = true;
}

QString IniFile::readValue(const QString &path, const QString &section, const QString &key,
                           const QString &defaultValue)
{
    return IniFile(path).readString(section, key, defaultValue);
}

void IniFile::writeValue(const QString &path, const QString &section, const QString &key, const QString &value)
{
    IniFile ini(path);
    ini.writeString(section, key, value);
    ini.save();
}
