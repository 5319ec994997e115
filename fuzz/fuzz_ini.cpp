// INI files: reads the input as a profile file, reads the keys its lines
// name, writes keys and values taken from its lines, and checks that what is
// written reads back the same after the file is written and read again. All
// of it in memory (fromBytes/toBytes): no file is touched.

#include "FuzzSupport.h"
#include "platform/IniFile.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <optional>

namespace {

// Sections and keys match without regard to letter case and surrounding blanks.
QString idOf(const QString &section, const QString &key)
{
    return section.trimmed().toCaseFolded() + QChar(0) + key.trimmed().toCaseFolded();
}

// A key the file can hold so that it reads back. The writer refuses the
// others (an empty key, one that reads as a section "[" or a comment ";", one
// with "=", a line break or NUL): their line would read as something else,
// possibly another key.
bool keyReadsBack(const QString &key)
{
    const QString trimmed = key.trimmed();
    return !trimmed.isEmpty() && !trimmed.startsWith(u'[') && !trimmed.startsWith(u';') &&
           !key.contains(u'=') && !key.contains(u'\r') && !key.contains(u'\n') && !key.contains(QChar(0));
}

// A section name that reads back from its "[name]" line (the writer refuses
// the others for the same reason).
bool sectionReadsBack(const QString &section)
{
    return !section.contains(u']') && !section.contains(u'\r') && !section.contains(u'\n') &&
           !section.contains(QChar(0));
}

// What a written value reads as: one line, without surrounding blanks, cut.
QString readBackValue(QString value)
{
    value.replace(QLatin1String("\r\n"), QLatin1String(" "));
    value.replace(u'\r', u' ');
    value.replace(u'\n', u' ');
    return value.trimmed().left(IniFile::MaxValueLength);
}

// The default that shows a key is absent.
const QString &absent()
{
    static const QString text = QStringLiteral("\x01absent");
    return text;
}

// The reads agree with each other: hasKey, the default of an absent key, the
// form of a present value, integers and booleans parsed from it, and letter case.
QString checkedRead(const IniFile &ini, const QString &section, const QString &key)
{
    const QString &absent = ::absent();
    const QString value = ini.readString(section, key, absent);
    const bool has = ini.hasKey(section, key);
    if (!has) {
        Fuzz::require(value == absent, "an absent key reads as the default", value, absent);
        Fuzz::require(ini.readInteger(section, key, -7) == -7, "an absent key reads as the integer default");
        return value;
    }
    Fuzz::require(value.size() <= IniFile::MaxValueLength, "a value is cut to 1023 characters", value);
    Fuzz::require(value == value.trimmed(), "a value reads without surrounding blanks", value);
    const int n = ini.readInteger(section, key, -7);
    Fuzz::require(n == IniFile::parseInteger(value, -7), "readInteger parses readString's value");
    Fuzz::require(ini.readBool(section, key, false) == (IniFile::parseInteger(value, 0) != 0),
                  "readBool is the integer not being 0");
    Fuzz::require(ini.readString(section.toCaseFolded(), key.toCaseFolded(), absent) == value,
                  "names match without regard to letter case");
    return value;
}

struct Expected
{
    QString section;
    QString key;
    /// What readString must give.
    QString value;
    // Set for keys written as numbers: what readInteger must give.
    std::optional<int> integer;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = Fuzz::bytes(data, size);
    const IniFile read = IniFile::fromBytes(input);

    // Written unchanged, the file keeps its lines (with CR LF line ends), and
    // writing what was read gives the same bytes again.
    const QByteArray saved = read.toBytes();
    const QStringList lines = AnsiText::splitLines(AnsiText::decode(input));
    Fuzz::require(AnsiText::splitLines(AnsiText::decode(saved)) == lines,
                  "an unchanged file keeps its lines");
    Fuzz::require(IniFile::fromBytes(saved).toBytes() == saved, "writing a read file is idempotent");

    // Reads and writes named by the lines: a "[name]" line sets the section of
    // the lines after it; a "key=value" line names its key and value, any
    // other line is a key whose value is itself and the next line (a line
    // break inside a value). Some writes go to sections named by the line.
    // Only the first lines write, which keeps a run fast.
    constexpr int WritingLines = 16;
    IniFile ini = read;
    QHash<QString, Expected> before;  // id -> as read before any write
    QHash<QString, Expected> written; // id -> what must read back
    QSet<QString> removed;            // ids whose value is no longer known
    QString section = QStringLiteral("Fuzz");
    for (int i = 0; i < lines.size() && i < WritingLines; ++i) {
        const QString &line = lines.at(i);
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(u'[') && trimmed.contains(u']')) {
            section = trimmed.mid(1, trimmed.indexOf(u']') - 1);
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        const QString key = eq >= 0 ? line.left(eq) : line;
        const QString value = eq >= 0 ? line.mid(eq + 1) : line + QLatin1String("\r\n") + lines.value(i + 1);
        const QString target = i % 3 == 2 ? key + QString::number(i) : section;

        if (!keyReadsBack(key) || !sectionReadsBack(target)) {
            // Refused, and the file stays as it was.
            const QByteArray unchanged = ini.toBytes();
            Fuzz::require(!ini.writeString(target, key, value), "a name that cannot read back is refused");
            Fuzz::require(!ini.writeBool(target, key, true), "a name that cannot read back is refused");
            Fuzz::require(ini.toBytes() == unchanged, "a refused write changes nothing");
            continue;
        }
        const QString id = idOf(target, key);
        if (!before.contains(id))
            before.insert(id, {target, key, checkedRead(read, target, key), std::nullopt});

        switch (i % 4) {
        case 0:
        case 3:
            Fuzz::require(ini.writeString(target, key, value), "a name that reads back is written");
            written.insert(id, {target, key, readBackValue(value), std::nullopt});
            break;
        case 1: {
            const int n = IniFile::parseInteger(value, i * 1000003);
            Fuzz::require(ini.writeInteger(target, key, n), "a name that reads back is written");
            written.insert(id, {target, key, QString::number(n), n});
            break;
        }
        case 2: {
            const bool hadKey = ini.hasKey(target, key);
            if (eq < 0) {
                Fuzz::require(ini.removeKey(target, key) == hadKey, "removeKey says whether there was a key");
                written.remove(id);
                removed.insert(id);
            } else {
                const bool on = value.size() % 2 == 1;
                Fuzz::require(ini.writeBool(target, key, on), "a name that reads back is written");
                written.insert(id, {target, key, on ? QStringLiteral("1") : QStringLiteral("0"), on ? 1 : 0});
            }
            break;
        }
        }
    }

    // What was written reads back, in memory and from the written file; every
    // key not written keeps its value.
    const QByteArray out = ini.toBytes();
    const IniFile back = IniFile::fromBytes(out);
    Fuzz::require(back.toBytes() == out, "a written file reads back to the same bytes");
    for (const IniFile *file : {&std::as_const(ini), &back}) {
        // Every read of the written file is checked; the edited one gives its values.
        const auto valueOf = [&](const Expected &e) {
            return file == &back ? checkedRead(back, e.section, e.key)
                                 : ini.readString(e.section, e.key, absent());
        };
        for (const Expected &e : std::as_const(written)) {
            const QString got = valueOf(e);
            Fuzz::require(got == e.value, "a written key reads back", got, e.value);
            if (e.integer)
                Fuzz::require(file->readInteger(e.section, e.key, -7) == *e.integer, "an integer reads back");
        }
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (written.contains(it.key()) || removed.contains(it.key()))
                continue;
            const QString got = valueOf(*it);
            Fuzz::require(got == it->value, "a key not written keeps its value", got, it->value);
        }
    }
    return 0;
}
