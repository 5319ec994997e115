/*
 * Shows a widget's whole text as its tool tip while the widget displays only part of it.
 * showWholeTextOnHover installs one WholeTextTip filter, owned by the root, on the line edits,
 * combo boxes, labels and item-view viewports present at that moment. The filter handles a ToolTip
 * event only when the text is too wide; otherwise it passes the event on and the usual tool tip
 * appears. cellIsCut measures a cell's display text in the cell's font against the cell's
 * rectangle. ElidedLabel draws its text elided at the right and answers its own tool tips, so the
 * filter skips it.
 */
#include "ElidedText.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolTip>

namespace {

// Room the style takes inside a line edit or a cell beside the text.
constexpr int TextMargins = 8;
// A combo box's arrow and frame.
constexpr int ComboChrome = 32;

/// Answers tool tip events of the widgets it is installed on.
class WholeTextTip : public QObject
{
public:
    using QObject::QObject;

protected:
    // Returning false hands the event on to the widget's normal handling.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ToolTip)
            return false;
        auto *help = static_cast<QHelpEvent *>(event);
        auto *widget = static_cast<QWidget *>(watched);
        // For views the filter sits on the viewport, whose parent is the view; this test
        // recognises that case.
        if (auto *view = qobject_cast<QAbstractItemView *>(widget->parentWidget());
            view && view->viewport() == widget) {
            const QModelIndex index = view->indexAt(help->pos());
            if (!index.isValid() || !ElidedText::cellIsCut(view, index))
                return false;
            // Passing the cell's rectangle makes the tip close when the pointer leaves that cell.
            QToolTip::showText(help->globalPos(), index.data(Qt::DisplayRole).toString(), widget,
                               view->visualRect(index));
            return true;
        }
        QString whole;
        if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
            // Only Normal echo mode qualifies, so a password's text is never put in a tip.
            // Example: with a contents width of 100, a text 95 wide exceeds 100 - 8 = 92 and is
            // shown whole.
            if (edit->echoMode() == QLineEdit::Normal && edit->fontMetrics().horizontalAdvance(edit->text()) >
                                                             edit->contentsRect().width() - TextMargins)
                whole = edit->text();
        } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            // A combo box is measured against its whole width minus the room for the arrow and
            // frame.
            if (combo->fontMetrics().horizontalAdvance(combo->currentText()) > combo->width() - ComboChrome)
                whole = combo->currentText();
        } else if (auto *label = qobject_cast<QLabel *>(widget)) {
            // Wrapping and rich-text labels are left alone; a plain label counts as cut when it
            // would need more width than it has.
            if (!label->wordWrap() && label->textFormat() != Qt::RichText &&
                label->sizeHint().width() > label->width())
                whole = label->text();
        }
        if (whole.isEmpty())
            return false;
        // The widget's own tool tip follows the whole text after a blank line.
        if (!widget->toolTip().isEmpty())
            whole += QStringLiteral("\n\n") + widget->toolTip();
        QToolTip::showText(help->globalPos(), whole, widget);
        return true;
    }
};

} // namespace

namespace ElidedText {

void showWholeTextOnHover(QWidget *root)
{
    // The filter is parented to root, so it is deleted with root; widgets added later are not
    // covered.
    auto *tip = new WholeTextTip(root);
    for (QLineEdit *edit : root->findChildren<QLineEdit *>()) {
        // The edit field of a combo box is the combo's.
        if (!qobject_cast<QComboBox *>(edit->parentWidget()))
            edit->installEventFilter(tip);
    }
    for (QComboBox *combo : root->findChildren<QComboBox *>())
        combo->installEventFilter(tip);
    for (QLabel *label : root->findChildren<QLabel *>()) {
        // ElidedLabel answers its own tool tips in event(), so it gets no filter.
        if (!qobject_cast<ElidedLabel *>(label))
            label->installEventFilter(tip);
    }
    for (QAbstractItemView *view : root->findChildren<QAbstractItemView *>())
        view->viewport()->installEventFilter(tip);
}

bool cellIsCut(const QAbstractItemView *view, const QModelIndex &index)
{
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return false;
    QFont font = view->font();
    // A font set on the item itself overrides the view's font.
    if (const QVariant own = index.data(Qt::FontRole); own.canConvert<QFont>())
        font = own.value<QFont>();
    // Example: a text 120 wide plus the 8 margin is 128, which exceeds a cell 125 wide, so the
    // cell counts as cut.
    return QFontMetrics(font).horizontalAdvance(text) + TextMargins > view->visualRect(index).width();
}

} // namespace ElidedText

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    // Plain, unwrapped text keeps the label to one line, which is what the width measurement
    // assumes.
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

QSize ElidedLabel::minimumSizeHint() const
{
    // Any width: the text shortens itself.
    return {std::max(minimumWidth(), 0), QLabel::minimumSizeHint().height()};
}

bool ElidedLabel::isElided() const
{
    // The whole text is compared with the contents rectangle, with no extra margin.
    return fontMetrics().horizontalAdvance(text()) > contentsRect().width();
}

void ElidedLabel::paintEvent(QPaintEvent *event)
{
    if (!isElided()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    // QLabel::paintEvent is bypassed, so the frame has to be drawn here.
    drawFrame(&painter);
    const QRect area = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    // Alignment, palette and enabled state are passed through so the elided text looks like
    // QLabel's own.
    style()->drawItemText(&painter, area, int(alignment()), palette(), isEnabled(), shown, foregroundRole());
}

bool ElidedLabel::event(QEvent *event)
{
    // A label that fits falls through to QLabel's usual tool tip.
    if (event->type() == QEvent::ToolTip && isElided()) {
        QString whole = text();
        if (!toolTip().isEmpty())
            whole += QStringLiteral("\n\n") + toolTip();
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), whole, this);
        return true;
    }
    return QLabel::event(event);
}
