#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

/// An Internet mail message (RFC 5322 with MIME) built from the parts a
/// sender sets: the sender's address and name, one recipient, the subject, the
/// text, attachments and extra header lines. compose() gives the bytes that go
/// to the mail server after DATA, with everything a mail client expects that
/// the parts do not say: Date, Message-ID, MIME-Version, the character set and
/// transfer encoding of the text, encoded words for header text beyond ASCII.
///
/// The text goes out in the configured character set when it holds every
/// character; otherwise in the smallest one that does (ISO-8859-1, else
/// UTF-8), so no character is lost. Lines are never longer than the standard
/// allows: text beyond ASCII, control characters or an over-long line make
/// the text quoted-printable. Attachments go in MIME parts (base64), or with
/// the encoding UUCode uuencoded at the end of the text.
class MailMessage
{
public:
    enum class CharSet
    {
        UsAscii = 0,
        Latin1 = 1
    };
    enum class Encoding
    {
        Mime = 0,
        UUCode = 1
    };

    struct Attachment
    {
        /// The name the recipient sees: the file's name without its folder.
        QString name;
        QByteArray data;
    };

    void setFrom(const QString &address, const QString &name);
    const QString &fromAddress() const { return m_fromAddress; }
    const QString &fromName() const { return m_fromName; }
    /// The one recipient, with the name its mailbox shows (none when empty).
    void setRecipient(const QString &address, const QString &name = {})
    {
        m_recipient = address;
        m_recipientName = name;
    }
    const QString &recipient() const { return m_recipient; }
    void setSubject(const QString &subject) { m_subject = subject; }
    const QString &subject() const { return m_subject; }
    /// The text; lines end in CR LF, CR or LF.
    void setBody(const QString &text) { m_body = text; }
    const QString &body() const { return m_body; }

    /// Reads the file at once and attaches it under its own name. Throws
    /// FileError "Cannot open file" when it does not exist or cannot be read.
    void addAttachment(const QString &path);
    void addAttachment(const QString &name, const QByteArray &data) { m_attachments.append({name, data}); }
    const QList<Attachment> &attachments() const { return m_attachments; }
    void clearAttachments() { m_attachments.clear(); }

    /// Extra header lines ("X-Mailer: Sendora 2.17"), in the order added.
    void clearHeaderLines() { m_headerLines.clear(); }
    void addHeaderLine(const QString &line) { m_headerLines.append(line); }

    void setCharSet(CharSet charSet) { m_charSet = charSet; }
    CharSet charSet() const { return m_charSet; }
    void setEncoding(Encoding encoding) { m_encoding = encoding; }
    Encoding encoding() const { return m_encoding; }

    /// The moment in the Date line; the current time when not set.
    void setDate(const QDateTime &date) { m_date = date; }

    /// The whole message, lines ending in CR LF.
    QByteArray compose() const;

    // The encodings, for the composer and its checks.

    /// A header's text: as it is when it is printable ASCII (folded at blanks),
    /// else RFC 2047 encoded words (base64, never splitting a character), each
    /// at most 75 characters, on lines of their own. `used` is the length of
    /// the header line before the text ("Subject: " is 9). Line breaks in the
    /// text become blanks: a header value is one line.
    static QByteArray encodeHeaderText(const QString &text, int used);
    /// Quoted-printable (RFC 2045) of text whose lines are divided by CR LF:
    /// every encoded line at most 76 characters, soft breaks "=" CR LF.
    static QByteArray quotedPrintable(const QByteArray &text);
    /// Base64 in lines of 76 characters, each ending in CR LF.
    static QByteArray base64Lines(const QByteArray &data);
    /// "begin 644 NAME" ... "end", lines ending in CR LF.
    static QByteArray uuencode(const QByteArray &name, const QByteArray &data);
    /// An RFC 5322 date: "Tue, 15 Dec 2026 12:00:00 +0000" (English names in any locale).
    static QByteArray dateText(const QDateTime &date);
    /// The smallest character set that holds every character of `text`,
    /// starting from `preferred`: "us-ascii", "iso-8859-1" or "utf-8".
    static QByteArray charSetFor(const QString &text, CharSet preferred);
    static QByteArray encodeText(const QString &text, const QByteArray &charSet);

private:
    QString m_fromAddress;
    QString m_fromName;
    QString m_recipient;
    QString m_recipientName;
    QString m_subject;
    QString m_body;
    QList<Attachment> m_attachments;
    QStringList m_headerLines;
    CharSet m_charSet = CharSet::UsAscii;
    Encoding m_encoding = Encoding::Mime;
    QDateTime m_date;
};
