// Windows-1252 text: the input is read as bytes (decoded and encoded back
// unchanged) and as UTF-16 text (encoded with '?' for what the code page
// lacks); lines split and line ends normalise consistently.

#include "FuzzSupport.h"

#include <QSet>

#include <cstring>

namespace {

// The characters the code page holds: one for every byte.
const QSet<QChar> &codePage()
{
    static const QSet<QChar> characters = [] {
        QByteArray all(256, Qt::Uninitialized);
        for (int b = 0; b < 256; ++b)
            all[b] = char(b);
        const QString decoded = AnsiText::decode(all);
        return QSet<QChar>(decoded.begin(), decoded.end());
    }();
    return characters;
}

void checkLines(const QString &text)
{
    const QStringList lines = AnsiText::splitLines(text);
    for (const QString &line : lines)
        Fuzz::require(!line.contains(u'\r') && !line.contains(u'\n'), "a line holds no line break", line);
    // Joined with CR LF, plus one after the last when the text ended with a
    // line break, the lines are the normalised text.
    QString joined = lines.join(QLatin1String("\r\n"));
    if (text.endsWith(u'\r') || text.endsWith(u'\n'))
        joined += QLatin1String("\r\n");
    const QString normalised = AnsiText::toCrLf(text);
    Fuzz::require(normalised == joined, "toCrLf is the lines joined with CR LF", normalised, joined);
    Fuzz::require(AnsiText::toCrLf(normalised) == normalised, "toCrLf is idempotent", normalised);
    Fuzz::require(AnsiText::splitLines(normalised) == lines, "normalising keeps the lines");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = Fuzz::bytes(data, size);
    const QString decoded = AnsiText::decode(bytes);
    Fuzz::require(decoded.size() == bytes.size(), "every byte decodes to one character");
    Fuzz::require(AnsiText::encode(decoded) == bytes, "decoded text encodes to the same bytes");
    checkLines(decoded);

    // The same bytes as UTF-16 text, as the program holds what the user typed.
    QString typed(qsizetype(size / 2), Qt::Uninitialized);
    std::memcpy(typed.data(), data, typed.size() * sizeof(QChar));
    const QByteArray encoded = AnsiText::encode(typed);
    Fuzz::require(encoded.size() == typed.size(), "every character encodes to one byte");
    const QString back = AnsiText::decode(encoded);
    for (qsizetype i = 0; i < typed.size(); ++i) {
        const QChar expected = codePage().contains(typed.at(i)) ? typed.at(i) : QChar(u'?');
        Fuzz::require(back.at(i) == expected, "a character outside the code page becomes '?'", back.mid(i, 1),
                      QString(expected));
    }
    checkLines(typed);
    return 0;
}
