// The document of an HTTP answer: the Content-Type value comes from the site
// (its charset name reaches the text codecs as it is) and the body as sent.
// Whatever the two hold, decoding returns; without a charset, a body
// of valid UTF-8 reads as UTF-8 and any other as the 8-bit code page, every
// byte a character of its own.

#include "FuzzSupport.h"
#include "platform/HttpClient.h"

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
    return 0;
}
