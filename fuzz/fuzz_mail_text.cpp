// The encodings of the mail composer. The input's first byte picks the length
// of the header name before the text (0 to 255); the rest is the text, read
// as UTF-8 (any bytes: invalid ones become replacement characters) for the
// header and taken byte for byte for the quoted-printable body. Whatever the
// text, the encodings must decode back to it and keep within the line limits.

#include "FuzzSupport.h"
#include "platform/MailMessage.h"

#include <QRegularExpression>

namespace {

QByteArray decodeQuotedPrintable(const QByteArray &encoded)
{
    QByteArray out;
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        const char c = encoded.at(i);
        if (c != '=') {
            out += c;
        } else if (encoded.mid(i + 1, 2) == "\r\n") {
            i += 2;
        } else {
            const QByteArray hex = encoded.mid(i + 1, 2);
            Fuzz::require(hex.size() == 2 && QByteArray::fromHex(hex).size() == 1,
                          "escape of two hex digits");
            out += QByteArray::fromHex(hex);
            i += 2;
        }
    }
    return out;
}

/// A header value as a reader shows it: folds undone, encoded words decoded,
/// blanks between two encoded words dropped.
QString decodeHeader(const QByteArray &value)
{
    static const QRegularExpression word(
        QStringLiteral("=\\?(utf-8|iso-8859-1)\\?B\\?([A-Za-z0-9+/=]*)\\?="));
    const QString text = QString::fromLatin1(QByteArray(value).replace("\r\n", ""));
    QString result;
    qsizetype last = 0;
    bool encoded = false;
    auto it = word.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        const QString between = text.mid(last, m.capturedStart() - last);
        if (!(encoded && between.trimmed().isEmpty()))
            result += between;
        const QByteArray raw = QByteArray::fromBase64(m.captured(2).toLatin1());
        result += m.captured(1) == QLatin1String("utf-8") ? QString::fromUtf8(raw) : QString::fromLatin1(raw);
        last = m.capturedEnd();
        encoded = true;
    }
    return result + text.mid(last);
}

/// What a header can hold of a text: line breaks as blanks, no other control character but tab.
QString oneLine(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            out += u' ';
        } else if (c == u'\t' || c.unicode() >= 0x20) {
            out += c;
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int used = data[0];
    const QByteArray body = Fuzz::bytes(data + 1, size - 1);

    // Quoted-printable of any bytes (lines divided by CR LF) decodes back.
    QByteArray lines = body;
    lines.replace("\r\n", "\n").replace('\n', "\r\n");
    const QByteArray qp = MailMessage::quotedPrintable(lines);
    Fuzz::require(decodeQuotedPrintable(qp) == lines, "quoted-printable decodes back",
                  QString::fromLatin1(qp), QString::fromLatin1(lines));
    for (const QByteArray &line : qp.split('\n')) {
        const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
        Fuzz::require(l.size() <= 76, "quoted-printable lines of at most 76", QString::fromLatin1(l));
        Fuzz::require(!l.endsWith(' ') && !l.endsWith('\t'), "no blank ends an encoded line",
                      QString::fromLatin1(l));
        for (const char c : l)
            Fuzz::require((uchar(c) >= 0x21 && uchar(c) < 0x7F) || c == ' ' || c == '\t',
                          "quoted-printable is ASCII");
    }

    // Header text: plain or encoded words, decoding back to the text on one line.
    const QString text = QString::fromUtf8(body);
    const QByteArray header = MailMessage::encodeHeaderText(text, used);
    Fuzz::require(decodeHeader(header) == oneLine(text), "header text decodes back", decodeHeader(header),
                  oneLine(text));
    const QList<QByteArray> headerLines = header.split('\n');
    for (qsizetype n = 0; n < headerLines.size(); ++n) {
        const QByteArray &line = headerLines.at(n);
        const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
        // The first line follows the header's name; an encoded word may pass 998 only after a very long name.
        Fuzz::require((n == 0 ? used : 0) + l.size() <= qMax(998, used + 75), "header lines within the limit",
                      QString::fromLatin1(l));
        for (const char c : l)
            Fuzz::require(uchar(c) >= 0x20 && uchar(c) < 0x7F, "header text is printable ASCII",
                          QString::fromLatin1(l));
    }
    return 0;
}
