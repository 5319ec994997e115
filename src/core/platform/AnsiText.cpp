/*
 * Converts between QString and Windows-1252 bytes, and splits or normalises line ends. Decoding
 * reads the bytes as Latin-1 and then remaps 0x80..0x9F through a 32-entry table. Encoding writes
 * one byte per UTF-16 unit through byteOf, and isEncodable uses the same lookup, so the two always
 * agree on which characters are kept.
 */
#include "AnsiText.h"

#include <array>

namespace {

// 0x80..0x9F of Windows-1252; the undefined bytes keep their own value.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The byte of a character, or -1 when Windows-1252 has none for it.
int byteOf(char16_t c)
{
    // Windows-1252 and Latin-1 agree on these ranges, so the character code is the byte.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    // Linear search of the 32 entries: a match at index i is byte 0x80 + i.
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == c)
            return int(0x80 + i);
    return -1;
}

char encodeOne(char16_t c)
{
    const int byte = byteOf(c);
    // A character with no byte is written as '?'.
    return static_cast<char>(byte < 0 ? '?' : byte);
}

} // namespace

namespace AnsiText {

QString decode(const QByteArray &bytes)
{
    // Latin-1 holds every byte but 0x80..0x9F at its own value; its decoder
    // is fast, so only those bytes are mapped afterwards.
    QString text = QString::fromLatin1(bytes);
    for (QChar &c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80 && u <= 0x9F)
            c = QChar(kHigh[u - 0x80]);
    }
    return text;
}

QByteArray encode(const QString &text)
{
    QByteArray bytes;
    appendEncoded(bytes, text);
    return bytes;
}

void appendEncoded(QByteArray &bytes, QStringView text)
{
    const qsizetype at = bytes.size();
    // Grows once by the text length because each UTF-16 unit gives exactly one byte; a surrogate
    // pair therefore becomes two '?'.
    bytes.resize(at + text.size());
    char *out = bytes.data() + at;
    for (const QChar c : text)
        *out++ = encodeOne(c.unicode());
}

bool isEncodable(QStringView text)
{
    for (const QChar c : text) {
        if (byteOf(c.unicode()) < 0)
            return false;
    }
    return true;
}

QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            lines.append(text.mid(start, i - start));
            // CR directly followed by LF is one line end. Example: "a\r\nb\n" gives ["a", "b"],
            // and the final LF adds no empty line because start then equals n.
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

QString toCrLf(const QString &text)
{
    QString out;
    // Leaves slack of one extra character per 32 for the CRs that are added.
    out.reserve(text.size() + text.size() / 32);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            out.append(u"\r\n");
            // Skips the LF of a CR LF pair so it is not written as a second line end.
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
        } else {
            out.append(c);
        }
    }
    return out;
}

} // namespace AnsiText
