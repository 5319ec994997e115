// The document of an HTTP answer: the Content-Type value comes from the site
// (its charset name reaches the text codecs as it is) and the body as sent.
// Whatever the two hold, decoding returns; without a charset, a body
// of valid UTF-8 reads as UTF-8 and any other as the 8-bit code page, every
// byte a character of its own. The body passes through the answer buffer in
// pieces of the input's choosing: memory keeps its start, never more than
// the kept length, and refuses it once past the maximum. Every line of the
// document, as a list keeps it, holds no control character but tabs.

#include "FuzzSupport.h"
#include "platform/AnswerBuffer.h"
#include "platform/HttpClient.h"
#include "platform/VisibleText.h"

#include <QStringDecoder>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The first line is the Content-Type value, the rest the body.
    const QByteArray input = Fuzz::bytes(data, size);
    const qsizetype eol = input.indexOf('\n');
    const QByteArray contentType = eol < 0 ? input : input.left(eol);
    const QByteArray body = eol < 0 ? QByteArray() : input.mid(eol + 1);

    // Any charset name at all, and any bytes for it.
    const QString decoded = HttpClient::decodeBody(contentType, body);
    Fuzz::require(decoded.size() <= body.size() * 2 + 2, "decoding does not invent text", decoded);

    const QString plain = HttpClient::decodeBody(QByteArrayLiteral("text/html"), body);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString asUtf8 = utf8.decode(body);
    if (utf8.hasError()) {
        Fuzz::require(plain == AnsiText::decode(body), "a body that is not UTF-8 reads in the code page",
                      plain, AnsiText::decode(body));
    } else {
        Fuzz::require(plain == asUtf8, "a UTF-8 body reads as UTF-8", plain, asUtf8);
    }

    // Small limits, so that the fuzzer's inputs reach them.
    constexpr qint64 Kept = 64;
    constexpr qint64 Maximum = 200;
    AnswerBuffer buffer(Kept, Maximum);
    bool refused = false;
    qsizetype at = 0;
    qsizetype piece = 1;
    while (at < body.size() && !refused) {
        const qsizetype n = std::min(piece, body.size() - at);
        refused = !buffer.append(body.constData() + at, n);
        piece = piece % 37 + uchar(body.at(at)) % 5 + 1;
        at += n;
    }
    Fuzz::require(refused == (body.size() > Maximum), "the answer is refused exactly past its maximum");
    Fuzz::require(buffer.bytes() == body.left(Kept) || refused, "memory keeps the answer's start",
                  QString::fromLatin1(buffer.bytes().toHex()), QString::fromLatin1(body.left(Kept).toHex()));
    Fuzz::require(buffer.bytes().size() <= Kept, "memory keeps no more than the kept length");
    Fuzz::require(refused || buffer.cut() == (body.size() > Kept), "a longer answer is told as cut");

    for (const QString &line : AnsiText::splitLines(decoded)) {
        const QString shown = VisibleText::ofDocumentLine(line);
        for (const QChar c : shown)
            Fuzz::require(!VisibleText::isControl(c.unicode()) || c == u'\t', "no raw control character",
                          shown);
    }
    return 0;
}
