#pragma once

#include <QByteArray>
#include <QStringList>

/// The desktop's session bus (D-Bus), looked at over its socket without a
/// D-Bus library. The libraries start a bus of their own when no address is
/// set ("autolaunch", which leaves a bus daemon running after the program has
/// gone) and wait without end on a bus that accepts and never answers; every
/// question here is answered within its time-out and starts nothing.
namespace SessionBus {

/// The address the libraries of this process would use: DBUS_SESSION_BUS_ADDRESS,
/// else the per-user bus socket $XDG_RUNTIME_DIR/bus when there is one; empty
/// when there is none.
QByteArray address();

/// The value of DBUS_SESSION_BUS_ADDRESS that makes every library see no bus
/// and start none: a transport no library knows.
inline constexpr const char *Disabled = "disabled:";

enum class Reach
{
    /// No address, or the disabled one.
    NoAddress,
    /// Only transports that cannot be checked from here (tcp, launchd, ...).
    Unknown,
    /// Nobody listens at the address (a bus that has gone).
    Unreachable,
    /// Something listens but did not answer as a bus does within the time-out.
    Silent,
    Answered,
};

struct Answer
{
    Reach reach = Reach::NoAddress;
    /// Those of the names asked about that have an owner on the bus now.
    /// Asking does not start the service of a name (no D-Bus activation).
    QStringList owned;
};

/// Connects to the bus at `address`, authenticates, and asks which of `names`
/// have an owner, all within `timeoutMs`. Blocks the calling thread for at
/// most that long; a live bus answers in about a millisecond.
Answer ask(const QByteArray &address, const QStringList &names, int timeoutMs);

/// For the start of a program, before any library looks for the session bus
/// (before the QApplication, while the process has one thread): with a bus
/// that answers, DBUS_SESSION_BUS_ADDRESS names it (so the libraries find the
/// same one); without an address, or with one where nobody answers, it is set
/// to Disabled so that no library starts a bus or waits on a dead one. An
/// address whose transports cannot be checked is left as it is.
Reach settle(int timeoutMs);

} // namespace SessionBus
