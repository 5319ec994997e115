#pragma once

#include <QChar>
#include <QString>

/// The key filters of the profile fields, applied to each typed character.
/// Text that is pasted or read from a file is not filtered.
namespace KeyFilters {

enum class KeyFilter
{
    /// The size fields: digits only; any other character is dropped with a beep.
    bytesize32KeyPress,
    /// Day, month and year: the same rule.
    monthKeyPress,
    /// The price: drops the dollar sign silently.
    priceKeyPress,
    /// The descriptions: drops the dollar sign silently.
    NoDollarKeyPress,
    /// Addresses: drops the blank silently.
    NoSpaceKeyPress,
    /// Selectors: drops every character (they are chosen from their lists only).
    NoKeyPress,
};

enum class Verdict
{
    Accept,
    Drop,
    DropWithBeep
};

/// The verdict on one typed character. Control characters (backspace, and
/// those of shortcuts such as copy and paste) are not typed text and pass.
Verdict check(KeyFilter filter, QChar typed);

/// What the user is told when `typed` is dropped without a beep from a
/// field (a "$", a blank): empty for a character that passes, one dropped
/// with a beep, and the selectors, which take no typing at all.
QString dropNotice(KeyFilter filter, QChar typed);

} // namespace KeyFilters
