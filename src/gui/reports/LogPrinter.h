#pragma once

#include <QStringList>

class QFont;
class QPrinter;

namespace LogPrinter {

/// Prints `lines` as plain text in `font`, one printed line for each line,
/// top to bottom and page after page; a line wider than the page is cut at
/// its edge. Every page starts with the `heading` lines (the first in bold)
/// above a rule and ends with "Page n of m". Ends the print job. False when
/// the printer cannot be opened.
bool printLines(QPrinter &printer, const QStringList &lines, const QFont &font,
                const QStringList &heading = {});

/// "Page n of m".
QString pageNumberText(int page, int pages);

} // namespace LogPrinter
