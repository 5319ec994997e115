#pragma once

#include <QStringList>

class QFont;
class QPrinter;

namespace LogPrinter {

/// Prints `lines` as plain text in `font`, one printed line for each line,
/// top to bottom and page after page; a line wider than the page is cut at
/// its edge. Ends the print job. False when the printer cannot be opened.
bool printLines(QPrinter &printer, const QStringList &lines, const QFont &font);

} // namespace LogPrinter
