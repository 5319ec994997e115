/*
 * Lets an item view copy its selected rows as text. install puts the view into extended selection
 * and attaches a CopyFilter that the view owns. The filter catches the copy key sequence and puts
 * the display text of the selected rows on the clipboard, one row per line.
 */
#include "LineCopy.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>

#include <algorithm>

namespace {

class CopyFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The cast relies on install attaching this filter only to item views.
        auto *view = static_cast<QAbstractItemView *>(watched);
        const bool copy = [event] {
            if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
                return false;
            return static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy);
        }();
        if (!copy)
            return false;
        // Accepting the override sends the key press to the view instead of to a window shortcut
        // on the same keys; the press that follows does the copy.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept(); // the list's own, not a window shortcut
            return true;
        }
        QModelIndexList rows = view->selectionModel()->selectedRows();
        // selectedRows follows the order in which rows were picked, so it is sorted into list
        // order. Rows 5, 2, 9 picked in that order are copied as 2, 5, 9.
        std::sort(rows.begin(), rows.end(),
                  [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
        QStringList lines;
        for (const QModelIndex &row : std::as_const(rows))
            lines.append(row.data(Qt::DisplayRole).toString());
        if (!lines.isEmpty())
            QGuiApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
        // The key is consumed even with nothing selected, and the clipboard is then left
        // unchanged.
        return true;
    }
};

} // namespace

namespace LineCopy {

void install(QAbstractItemView *view)
{
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->installEventFilter(new CopyFilter(view));
}

} // namespace LineCopy
