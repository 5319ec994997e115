#pragma once

#include "store/KeyFilters.h"

#include <QObject>

class QWidget;

/// Applies one of the profile key filters to the characters typed into a
/// widget. Only typed text is looked at: editing keys, shortcuts (copy,
/// paste) and text pasted or set by the program pass unfiltered. A dropped
/// character that the filter says to beep at sounds the information beep;
/// the first one dropped silently (a "$", a blank) is told in a tool tip at
/// the field.
class TypedKeyFilter : public QObject
{
    Q_OBJECT

public:
    /// Installs a filter on `widget`, owned by it.
    static void install(QWidget *widget, KeyFilters::KeyFilter filter);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TypedKeyFilter(QWidget *widget, KeyFilters::KeyFilter filter);

    void tellDropped(QWidget *widget, const QString &notice);

    KeyFilters::KeyFilter m_filter;
    bool m_told = false;
};
