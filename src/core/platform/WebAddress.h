#pragma once

#include <QString>
#include <QUrl>

/// What the program hands to the user's browser. Addresses come as web
/// addresses ("http://...", "www.example.com"), as plain paths, or as the
/// program's own file links: "file:///" followed by a full path whose first
/// ":" was replaced by "|" ("file:///C|/Reports/MainReport.htm",
/// "file:////home/me/reports/MainReport.htm"). File links hold the path as
/// typed, without percent-encoding.
namespace WebAddress {

/// The URL to open for `address`; an invalid QUrl for an empty address.
QUrl toUrl(const QString &address);

/// The URL of a local file given by its path (made absolute), encoded once:
/// a blank, "#", "%" or a letter beyond ASCII is part of the name. The
/// program's own pages (the reports) are opened from their paths this way,
/// never from a link that was encoded already.
QUrl fromLocalPath(const QString &path);

} // namespace WebAddress
