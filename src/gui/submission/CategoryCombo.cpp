/*
 * Implements a category combo box that shortens a long current label with an ellipsis instead of
 * cutting it off. Each entry keeps its full name as a tool tip. Painting follows QComboBox's own
 * steps but swaps in the elided text from shownText before the label is drawn.
 */
#include "CategoryCombo.h"

#include <QAbstractItemView>
#include <QStyleOptionComboBox>
#include <QStylePainter>

CategoryCombo::CategoryCombo(QWidget *parent) : QComboBox(parent)
{
    view()->setTextElideMode(Qt::ElideRight);
    // The combo's own tool tip always shows the full current category.
    connect(this, &QComboBox::currentTextChanged, this, [this](const QString &text) { setToolTip(text); });
}

void CategoryCombo::setCategories(const QStringList &categories, int current)
{
    clear();
    addItems(categories);
    // Each entry's tool tip holds its full name, which shows even when the popup elides the entry.
    for (int i = 0; i < count(); ++i)
        setItemData(i, categories.at(i), Qt::ToolTipRole);
    // The index is set after the items are added, so it selects among the new entries.
    setCurrentIndex(current);
}

QString CategoryCombo::shownText() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return shownText(option);
}

QString CategoryCombo::shownText(const QStyleOptionComboBox &option) const
{
    // The style draws the label one pixel in from each side of the edit field.
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    return option.fontMetrics.elidedText(option.currentText, Qt::ElideRight, field.width() - 2);
}

void CategoryCombo::paintEvent(QPaintEvent *)
{
    // As QComboBox paints itself, with the label shortened where it is cut.
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    // The frame has been drawn already; only the label uses the shortened text.
    option.currentText = shownText(option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
