// The text helpers of expanded text. The input's first byte is the wrap width
// (signed), the rest Windows-1252 text; the text and each of its lines go
// through every helper, checked against what each one promises.

#include "FuzzSupport.h"
#include "engines/TextHelpers.h"

#include <QStringList>

namespace {

// The byte count of a size text: a 32-bit signed decimal integer with an
// optional sign, otherwise 0.
qint64 byteCount(const QString &text)
{
    QStringView digits(text);
    const bool negative = digits.startsWith(u'-');
    if (negative || digits.startsWith(u'+'))
        digits = digits.sliced(1);
    if (digits.isEmpty())
        return 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return 0;
    }
    while (digits.size() > 1 && digits.startsWith(u'0'))
        digits = digits.sliced(1);
    if (digits.size() > 10)
        return 0;
    const qint64 n = (negative ? -1 : 1) * digits.toLongLong();
    return n < -2147483648LL || n > 2147483647LL ? 0 : n;
}

void checkSizes(const QString &text)
{
    const qint64 bytes = byteCount(text);
    const qint64 k = bytes > 1024 ? bytes / 1024 : 1;
    Fuzz::require(KilobyteText(text) == QString::number(k), "kilobytes", KilobyteText(text),
                  QString::number(k));

    // Megabytes cut after the second decimal, without trailing zeros of the exact quotient.
    QString mb = QString::number(k / 1024);
    const qint64 rest = k % 1024;
    if (rest == 512)
        mb += QLatin1String(".5");
    else if (rest != 0)
        mb += u'.' + QString::number(rest * 100 / 1024).rightJustified(2, u'0');
    Fuzz::require(MegabyteText(text) == mb, "megabytes", MegabyteText(text), mb);
}

void checkBlanks(const QString &text)
{
    const QString encoded = EncodeBlanks(text);
    Fuzz::require(encoded == QString(text).replace(u' ', QLatin1String("%20")), "blanks become %20", encoded);
    const QString flat = FlattenLineBreaks(text);
    Fuzz::require(flat == QString(text).replace(u'\r', QLatin1String("%20")).remove(u'\n'),
                  "CR becomes %20 and LF goes", flat);

    const QString leading = TrimLeadingBlanks(text);
    const QString trailing = TrimTrailingBlanks(text);
    const qsizetype cutFront = text.size() - leading.size();
    const qsizetype cutBack = text.size() - trailing.size();
    Fuzz::require(!leading.startsWith(u' ') && text == QString(cutFront, u' ') + leading,
                  "only leading blanks go", leading, text);
    Fuzz::require(!trailing.endsWith(u' ') && text == trailing + QString(cutBack, u' '),
                  "only trailing blanks go", trailing, text);
    Fuzz::require(TrimBlanks(text) == TrimTrailingBlanks(leading), "trimming both ends", TrimBlanks(text));
}

// One line wrapped: pieces of at most `width` that make up the line, each
// broken after a blank or cut at full width, and none that could have taken
// the next word.
void checkWrappedLine(const QString &line, int width)
{
    const QString wrapped = WrapText(line, width);
    Fuzz::require(wrapped.endsWith(QLatin1String("\r\n")), "every wrapped line ends with CR LF", wrapped);
    const QStringList pieces = wrapped.chopped(2).split(QLatin1String("\r\n"));
    Fuzz::require(pieces.join(QString()) == line, "the pieces make up the line", wrapped, line);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QString &piece = pieces.at(i);
        Fuzz::require(!piece.isEmpty() && piece.size() <= width, "a piece fits the width", piece);
        if (i + 1 == pieces.size())
            break;
        Fuzz::require(piece.endsWith(u' ') || piece.size() == width, "a piece breaks after a blank or is cut",
                      piece);
        const QString &next = pieces.at(i + 1);
        const qsizetype blank = next.indexOf(u' ');
        const qsizetype nextWord = blank >= 0 ? blank + 1 : next.size();
        Fuzz::require(piece.size() + nextWord > width, "a piece takes every word that fits", piece, next);
    }
}

void checkWrap(const QString &text, int width)
{
    const QString wrapped = WrapText(text, width);
    if (text.isEmpty()) {
        Fuzz::require(wrapped.isEmpty(), "an empty text wraps to nothing", wrapped);
        return;
    }
    // The text wraps line by line; an empty line stays one.
    const int effective = std::max(width, 1);
    QString byLine;
    for (const QString &line : AnsiText::splitLines(text)) {
        if (line.isEmpty()) {
            byLine += QLatin1String("\r\n");
        } else {
            checkWrappedLine(line, effective);
            byLine += WrapText(line, effective);
        }
    }
    Fuzz::require(wrapped == byLine, "a text wraps line by line", wrapped, byLine);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int width = static_cast<qint8>(data[0]);
    const QString text = Fuzz::text(data + 1, size - 1);

    checkSizes(text);
    checkBlanks(text);
    checkWrap(text, width);
    for (const QString &line : AnsiText::splitLines(text)) {
        checkSizes(line);
        checkBlanks(line);
    }
    return 0;
}
