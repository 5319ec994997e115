/*
 * Composes an e-mail as the bytes of a MIME message. compose() writes the address, subject, date,
 * id and extra header lines, then the body: text with CR LF line ends in the narrowest fitting
 * character set, sent as 7bit or quoted-printable. Attachments are either uuencoded into the text
 * or sent as base64 parts of a multipart/mixed message, under a random boundary checked against
 * the text part. Header text stays plain and is folded at blanks when it is printable ASCII,
 * otherwise it becomes base64 encoded words. The encoders are public statics, usable on their own.
 */
#include "MailMessage.h"

#include "AnsiText.h"
#include "DataFiles.h"
#include "FileError.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QTimeZone>

namespace {

// Length past which header text is folded at a blank.
const int FoldAt = 78;
// Longest encoded word, prefix and "?=" included.
const int EncodedWordMax = 75;
const int QpLineMax = 76;
// Longest line a message may hold, CR LF not counted.
const int LongestLine = 998;

/// Line breaks become blanks and other control characters go: what remains
/// can stand in one header line.
QString oneLine(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // A CR LF pair gives one blank, not two: "a\r\nb" becomes "a b".
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            result += QLatin1Char(' ');
        } else if (c == QLatin1Char('\t') || c.unicode() >= 0x20) {
            result += c;
        }
    }
    return result;
}

/// An address as it may stand in a header: one line, no blanks around it.
QByteArray addressText(const QString &address)
{
    return oneLine(address).trimmed().toUtf8();
}

/// Text that can stand as it is, folded at its blanks: printable ASCII that
/// does not look like an encoded word, no word longer than a line can hold
/// after the `used` characters of the header's start (or a fold's blank).
bool isPlainHeaderText(const QString &text, int used)
{
    if (text.contains(QLatin1String("=?")))
        return false;
    // The blank of a fold counts at least once, plus one more. For "Subject: " (used 9) a word may
    // hold up to 988 characters; at 989 the text must be encoded.
    const qsizetype longestWord = LongestLine - qMax(used, 1) - 1;
    qsizetype word = 0;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
        // Only runs between blanks count, since folding can break only there.
        word = c == QLatin1Char(' ') ? 0 : word + 1;
        if (word > longestWord)
            return false;
    }
    return true;
}

QByteArray foldAtBlanks(const QByteArray &text, int used)
{
    QByteArray result;
    qsizetype lineLength = used;
    bool wordOnLine = false;
    const QList<QByteArray> words = text.split(' ');
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QByteArray &w = words.at(i);
        if (i > 0) {
            // A break comes only before a non-empty word, and only once the line holds a word, so
            // a word longer than the fold width stays whole. The blank is written after the CR LF,
            // so unfolding restores it. With used 9 and a line at 75, the word "abcd" (75+1+4 = 80
            // > 78) starts a new line.
            if (wordOnLine && !w.isEmpty() && lineLength + 1 + w.size() > FoldAt) {
                result += "\r\n";
                lineLength = 0;
            }
            result += ' ';
            ++lineLength;
        }
        result += w;
        lineLength += w.size();
        wordOnLine = wordOnLine || !w.isEmpty();
    }
    return result;
}

/// The characters of `text` one by one, each as the bytes of `charSet`.
QList<QByteArray> characterBytes(const QString &text, const QByteArray &charSet)
{
    QList<QByteArray> result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype length = 1;
        // A surrogate pair stays together, so its UTF-8 bytes are never split across two encoded
        // words.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            length = 2;
        result.append(MailMessage::encodeText(text.mid(i, length), charSet));
        i += length - 1;
    }
    return result;
}

QByteArray encodedWords(const QString &text)
{
    // With Latin1 preferred, the result is iso-8859-1 when every character is at most 0xFF, else
    // utf-8.
    const QByteArray charSet = MailMessage::charSetFor(text, MailMessage::CharSet::Latin1);
    const QByteArray prefix = "=?" + charSet + "?B?";
    // The largest whole number of 3-byte groups whose base64 fits. For "=?utf-8?B?" (10
    // characters): (75-10-2)/4*3 = 45 bytes, giving 60 base64 characters and a 72-character word.
    const qsizetype rawMax = (EncodedWordMax - prefix.size() - 2) / 4 * 3;
    QList<QByteArray> words;
    QByteArray raw;
    for (const QByteArray &character : characterBytes(text, charSet)) {
        // The emptiness check puts at least one character in each word.
        if (!raw.isEmpty() && raw.size() + character.size() > rawMax) {
            words.append(prefix + raw.toBase64() + "?=");
            raw.clear();
        }
        raw += character;
    }
    if (!raw.isEmpty())
        words.append(prefix + raw.toBase64() + "?=");
    // Each encoded word after the first starts a folded line of its own.
    return words.join("\r\n ");
}

QByteArray quotedString(const QByteArray &text)
{
    QByteArray result = "\"";
    for (const char c : text) {
        // Quotes and backslashes are escaped with a backslash.
        if (c == '"' || c == '\\')
            result += '\\';
        result += c;
    }
    return result + '"';
}

QByteArray percentEncoded(const QByteArray &bytes)
{
    // Only letters, digits, "-", "." and "_" stay as they are; "é" in UTF-8 becomes "%C3%A9".
    return bytes.toPercentEncoding(QByteArray(), QByteArray("!#$&+^`{}|~"));
}

QByteArray contentTypeFor(const QString &name)
{
    static const struct
    {
        const char *suffix;
        const char *type;
    } types[] = {
        {"gif", "image/gif"}, {"ico", "image/x-icon"}, {"jpg", "image/jpeg"},      {"jpeg", "image/jpeg"},
        {"png", "image/png"}, {"bmp", "image/bmp"},    {"zip", "application/zip"}, {"txt", "text/plain"},
        {"htm", "text/html"}, {"html", "text/html"},   {"pdf", "application/pdf"},
    };
    // Only the part after the last dot counts, in any case: "Photo.JPG" gives image/jpeg,
    // "a.tar.gz" gives application/octet-stream.
    const QString suffix = QFileInfo(name).suffix().toLower();
    for (const auto &t : types) {
        if (suffix == QLatin1String(t.suffix))
            return t.type;
    }
    return "application/octet-stream";
}

/// The two parameters that name an attachment: "name" of the content type
/// (an encoded word for older readers) and "filename" of the disposition
/// (RFC 2231 beyond ASCII).
std::pair<QByteArray, QByteArray> nameParameters(const QString &name)
{
    const QString clean = oneLine(name);
    bool plain = true;
    // Plain only when every character is printable ASCII; a tab kept by oneLine makes the name
    // non-plain.
    for (const QChar c : clean)
        plain = plain && c.unicode() >= 0x20 && c.unicode() <= 0x7E;
    if (plain) {
        const QByteArray quoted = quotedString(clean.toLatin1());
        return {"name=" + quoted, "filename=" + quoted};
    }
    // Folds between encoded words become blanks, so the quoted parameter stays on one line.
    return {"name=\"" + encodedWords(clean).replace("\r\n ", " ") + '"',
            "filename*=utf-8''" + percentEncoded(clean.toUtf8())};
}

/// Text whose lines all end in CR LF (a last line without one gets it).
QString crLfLines(const QString &text)
{
    QString result;
    for (const QString &line : AnsiText::splitLines(text))
        result += line + QStringLiteral("\r\n");
    return result;
}

/// 7bit text must be ASCII without control characters (tab aside) in lines
/// of at most 998 characters.
bool needsQuotedPrintable(const QByteArray &text)
{
    qsizetype lineLength = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const uchar c = uchar(text.at(i));
        // Only a CR LF pair ends a line; a lone CR or LF is a control character and forces
        // quoted-printable.
        if (c == '\r' && i + 1 < text.size() && text.at(i + 1) == '\n') {
            ++i;
            lineLength = 0;
            continue;
        }
        if (c >= 0x7F || (c < 0x20 && c != '\t'))
            return true;
        // Line lengths count bytes; the 999th byte on one line forces quoted-printable.
        if (++lineLength > LongestLine)
            return true;
    }
    return false;
}

QByteArray randomHex(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    for (char &c : raw)
        c = char(QRandomGenerator::global()->bounded(256));
    // Two hex digits per byte: 12 bytes give 24 digits.
    return raw.toHex();
}

QByteArray messageIdDomain(const QString &sender)
{
    const qsizetype at = sender.lastIndexOf(QLatin1Char('@'));
    QByteArray domain;
    if (at >= 0) {
        // Keeps only letters, digits, dots and hyphens from after the last "@"; with nothing left,
        // "localhost" is used.
        for (const QChar c : sender.mid(at + 1)) {
            if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') ||
                c == QLatin1Char('-'))
                domain += char(c.unicode());
        }
    }
    return domain.isEmpty() ? QByteArray("localhost") : domain;
}

} // namespace

void MailMessage::setFrom(const QString &address, const QString &name)
{
    m_fromAddress = address;
    m_fromName = name;
}

void MailMessage::addAttachment(const QString &path)
{
    // The file is read whole; a failed read throws, and only the file's name is kept, without its
    // directories.
    const std::optional<QByteArray> data = DataFiles::read(path);
    if (!data)
        throw FileError::cannotOpen(path);
    m_attachments.append({QFileInfo(path).fileName(), *data});
}

namespace {

// "Name <address>" for a header whose name takes `used` characters of the
// first line; the bare address when there is no name.
QByteArray namedAddress(const QString &displayName, const QString &address, int used)
{
    const QByteArray bare = addressText(address);
    const QString name = oneLine(displayName).trimmed();
    if (name.isEmpty())
        return bare;
    // A plain name is quoted; any other name becomes encoded words. The address itself is sent as
    // UTF-8.
    if (isPlainHeaderText(name, used))
        return quotedString(name.toLatin1()) + " <" + bare + '>';
    return encodedWords(name) + " <" + bare + '>';
}

} // namespace

QByteArray MailMessage::compose() const
{
    QByteArray out;
    out += "From: " + namedAddress(m_fromName, m_fromAddress, 8) + "\r\n";
    out += "To: " + namedAddress(m_recipientName, m_recipient, 6) + "\r\n";
    out += "Subject: " + encodeHeaderText(m_subject, 9) + "\r\n";
    // Without a set date, the moment of composing is used.
    out += "Date: " + dateText(m_date.isValid() ? m_date : QDateTime::currentDateTime()) + "\r\n";
    out += "Message-ID: <" + randomHex(12) + '.' + QByteArray::number(QDateTime::currentMSecsSinceEpoch()) +
           '@' + messageIdDomain(m_fromAddress) + ">\r\n";
    out += "MIME-Version: 1.0\r\n";
    for (const QString &line : m_headerLines) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        // Lines without a colon, or that start with one, are skipped.
        if (colon <= 0)
            continue;
        const QByteArray field = oneLine(line.left(colon)).trimmed().toLatin1();
        // The 2 counts the ": " after the field name.
        out += field + ": " + encodeHeaderText(line.mid(colon + 1).trimmed(), int(field.size()) + 2) + "\r\n";
    }

    QString text = crLfLines(m_body);
    const bool uuencoded = m_encoding == Encoding::UUCode;
    if (uuencoded) {
        // The name goes in the text's character set like the rest of it.
        for (const Attachment &a : m_attachments) {
            // The block is made without a name and its first line is dropped, so the "begin" line
            // is rebuilt with the name in the text's character set.
            const QByteArray block = uuencode(QByteArray(), a.data);
            text += QStringLiteral("\r\nbegin 644 ") + oneLine(a.name) + QStringLiteral("\r\n") +
                    QString::fromLatin1(block.mid(block.indexOf('\n') + 1));
        }
    }
    // The character set is chosen over the whole text, uuencoded blocks included.
    const QByteArray charSet = charSetFor(text, m_charSet);
    const QByteArray bytes = encodeText(text, charSet);
    const bool qp = needsQuotedPrintable(bytes);
    const QByteArray textHeaders = "Content-Type: text/plain; charset=\"" + charSet +
                                   "\"\r\nContent-Transfer-Encoding: " + (qp ? "quoted-printable" : "7bit") +
                                   "\r\n";
    const QByteArray textBody = qp ? quotedPrintable(bytes) : bytes;

    // Uuencoded attachments already sit in the text, so a single text part is enough.
    if (uuencoded || m_attachments.isEmpty()) {
        out += textHeaders + "\r\n" + textBody;
        return out;
    }

    // The boundary must not occur in any part: base64 and quoted-printable
    // cannot hold "=_", plain text might.
    QByteArray boundary;
    // A new boundary is drawn until the text part does not contain it.
    do
        boundary = "=_Sendora_" + randomHex(12);
    while (textBody.contains(boundary));
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    out += "This is a multi-part message in MIME format.\r\n";
    out += "\r\n--" + boundary + "\r\n" + textHeaders + "\r\n" + textBody;
    for (const Attachment &a : m_attachments) {
        const auto [nameParameter, fileNameParameter] = nameParameters(a.name);
        out += "\r\n--" + boundary + "\r\n";
        out += "Content-Type: " + contentTypeFor(a.name) + "; " + nameParameter + "\r\n";
        out += "Content-Transfer-Encoding: base64\r\n";
        out += "Content-Disposition: attachment; " + fileNameParameter + "\r\n\r\n";
        out += base64Lines(a.data);
    }
    // The closing delimiter, with "--" after the boundary.
    out += "\r\n--" + boundary + "--\r\n";
    return out;
}

QByteArray MailMessage::encodeHeaderText(const QString &text, int used)
{
    const QString line = oneLine(text);
    if (isPlainHeaderText(line, used))
        return foldAtBlanks(line.toLatin1(), used);
    return encodedWords(line);
}

QByteArray MailMessage::quotedPrintable(const QByteArray &text)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(text.size() * 3 / 2);
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QByteArray line = lines.at(n);
        const bool last = n + 1 == lines.size();
        // The CR of every CR LF goes with the line end; a CR elsewhere is data.
        if (!last && line.endsWith('\r'))
            line.chop(1);
        // An empty last piece means the text ended in a line break, which has already been
        // written.
        if (last && line.isEmpty())
            break;
        qsizetype length = 0;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const uchar c = uchar(line.at(i));
            const bool endOfLine = i + 1 == line.size();
            QByteArray token;
            // Literal only when printable and not "=", or a blank or tab not at the line end. "="
            // becomes "=3D"; a blank at the end becomes "=20".
            if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !endOfLine))
                token = QByteArray(1, char(c));
            else {
                token = "=";
                token += hex[c >> 4];
                token += hex[c & 15];
            }
            // A line holds 75 characters and the soft break's "=".
            if (length + token.size() > QpLineMax - 1) {
                out += "=\r\n";
                length = 0;
            }
            out += token;
            length += token.size();
        }
        if (!last)
            out += "\r\n";
        else
            out += "=\r\n"; // the text did not end in a line break
    }
    return out;
}

QByteArray MailMessage::base64Lines(const QByteArray &data)
{
    const QByteArray encoded = data.toBase64();
    QByteArray out;
    // Room for a CR LF per full 76-character line, plus one for the last line.
    out.reserve(encoded.size() + encoded.size() / 76 * 2 + 2);
    // 100 bytes give 136 base64 characters: lines of 76 and 60. Empty data gives nothing.
    for (qsizetype i = 0; i < encoded.size(); i += 76)
        out += encoded.mid(i, 76) + "\r\n";
    return out;
}

QByteArray MailMessage::uuencode(const QByteArray &name, const QByteArray &data)
{
    // A zero value is written as "`" rather than a blank, so no line ends in blanks.
    const auto character = [](int sixBits) { return sixBits ? char(sixBits + 32) : '`'; };
    QByteArray out = "begin 644 " + name + "\r\n";
    for (qsizetype start = 0; start < data.size(); start += 45) {
        // A 45-byte line starts with "M" (45+32) and holds 60 characters. A last short group is
        // padded with zero bytes.
        const qsizetype n = qMin<qsizetype>(45, data.size() - start);
        out += character(int(n));
        for (qsizetype i = 0; i < n; i += 3) {
            const auto byte = [&](qsizetype k) { return k < n ? uchar(data.at(start + k)) : uchar(0); };
            const uchar b0 = byte(i), b1 = byte(i + 1), b2 = byte(i + 2);
            out += character(b0 >> 2);
            out += character(((b0 & 3) << 4) | (b1 >> 4));
            out += character(((b1 & 15) << 2) | (b2 >> 6));
            out += character(b2 & 63);
        }
        out += "\r\n";
    }
    // The "`" line is an empty data line that ends the data.
    return out + "`\r\nend\r\n";
}

QByteArray MailMessage::dateText(const QDateTime &date)
{
    static const char *days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char *months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate d = date.date();
    const QTime t = date.time();
    // The offset is in minutes. UTC+5:30 gives 330 and "+0530"; an offset of -90 gives "-0130".
    const int offset = date.offsetFromUtc() / 60;
    const int absolute = offset < 0 ? -offset : offset;
    // dayOfWeek counts Monday as 1, so it indexes days from 0. Names stay English whatever the
    // locale.
    return QByteArray(days[d.dayOfWeek() - 1]) + ", " + QByteArray::number(d.day()) + ' ' +
           months[d.month() - 1] + ' ' + QByteArray::number(d.year()) + ' ' +
           t.toString(QStringLiteral("HH:mm:ss")).toLatin1() + ' ' + (offset < 0 ? '-' : '+') +
           QByteArray::number(absolute / 60).rightJustified(2, '0') +
           QByteArray::number(absolute % 60).rightJustified(2, '0');
}

QByteArray MailMessage::charSetFor(const QString &text, CharSet preferred)
{
    char16_t highest = 0;
    for (const QChar c : text)
        highest = qMax(highest, c.unicode());
    // us-ascii only when asked for and every character is below 0x80. Any surrogate (0xD800 and
    // up) leads to utf-8.
    if (highest < 0x80 && preferred == CharSet::UsAscii)
        return "us-ascii";
    if (highest <= 0xFF)
        return "iso-8859-1";
    return "utf-8";
}

QByteArray MailMessage::encodeText(const QString &text, const QByteArray &charSet)
{
    // Every set but utf-8 uses Latin-1 bytes. Since charSetFor picked a set that holds every
    // character, nothing is lost.
    return charSet == "utf-8" ? text.toUtf8() : text.toLatin1();
}
