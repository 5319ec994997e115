#include "TextHelpers.h"

#include <QStringView>

#include <limits>

namespace {

// The value of a 32-bit signed decimal integer; 0 when the text is none.
qint32 decimalOrZero(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == n)
        return 0;
    qint64 value = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return 0;
        value = value * 10 + (c - u'0');
        if (value > qint64(std::numeric_limits<qint32>::max()) + 1)
            return 0;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<qint32>::max() || value < std::numeric_limits<qint32>::min())
        return 0;
    return static_cast<qint32>(value);
}

qint32 kilobytes(const QString &text)
{
    const qint32 n = decimalOrZero(text);
    return n > 1024 ? n / 1024 : 1;
}

bool isLineBreak(QChar c)
{
    return c == u'\r' || c == u'\n';
}

// The first blank of a line at or after a position that only moves forward.
// Each blank is searched for once: a blank far behind a long word is not
// looked for again for every piece cut off that word.
class BlankFinder
{
public:
    explicit BlankFinder(QStringView line) : m_line(line) {}

    /// The index of the first blank at or after `at`, or -1 when there is none.
    qsizetype from(qsizetype at)
    {
        if (!m_searched || (m_blank >= 0 && m_blank < at)) {
            m_blank = m_line.indexOf(u' ', at);
            m_searched = true;
        }
        return m_blank;
    }

private:
    QStringView m_line;
    qsizetype m_blank = -1;
    bool m_searched = false;
};

} // namespace

QString KilobyteText(const QString &text)
{
    return QString::number(kilobytes(text));
}

QString MegabyteText(const QString &text)
{
    // k / 1024 has at most ten decimals, all exact: 1 / 1024 = 0.0009765625.
    const qint32 k = kilobytes(text);
    const qint32 whole = k / 1024;
    const qint64 rest = k % 1024;
    QString result = QString::number(whole);
    if (rest == 0)
        return result;
    QString decimals = QString::number(rest * 9765625).rightJustified(10, u'0');
    while (decimals.endsWith(u'0'))
        decimals.chop(1);
    result += u'.';
    result += QStringView(decimals).left(2);
    return result;
}

QString EncodeBlanks(const QString &text)
{
    if (!text.contains(u' '))
        return text;
    QString out;
    out.reserve(text.size() + 16);
    for (const QChar c : text) {
        if (c == u' ')
            out += QLatin1String("%20");
        else
            out += c;
    }
    return out;
}

QString FlattenLineBreaks(const QString &text)
{
    QString out;
    out.reserve(text.size() + 16);
    for (const QChar c : text) {
        if (c == u'\r')
            out += QLatin1String("%20");
        else if (c != u'\n')
            out += c;
    }
    return out;
}

QString TrimLeadingBlanks(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == u' ')
        ++i;
    return i == 0 ? text : text.mid(i);
}

QString TrimTrailingBlanks(const QString &text)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == u' ')
        --n;
    return n == text.size() ? text : text.left(n);
}

QString TrimBlanks(const QString &text)
{
    return TrimTrailingBlanks(TrimLeadingBlanks(text));
}

QString WrapText(const QString &text, int width)
{
    if (text.isEmpty())
        return {};
    width = std::max(width, 1);
    const QLatin1String crlf("\r\n");
    QString out;
    out.reserve(text.size() + text.size() / std::max(width / 2, 1) * 2 + 2);

    const QStringView all(text);
    qsizetype pos = 0;
    const qsizetype n = all.size();
    while (pos < n) {
        qsizetype end = pos;
        while (end < n && !isLineBreak(all[end]))
            ++end;
        const QStringView whole = all.sliced(pos, end - pos);
        // Past the line break (CR LF, CR or LF); one at the very end starts no line.
        pos = end;
        if (end < n) {
            pos = end + 1;
            if (all[end] == u'\r' && pos < n && all[pos] == u'\n')
                ++pos;
        }

        if (whole.isEmpty()) {
            out += crlf;
            continue;
        }
        BlankFinder blanks(whole);
        QStringView line = whole; // the rest of the line still to wrap
        while (!line.isEmpty()) {
            if (line.size() <= width) {
                out += line;
                out += crlf;
                break;
            }
            const qsizetype start = whole.size() - line.size();
            const qsizetype blankAt = blanks.from(start);
            const qsizetype firstBlank = blankAt < 0 ? -1 : blankAt - start;
            if (firstBlank < 0) {
                // One long word: cut into pieces of exactly `width`.
                while (!line.isEmpty()) {
                    const qsizetype piece = std::min<qsizetype>(width, line.size());
                    out += line.first(piece);
                    out += crlf;
                    line = line.sliced(piece);
                }
                break;
            }
            if (firstBlank >= width) {
                out += line.first(width);
                out += crlf;
                line = line.sliced(width);
                continue;
            }
            // Words, each with the one blank after it, while the line stays
            // within `width` including that blank.
            qsizetype taken = 0;
            for (;;) {
                const qsizetype blankAt = blanks.from(start + taken);
                if (blankAt < 0 || blankAt - start + 1 > width)
                    break;
                taken = blankAt - start + 1;
            }
            out += line.first(taken);
            out += crlf;
            line = line.sliced(taken);
        }
    }
    return out;
}
