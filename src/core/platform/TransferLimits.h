#pragma once

#include <QString>

#include <chrono>

/// The bounds every network client of the program keeps, and the words of
/// their failures. A transfer fails when it makes no useful progress for its
/// time-out: no byte from the server, no reply to a command, or data that
/// trickles at less than the minimal rate.
namespace TransferLimits {

/// Bytes a second below which a transfer counts as stalled.
inline constexpr long MinimalRate = 1024;

/// "No answer from the server for 60 s" ("... for 300 ms" for a time-out
/// that is no whole number of seconds).
QString noAnswerText(int seconds);
QString noAnswerText(std::chrono::milliseconds limit);
/// A transfer that kept moving, but below the minimal rate.
QString tooSlowText(int seconds);
QString tooSlowText(std::chrono::milliseconds limit);

} // namespace TransferLimits
