/*
 * Splits a list of text lines into printed pages. The font is measured at the printer's
 * resolution, the lines per page are the page height less the heading and the footer, divided by
 * the line height, and each page then draws its heading, a rule, its share of the lines and a
 * centred page number. pageNumberText is the footer's text.
 */
#include "LogPrinter.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

namespace LogPrinter {

QString pageNumberText(int page, int pages)
{
    return QStringLiteral("Page %1 of %2").arg(page).arg(pages);
}

bool printLines(QPrinter &printer, const QStringList &lines, const QFont &font, const QStringList &heading)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // The list's font in points, measured at the printer's resolution.
    const QFont printed(font, &printer);
    QFont bold = printed;
    bold.setBold(true);
    const QFontMetrics metrics(printed, &printer);
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const int lineHeight = metrics.lineSpacing();

    // The heading and its rule above the log, the page number below it.
    const int headingHeight = heading.isEmpty() ? 0 : int(heading.size()) * lineHeight + lineHeight;
    const int footerHeight = 2 * lineHeight;
    // With a page 3000 high, a heading of 150 and a footer of 100 at a line height of 50, (3000 −
    // 150 − 100) / 50 gives 55 lines; the floor of 1 keeps the pages advancing on a page too small
    // for any line.
    const int perPage = std::max(1, (page.height() - headingHeight - footerHeight) / lineHeight);
    // Rounds up: 120 lines at 55 a page give 3 pages, and an empty list still prints 1 page with
    // its heading and footer.
    const int pages = std::max(1, int((lines.size() + perPage - 1) / perPage));

    const auto drawLine = [&](int y, const QString &text, Qt::Alignment align) {
        painter.drawText(QRect(0, y, page.width(), lineHeight), align | Qt::AlignVCenter | Qt::TextSingleLine,
                         text);
    };
    for (int number = 1; number <= pages; ++number) {
        // newPage comes between pages only; painter.begin has already opened the first one.
        if (number > 1)
            printer.newPage();
        int y = 0;
        for (qsizetype i = 0; i < heading.size(); ++i) {
            painter.setFont(i == 0 ? bold : printed);
            drawLine(y, heading.at(i), Qt::AlignLeft);
            y += lineHeight;
        }
        painter.setFont(printed);
        if (!heading.isEmpty()) {
            // The rule runs through the middle of the blank line kept after the heading.
            const int rule = y + lineHeight / 2;
            painter.drawLine(0, rule, page.width(), rule);
            y += lineHeight;
        }
        const qsizetype first = qsizetype(number - 1) * perPage;
        // The last page stops at the end of the list, so its slice can be shorter.
        for (qsizetype i = first; i < std::min(lines.size(), first + perPage); ++i) {
            drawLine(y, lines.at(i), Qt::AlignLeft);
            y += lineHeight;
        }
        // The page number always goes on the page's bottom line, however many lines were drawn
        // above it.
        drawLine(page.height() - lineHeight, pageNumberText(number, pages), Qt::AlignHCenter);
    }
    // Ending the painter ends the print job; its result is what the caller gets.
    return painter.end();
}

} // namespace LogPrinter
