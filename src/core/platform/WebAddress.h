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

} // namespace WebAddress
