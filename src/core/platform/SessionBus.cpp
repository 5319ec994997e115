/*
 * Finds the session bus and asks it which names have an owner, speaking the D-Bus wire protocol
 * over a Unix socket by hand. parseAddress turns the address list into sockets, connectTo opens
 * the first that accepts, and ask sends the EXTERNAL login, then BEGIN, Hello and one NameHasOwner
 * call per name in a single write. Replies are cut from the stream by messageLength, read by
 * parseReply through Reader, and matched to their call by serial. One deadline, made at the start
 * of ask, bounds every wait on the way, so the whole exchange ends within the time-out. settle
 * uses ask to decide what DBUS_SESSION_BUS_ADDRESS should hold.
 */
#include "SessionBus.h"

#include <QDeadlineTimer>
#include <QList>
#include <QtEndian>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Read by address() and written by settle(), so both see the same variable.
constexpr const char *addressVariable = "DBUS_SESSION_BUS_ADDRESS";
// Larger answers than this are not what the bus sends to these questions.
constexpr quint32 maxMessageSize = 1 << 20;

// A socket of an address list entry such as "unix:path=/run/user/1000/bus,guid=...".
struct UnixAddress
{
    QByteArray name;
    bool abstract = false;
};

struct ParsedAddress
{
    QList<UnixAddress> sockets;
    /// Entries of other transports (tcp, launchd, ...).
    bool others = false;
};

// Entries are split at ';'. A "disabled" entry counts for nothing. For a unix entry the last path=
// or abstract= pair wins, and its value is percent-decoded. Any entry that yields no socket name,
// such as a tcp one, sets `others`. For example, "unix:path=/tmp/a;tcp:host=x" gives one socket
// and others = true.
ParsedAddress parseAddress(const QByteArray &address)
{
    ParsedAddress parsed;
    for (const QByteArray &raw : address.split(';')) {
        const QByteArray entry = raw.trimmed();
        if (entry.isEmpty())
            continue;
        const qsizetype colon = entry.indexOf(':');
        const QByteArray transport = entry.left(colon);
        if (transport == "disabled")
            continue;
        UnixAddress socket;
        if (transport == "unix") {
            for (const QByteArray &pair : entry.mid(colon + 1).split(',')) {
                const qsizetype equals = pair.indexOf('=');
                const QByteArray key = pair.left(equals);
                if (equals > 0 && (key == "path" || key == "abstract")) {
                    socket.name = QByteArray::fromPercentEncoding(pair.mid(equals + 1));
                    socket.abstract = key == "abstract";
                }
            }
        }
        if (socket.name.isEmpty())
            parsed.others = true;
        else
            parsed.sockets.append(socket);
    }
    return parsed;
}

// Owns one descriptor. reset() closes the one it held before it takes the new one, so trying a
// later address entry drops the socket of an earlier failed one.
class Socket
{
public:
    Socket() = default;
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;
    ~Socket() { reset(); }

    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    int fd() const { return m_fd; }

private:
    int m_fd = -1;
};

// Waits until the socket is ready for `events`; false when the deadline passed first.
bool waitFor(int fd, short events, const QDeadlineTimer &deadline)
{
    // The remaining time is worked out again on each pass, so a poll interrupted by a signal
    // (EINTR) resumes with what is left of the deadline, not the full time.
    for (;;) {
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            return false;
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, int(left));
        if (n > 0)
            return true;
        if (n == 0 || errno != EINTR)
            return false;
    }
}

// On success the socket is left open in `socket`; on every other outcome it is reset to -1. The
// name plus one zero byte must fit in sun_path: that byte ends a path, or comes first in an
// abstract name. For example, "/run/user/1000/bus" (18 bytes) gives a length of offsetof + 19.
SessionBus::Reach connectTo(const UnixAddress &address, const QDeadlineTimer &deadline, Socket &socket)
{
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    if (size_t(address.name.size()) + 1 > sizeof(sa.sun_path))
        return SessionBus::Reach::Unreachable;
    socklen_t length = offsetof(sockaddr_un, sun_path) + socklen_t(address.name.size()) + 1;
    // An abstract name starts with a zero byte and is not ended by one.
    std::memcpy(sa.sun_path + (address.abstract ? 1 : 0), address.name.constData(), address.name.size());

    socket.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.fd() < 0)
        return SessionBus::Reach::Unreachable;
    // The socket is non-blocking, so connect may finish at once or report EINPROGRESS. In that
    // case the socket becomes writable once the attempt ends, and SO_ERROR tells how it ended. A
    // deadline that passes first counts as Silent.
    if (::connect(socket.fd(), reinterpret_cast<const sockaddr *>(&sa), length) == 0)
        return SessionBus::Reach::Answered;
    const int error = errno;
    if (error == EINPROGRESS) {
        if (waitFor(socket.fd(), POLLOUT, deadline)) {
            int result = 0;
            socklen_t size = sizeof(result);
            if (::getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &result, &size) == 0 && result == 0)
                return SessionBus::Reach::Answered;
            socket.reset();
            return SessionBus::Reach::Unreachable;
        }
        socket.reset();
        return SessionBus::Reach::Silent;
    }
    socket.reset();
    // A listener whose queue is full takes no one: it does not answer.
    return error == EAGAIN ? SessionBus::Reach::Silent : SessionBus::Reach::Unreachable;
}

// MSG_NOSIGNAL makes a peer that has gone produce an error here instead of a SIGPIPE. A send that
// returns 0 also ends the loop with false.
bool sendAll(int fd, const QByteArray &data, const QDeadlineTimer &deadline)
{
    qsizetype sent = 0;
    while (sent < data.size()) {
        const ssize_t n = ::send(fd, data.constData() + sent, size_t(data.size() - sent), MSG_NOSIGNAL);
        if (n > 0)
            sent += n;
        else if (n < 0 && errno == EINTR)
            continue;
        else if (n < 0 && errno == EAGAIN && waitFor(fd, POLLOUT, deadline))
            continue;
        else
            return false;
    }
    return true;
}

// Appends what has arrived; false at the end of the stream, on an error or at the deadline.
bool receive(int fd, QByteArray &buffer, const QDeadlineTimer &deadline)
{
    for (;;) {
        char chunk[4096];
        const ssize_t n = ::recv(fd, chunk, sizeof(chunk), 0);
        if (n > 0) {
            buffer.append(chunk, n);
            return true;
        }
        if (n == 0)
            return false;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN || !waitFor(fd, POLLIN, deadline))
            return false;
    }
}

// Rounds up to a multiple of 8: 77 becomes 80, and 80 stays 80.
qsizetype align8(qsizetype n)
{
    return (n + 7) / 8 * 8;
}

// Marshals the values of a message in little-endian order; alignment counts
// from the start of the message.
class Writer
{
public:
    // Pads with zero bytes relative to this writer's own start. The body, written by a separate
    // Writer, is therefore aligned correctly once the header has been padded to 8.
    void align(int n)
    {
        while (m_bytes.size() % n)
            m_bytes.append('\0');
    }
    void byte(char c) { m_bytes.append(c); }
    void uint32(quint32 value)
    {
        align(4);
        char bytes[4];
        qToLittleEndian(value, bytes);
        m_bytes.append(bytes, 4);
    }
    // A D-Bus string: a 32-bit length that leaves out the ending zero, then the bytes and that
    // zero.
    void string(const QByteArray &text)
    {
        uint32(quint32(text.size()));
        m_bytes.append(text).append('\0');
    }
    // A signature carries a one-byte length instead of a 32-bit one.
    void signature(const QByteArray &text)
    {
        byte(char(text.size()));
        m_bytes.append(text).append('\0');
    }
    void patch(qsizetype at, quint32 value) { qToLittleEndian(value, m_bytes.data() + at); }
    QByteArray &bytes() { return m_bytes; }

private:
    QByteArray m_bytes;
};

// A method call to the bus itself with no argument or one string.
QByteArray busCall(quint32 serial, const QByteArray &member, const QByteArray &argument = {})
{
    // The body holds the single string argument if there is one. Its size must be known before the
    // fixed header is written.
    static const QByteArray bus = "org.freedesktop.DBus";
    Writer body;
    if (!argument.isNull())
        body.string(argument);

    Writer m;
    // Fixed header: 'l' for little-endian, type 1 (method call), flags 0, protocol version 1, then
    // the body length and the serial. The serial is what a reply names to be matched in ask().
    m.byte('l');
    m.byte(1); // a method call
    m.byte(0);
    m.byte(1); // protocol version
    m.uint32(quint32(body.bytes().size()));
    m.uint32(serial);
    const qsizetype fieldsLength = m.bytes().size();
    // Placeholder for the length of the header-field array, patched once the fields are written.
    // That length runs from just after this word to the end of the last field and leaves out the
    // final padding.
    m.uint32(0);
    const qsizetype fieldsStart = m.bytes().size();
    // Each header field is a struct aligned to 8: a code byte, a one-letter variant signature, and
    // then the value.
    const auto field = [&m](char code, char type, const QByteArray &value) {
        m.align(8);
        m.byte(code);
        m.signature(QByteArray(1, type));
        if (type == 'g')
            m.signature(value);
        else
            m.string(value);
    };
    // Standard field codes: 1 PATH, 2 INTERFACE, 3 MEMBER and 6 DESTINATION. Code 8 SIGNATURE is
    // sent only when there is a body.
    field(1, 'o', "/org/freedesktop/DBus");
    field(2, 's', bus);
    field(3, 's', member);
    field(6, 's', bus);
    if (!argument.isNull())
        field(8, 'g', "s");
    m.patch(fieldsLength, quint32(m.bytes().size() - fieldsStart));
    // The body must start on an 8-byte boundary after the header fields.
    m.align(8);
    return m.bytes() + body.bytes();
}

// Reads the values of a received message in its own byte order; any read past
// `end` marks the message as broken.
class Reader
{
public:
    // The byte order comes from the message's first byte ('B' for big-endian). m_bytes is a
    // reference, so the array must outlive the reader.
    Reader(const QByteArray &bytes, qsizetype position, qsizetype end)
        : m_bytes(bytes)
        , m_position(position)
        , m_end(end)
        , m_bigEndian(bytes.startsWith('B'))
    {
    }
    bool ok() const { return m_ok; }
    bool atEnd() const { return m_position >= m_end; }
    // Positions are absolute within the message, which starts at 0, so alignment follows the
    // protocol directly.
    void align(int n) { m_position = (m_position + n - 1) / n * n; }
    quint8 byte()
    {
        if (!take(1))
            return 0;
        return quint8(m_bytes[m_position - 1]);
    }
    quint32 uint32()
    {
        align(4);
        if (!take(4))
            return 0;
        const char *p = m_bytes.constData() + m_position - 4;
        return m_bigEndian ? qFromBigEndian<quint32>(p) : qFromLittleEndian<quint32>(p);
    }
    QByteArray string() { return text(uint32()); }
    QByteArray signature() { return text(byte()); }

private:
    // Once a read runs past m_end, m_ok stays false and every later read returns 0 or empty.
    // Callers can therefore check ok() once, after several reads.
    bool take(qsizetype n)
    {
        if (!m_ok || m_position + n > m_end)
            return m_ok = false;
        m_position += n;
        return true;
    }
    // Takes one byte more than `length` for the ending zero, which the returned text leaves out.
    QByteArray text(quint32 length)
    {
        if (!take(qsizetype(length) + 1))
            return {};
        return m_bytes.mid(m_position - length - 1, length);
    }

    const QByteArray &m_bytes;
    qsizetype m_position;
    qsizetype m_end;
    bool m_bigEndian;
    bool m_ok = true;
};

struct Reply
{
    enum Type
    {
        Other,
        Return,
        Error
    };
    Type type = Other;
    quint32 serial = 0;
    /// The first value of a return holding a boolean or a 32-bit number.
    quint32 value = 0;
};

// The length of the message at the start of `buffer`: 0 while it is
// incomplete, -1 when the bytes are no message.
qsizetype messageLength(const QByteArray &buffer)
{
    // The fixed header is 16 bytes; until it has arrived, nothing can be known.
    if (buffer.size() < 16)
        return 0;
    if (buffer[0] != 'l' && buffer[0] != 'B')
        return -1;
    // Reads the body length at offset 4, skips the serial at 8, and reads the field-array length
    // at 12.
    Reader header(buffer, 4, 16);
    const quint32 bodyLength = header.uint32();
    header.uint32();
    const quint32 fieldsLength = header.uint32();
    // Lengths over 1 MiB mark the stream as broken at once, instead of waiting for bytes that a
    // bus would not send for these calls.
    if (bodyLength > maxMessageSize || fieldsLength > maxMessageSize)
        return -1;
    // For example, a field array of 61 bytes and a 4-byte body give align8(77) + 4 = 84 bytes.
    const qsizetype total = align8(16 + qsizetype(fieldsLength)) + qsizetype(bodyLength);
    return buffer.size() >= total ? total : 0;
}

bool parseReply(const QByteArray &message, Reply &reply)
{
    const quint8 type = quint8(message[1]);
    // Message type 2 is a method return, 3 an error; signals and anything else are Other.
    reply.type = type == 2 ? Reply::Return : type == 3 ? Reply::Error : Reply::Other;
    Reader header(message, 12, 16);
    const qsizetype fieldsEnd = 16 + header.uint32();
    Reader fields(message, 16, fieldsEnd);
    while (fields.ok() && !fields.atEnd()) {
        fields.align(8);
        const quint8 code = fields.byte();
        const QByteArray signature = fields.signature();
        // Only one-letter signatures of the types a bus uses in its header fields are accepted;
        // any other signature makes the whole message unreadable.
        switch (signature.size() == 1 ? signature[0] : '\0') {
        case 'u': {
            const quint32 value = fields.uint32();
            // Header field 5 names the serial of the call being answered.
            if (code == 5) // REPLY_SERIAL
                reply.serial = value;
            break;
        }
        case 's':
        case 'o':
            fields.string();
            break;
        case 'g':
            fields.signature();
            break;
        case 'y':
            fields.byte();
            break;
        default:
            return false;
        }
    }
    if (!fields.ok())
        return false;
    // NameHasOwner returns a boolean, marshalled as a 32-bit 0 or 1 right after the padded header.
    // The first word of the Hello reply (a string) is read too, but ask() ignores it.
    if (reply.type == Reply::Return && message.size() >= align8(fieldsEnd) + 4) {
        Reader body(message, align8(fieldsEnd), message.size());
        reply.value = body.uint32();
    }
    return true;
}

} // namespace

namespace SessionBus {

QByteArray address()
{
    // A set variable wins, even when it holds the disabled value.
    const QByteArray set = qgetenv(addressVariable);
    if (!set.isEmpty())
        return set;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        return {};
    const QByteArray path = runtime + "/bus";
    struct stat info;
    // The per-user socket is used only when it is a socket owned by this user.
    if (::stat(path.constData(), &info) != 0 || !S_ISSOCK(info.st_mode) || info.st_uid != ::getuid())
        return {};
    // Every byte except letters, digits, '-', '.', '_', '/', '\' and '*' is percent-encoded, '~'
    // included. A plain path such as "/run/user/1000/bus" stays unchanged.
    return "unix:path=" + path.toPercentEncoding("/\\*", "~");
}

Answer ask(const QByteArray &address, const QStringList &names, int timeoutMs)
{
    // One deadline for connecting, logging in and all replies: timeoutMs bounds the whole call.
    const QDeadlineTimer deadline(timeoutMs);
    const ParsedAddress parsed = parseAddress(address);
    // An address with no unix socket is NoAddress when it held only empty or disabled entries, and
    // Unknown when it named other transports.
    if (parsed.sockets.isEmpty())
        return {parsed.others ? Reach::Unknown : Reach::NoAddress, {}};

    // As the libraries do, the first entry that takes the connection is the bus.
    Socket socket;
    // With no entry taking the connection, the result is Silent if any listener stayed silent,
    // otherwise Unreachable.
    Reach failure = Reach::Unreachable;
    for (const UnixAddress &entry : parsed.sockets) {
        const Reach reach = connectTo(entry, deadline, socket);
        if (reach == Reach::Answered)
            break;
        if (reach == Reach::Silent)
            failure = reach;
    }
    if (socket.fd() < 0)
        return {failure, {}};
    const int fd = socket.fd();
    const Answer silent{Reach::Silent, {}};

    // The bus knows the user from the socket; the zero byte starts the exchange.
    const QByteArray auth =
        QByteArray(1, '\0') + "AUTH EXTERNAL " + QByteArray::number(::getuid()).toHex() + "\r\n";
    if (!sendAll(fd, auth, deadline))
        return silent;
    QByteArray in;
    // The server's reply to the login is a single line; more than 4096 bytes without a line end
    // means this is not a bus.
    while (!in.contains("\r\n")) {
        if (in.size() > 4096 || !receive(fd, in, deadline))
            return silent;
    }
    if (!in.startsWith("OK "))
        return silent;
    in.remove(0, in.indexOf("\r\n") + 2);

    // Hello first (the bus answers nothing else before it), then one question per name.
    QByteArray out = "BEGIN\r\n" + busCall(1, "Hello");
    for (qsizetype i = 0; i < names.size(); ++i)
        out += busCall(quint32(2 + i), "NameHasOwner", names[i].toUtf8());
    if (!sendAll(fd, out, deadline))
        return silent;

    Answer answer{Reach::Answered, {}};
    // One slot per serial: index 0 is Hello and index i is names[i-1]. The loop ends when every
    // slot has been answered.
    QList<bool> answered(names.size() + 1, false);
    qsizetype waiting = answered.size();
    while (waiting > 0) {
        qsizetype length;
        // messageLength returns 0 until a whole message is buffered, so receiving continues until
        // one is complete or the deadline passes.
        while ((length = messageLength(in)) == 0) {
            if (!receive(fd, in, deadline))
                return silent;
        }
        Reply reply;
        if (length < 0 || !parseReply(in.left(length), reply))
            return silent;
        in.remove(0, length);
        // Signals (NameAcquired after Hello) and stray replies are passed over.
        const qsizetype index = qsizetype(reply.serial) - 1;
        if (reply.type == Reply::Other || index < 0 || index >= answered.size() || answered[index])
            continue;
        answered[index] = true;
        --waiting;
        // A bus that refuses Hello takes no other call, so the whole answer counts as Silent.
        if (index == 0 && reply.type == Reply::Error)
            return silent;
        // A name that got an error reply, or a false value, is simply left out of `owned`.
        if (index > 0 && reply.type == Reply::Return && reply.value != 0)
            answer.owned.append(names[index - 1]);
    }
    return answer;
}

Reach settle(int timeoutMs)
{
    const QByteArray found = address();
    // An empty name list still makes ask connect, log in and wait for Hello's reply, which is
    // enough to tell whether a bus answers.
    const Reach reach = found.isEmpty() ? Reach::NoAddress : ask(found, {}, timeoutMs).reach;
    switch (reach) {
    case Reach::Answered:
        // The per-user socket found without the variable: named, so every library finds the same bus.
        if (qgetenv(addressVariable).isEmpty())
            qputenv(addressVariable, found);
        break;
    case Reach::Unknown:
        break;
    case Reach::NoAddress:
    case Reach::Unreachable:
    case Reach::Silent:
        // Setting this value also replaces an address that pointed to a bus that has gone or stays
        // silent.
        qputenv(addressVariable, Disabled);
        break;
    }
    return reach;
}

} // namespace SessionBus
