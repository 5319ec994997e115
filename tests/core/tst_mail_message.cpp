/*
 * Checks how MailMessage turns text into the bytes of a mail: quoted-printable bodies, encoded or
 * folded header text, uuencoded attachments, the Date line and the chosen character set. Two small
 * local decoders read the output back the way a mail reader would, so most tests encode, decode
 * and compare with the input. They then check what each output line may hold: its length and the
 * bytes allowed on it, so the message passes through mail transport unchanged.
 */
#include "platform/MailMessage.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

QString q(const char *text)
{
    return QString::fromUtf8(text);
}

/// Quoted-printable decoding as a mail reader does it.
QByteArray decodeQuotedPrintable(const QByteArray &encoded)
{
    QByteArray out;
    // A "=" followed by CR LF is a soft line break and is dropped; any other "=" takes the next
    // two characters as a hex byte, so "=3D" gives "=".
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        const char c = encoded.at(i);
        if (c != '=') {
            out += c;
        } else if (encoded.mid(i + 1, 2) == "\r\n") {
            i += 2;
        } else {
            // Adding 2 here and the loop's ++i steps past the "=" and both hex digits.
            out += char(QByteArray::fromHex(encoded.mid(i + 1, 2)).at(0));
            i += 2;
        }
    }
    return out;
}

/// The text of a header value made of encoded words and folded plain text.
QString decodeHeader(const QByteArray &value)
{
    // Removing CR LF undoes folding; the blank that starts a folded line remains and is dropped
    // below when it lies between two encoded words.
    const QByteArray unfolded = QByteArray(value).replace("\r\n", "");
    // Only base64 ("B") encoded words are matched; the charset in the first group picks UTF-8 or
    // Latin-1 for the decoded bytes.
    static const QRegularExpression word(QStringLiteral("=\\?([^?]+)\\?B\\?([^?]*)\\?="));
    QString text = QString::fromLatin1(unfolded);
    QString result;
    qsizetype last = 0;
    auto it = word.globalMatch(text);
    bool encoded = false;
    while (it.hasNext()) {
        const auto m = it.next();
        const QString between = text.mid(last, m.capturedStart() - last);
        // Blanks between two encoded words are not part of the text.
        if (!(encoded && between.trimmed().isEmpty()))
            result += between;
        // Text before the first word, and any text between words that is not only blanks, is kept
        // as it stands.
        const QByteArray raw = QByteArray::fromBase64(m.captured(2).toLatin1());
        result +=
            m.captured(1) == QStringLiteral("utf-8") ? QString::fromUtf8(raw) : QString::fromLatin1(raw);
        last = m.capturedEnd();
        encoded = true;
    }
    // Whatever follows the last encoded word is plain text.
    return result + text.mid(last);
}

TEST(MailMessageTest, QuotedPrintableDecodesBackInLinesOfAtMost76)
{
    // 200 characters on one line force soft breaks, and the "=end" must come back as a literal "="
    // followed by "end".
    const QByteArray longLine = QByteArray(200, 'x') + "=end";
    // The last case gives its length, 27, because it holds a NUL that would end a C string; the
    // others cover high bytes, trailing blanks, literal "=", an empty input and input without a
    // final line end.
    const QByteArray cases[] = {
        "plain text\r\n",
        "Espa\xF1ol M\xFCller\r\n",
        longLine + "\r\n",
        "trailing blanks   \r\ntab\t\r\n",
        "= at the start\r\n=3D literal\r\n",
        QByteArray(90, '\xE9') + "\r\n",
        "no line end at the end",
        "",
        "\r\n\r\n",
        QByteArray("nul\0and\x01"
                   "bell\r\nbare\rcarriage\r\n",
                   27),
    };
    for (const QByteArray &text : cases) {
        SCOPED_TRACE(text.toStdString());
        const QByteArray encoded = MailMessage::quotedPrintable(text);
        EXPECT_EQ(decodeQuotedPrintable(encoded), text);
        for (const QByteArray &line : encoded.split('\n')) {
            EXPECT_LE(line.size(), 77); // 76 and the CR
            EXPECT_FALSE(line.startsWith(' ') && line.trimmed().isEmpty());
            // Blanks at the end of an encoded line would be lost in transport.
            const QByteArray body = line.endsWith('\r') ? line.chopped(1) : line;
            EXPECT_FALSE(body.endsWith(' ') || body.endsWith('\t'));
        }
        // Every encoded byte must be printable ASCII, CR, LF or tab, so high bytes and NUL all
        // have to come out as =XX.
        for (const char c : encoded)
            EXPECT_TRUE(uchar(c) < 0x7F && (uchar(c) >= 0x20 || c == '\r' || c == '\n' || c == '\t'));
    }
}

TEST(MailMessageTest, HeaderTextIsFoldedOrEncodedAndDecodesBack)
{
    // Cases cover plain ASCII, Latin and typographic letters, CJK with an emoji that takes a
    // surrogate pair, a 300-letter word with no blank to fold at, text that only looks like an
    // encoded word, and a long plain subject.
    const QString cases[] = {
        q("Tool 1.0 submission"),
        q("Español – Müller’s Tool"),
        q("日本語のソフトウェア and 😀 emoji across word boundaries ") + QString(40, QChar(0x00E9)),
        QString(300, QLatin1Char('a')) + q(" ") + QString(100, QLatin1Char('b')),
        q("looks =?utf-8?B?encoded?= but is not"),
        q("a long plain subject that goes on and on well past the seventy-eight characters of a line"),
    };
    for (const QString &text : cases) {
        SCOPED_TRACE(text.toStdString());
        const QByteArray encoded = MailMessage::encodeHeaderText(text, 9);
        EXPECT_EQ(decodeHeader(encoded), text);
        for (const QByteArray &line : encoded.split('\n')) {
            // 998 is the longest line mail allows, so even a word that cannot be folded must not
            // push a line past it.
            EXPECT_LE(line.size(), 998);
            for (const char c : line)
                EXPECT_TRUE((uchar(c) < 0x7F && uchar(c) >= 0x20) || c == '\r');
        }
        // Each encoded word holds whole characters and at most 75 characters.
        static const QRegularExpression word(QStringLiteral("=\\?utf-8\\?B\\?([^?]*)\\?="));
        auto it = word.globalMatch(QString::fromLatin1(encoded));
        while (it.hasNext()) {
            const auto m = it.next();
            EXPECT_LE(m.capturedLength(), 75);
            const QByteArray raw = QByteArray::fromBase64(m.captured(1).toLatin1());
            // Decoding and re-encoding give the same bytes only when no character was split across
            // two encoded words.
            EXPECT_EQ(QString::fromUtf8(raw).toUtf8(), raw);
        }
    }
}

TEST(MailMessageTest, LineBreaksInHeaderTextCannotStartNewHeaderLines)
{
    MailMessage m;
    // Every header field carries a line break; the checks below pass only if no break reaches the
    // head as a real line start.
    m.setFrom(q("me@example.com\r\nBcc: victim@example.com"), q("Jo\r\nBcc: other@example.com"));
    m.setRecipient(q("site@example.com\nX-Injected: 1"), q("Site\r\nBcc: fourth@example.com"));
    m.setSubject(q("Tool\r\nBcc: third@example.com\r\n\r\nbody"));
    m.setBody(q("text\r\n"));
    const QByteArray message = m.compose();
    const QByteArray head = message.left(message.indexOf("\r\n\r\n"));
    for (const QByteArray &line : head.split('\n')) {
        SCOPED_TRACE(line.toStdString());
        EXPECT_FALSE(line.startsWith("Bcc") || line.startsWith("X-Injected"));
    }
    // Exactly one blank line, the one that ends the head, so the subject's doubled CR LF did not
    // start the body early.
    EXPECT_EQ(message.count("\r\n\r\n"), 1) << message.toStdString();
}

TEST(MailMessageTest, RecipientCarriesItsDisplayNameAsTheSenderDoes)
{
    struct Case
    {
        const char *name;
        QByteArray to;
    } const cases[] = {
        {"", "To: engines@maker.test"},
        {"Sendora Engine Submissions", "To: \"Sendora Engine Submissions\" <engines@maker.test>"},
        {"J\u00F6rg \u20AC", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MailMessage m;
        m.setFrom(q("me@example.com"), q(c.name));
        m.setRecipient(q("engines@maker.test"), q(c.name));
        m.setBody(q("text\r\n"));
        const QByteArray message = m.compose();
        // The To line is cut between the CR LF before "To: " and the one before "Subject:"; the +2
        // skips that first CR LF.
        const qsizetype at = message.indexOf("\r\nTo: ") + 2;
        const QByteArray to = message.mid(at, message.indexOf("\r\nSubject:") - at);
        if (!c.to.isEmpty()) {
            EXPECT_EQ(to, c.to);
            continue;
        }
        // Text outside ASCII goes in encoded words, read back whole.
        ASSERT_TRUE(to.endsWith(" <engines@maker.test>")) << to.toStdString();
        EXPECT_EQ(decodeHeader(to.mid(4, to.size() - 4 - 21)), q(c.name));
    }
}

TEST(MailMessageTest, UuencodeMatchesTheClassicLayout)
{
    // "#" counts 3 bytes (32 + 3), the next four characters carry those bytes, and the line
    // holding only "`" ends the data.
    EXPECT_EQ(MailMessage::uuencode("cat.txt", "Cat"),
              QByteArray("begin 644 cat.txt\r\n#0V%T\r\n`\r\nend\r\n"));
    // 45 bytes a line, "M" telling 45; zero bits written as "`".
    const QByteArray encoded = MailMessage::uuencode("z", QByteArray(46, '\0'));
    // 46 bytes give a full line of 45 bytes in 60 characters, then a line of one byte whose "!" is
    // 32 + 1; that single byte still takes four characters.
    EXPECT_EQ(encoded, "begin 644 z\r\nM" + QByteArray(60, '`') + "\r\n!````\r\n`\r\nend\r\n");
}

TEST(MailMessageTest, DateIsInEnglishWithTheZoneOffset)
{
    // Each date keeps its own offset: -(5 * 3600 + 30 * 60) seconds comes out as -0530, the day
    // has no leading zero and day and month names are English.
    const struct
    {
        QDateTime date;
        const char *expected;
    } cases[] = {
        {QDateTime(QDate(2026, 12, 15), QTime(12, 0, 5), QTimeZone(3600)), "Tue, 15 Dec 2026 12:00:05 +0100"},
        {QDateTime(QDate(2027, 3, 1), QTime(23, 59, 59), QTimeZone(-(5 * 3600 + 30 * 60))),
         "Mon, 1 Mar 2027 23:59:59 -0530"},
        {QDateTime(QDate(2026, 7, 5), QTime(0, 0), QTimeZone(0)), "Sun, 5 Jul 2026 00:00:00 +0000"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(MailMessage::dateText(c.date), QByteArray(c.expected));
    }
}

TEST(MailMessageTest, CharacterSetKeepsEveryCharacter)
{
    using CS = MailMessage::CharSet;
    // The cases show the preferred set is kept when it holds every character, else Latin-1, else
    // UTF-8: "Müller" with UsAscii gives iso-8859-1, while "10 €" gives utf-8.
    const struct
    {
        const char *text;
        CS preferred;
        const char *expected;
    } cases[] = {
        {"plain", CS::UsAscii, "us-ascii"},    {"plain", CS::Latin1, "iso-8859-1"},
        {"Müller", CS::UsAscii, "iso-8859-1"}, {"Müller", CS::Latin1, "iso-8859-1"},
        {"10 €", CS::UsAscii, "utf-8"},        {"日本", CS::Latin1, "utf-8"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MailMessage::charSetFor(q(c.text), c.preferred), QByteArray(c.expected));
    }
}

} // namespace
