#pragma once

#include <QString>

/// The bounds every network client of the program keeps, and the words of
/// their failures. A transfer fails when it makes no useful progress for its
/// time-out: no byte from the server, no reply to a command, or data that
/// trickles at less than the minimal rate.
namespace TransferLimits {

/// Bytes a second below which a transfer counts as stalled.
inline constexpr long MinimalRate = 1024;

/// "No answer from the server for 60 s".
QString noAnswerText(int seconds);
/// A transfer that kept moving, but below the minimal rate.
QString tooSlowText(int seconds);

} // namespace TransferLimits
