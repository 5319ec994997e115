#pragma once

#include "shell/EmptyState.h"

#include <QLabel>

/// The one line over a page that says what to do next while the page has
/// nothing to work with; hidden otherwise.
class EmptyStateLabel : public QLabel
{
    Q_OBJECT

public:
    explicit EmptyStateLabel(QWidget *parent = nullptr);

    /// Shows `line`, or hides the label for an empty one.
    void showLine(const QString &line);
};
