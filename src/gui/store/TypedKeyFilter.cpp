/*
 * Implements a per-widget key filter that is parented to its widget and so deleted with it. Each
 * key press's text is checked one character at a time against KeyFilters. The first character that
 * is not accepted swallows the whole press, may beep, and is reported once through a tool tip
 * under the field.
 */
#include "TypedKeyFilter.h"

#include "shell/Dialogs.h"

#include <QKeyEvent>
#include <QToolTip>
#include <QWidget>

TypedKeyFilter::TypedKeyFilter(QWidget *widget, KeyFilters::KeyFilter filter)
    : QObject(widget), m_filter(filter)
{
}

void TypedKeyFilter::install(QWidget *widget, KeyFilters::KeyFilter filter)
{
    // The filter is the widget's child, so the widget owns and deletes it.
    widget->installEventFilter(new TypedKeyFilter(widget, filter));
}

void TypedKeyFilter::tellDropped(QWidget *widget, const QString &notice)
{
    // Once for each field: after that the user knows.
    if (!widget || notice.isEmpty() || m_told)
        return;
    m_told = true;
    // The tip appears at the widget's bottom-left corner, in global coordinates.
    QToolTip::showText(widget->mapToGlobal(QPoint(0, widget->height())), notice, widget);
}

bool TypedKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // Shortcuts are not typing: Ctrl+V pastes unfiltered.
    if (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return false;
    const QString text = key->text();
    // An empty text, as for arrow or Backspace keys, skips the loop and passes.
    for (const QChar c : text) {
        const KeyFilters::Verdict verdict = KeyFilters::check(m_filter, c);
        if (verdict == KeyFilters::Verdict::Accept)
            continue;
        if (verdict == KeyFilters::Verdict::DropWithBeep)
            Dialogs::Beep();
        tellDropped(qobject_cast<QWidget *>(watched), KeyFilters::dropNotice(m_filter, c));
        // The whole key press is dropped, even if other characters in it were accepted.
        return true;
    }
    return false;
}
