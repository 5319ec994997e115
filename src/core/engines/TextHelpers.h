#pragma once

#include <QString>

/// Small text helpers for expanded text (sizes, blanks, line breaks, wrapping).
/// Blanks are the space character (code 32) only.

/// The byte count `text` (a 32-bit signed decimal integer, 0 when it is none)
/// in kilobytes: n / 1024 rounded down when n is greater than 1024, else "1".
QString KilobyteText(const QString &text);
/// KilobyteText's number divided by 1024, cut (not rounded) after the second
/// digit behind the point: "1.42", "0.00", "2".
QString MegabyteText(const QString &text);
/// Every blank becomes "%20".
QString EncodeBlanks(const QString &text);
/// Every carriage return becomes "%20"; every line feed is removed.
QString FlattenLineBreaks(const QString &text);
QString TrimLeadingBlanks(const QString &text);
QString TrimTrailingBlanks(const QString &text);
QString TrimBlanks(const QString &text);
/// Wraps every line (split at CR LF, CR or LF) to at most `width` characters,
/// breaking after blanks where it can and cutting words longer than a line;
/// every output line is followed by CR LF.
QString WrapText(const QString &text, int width);
