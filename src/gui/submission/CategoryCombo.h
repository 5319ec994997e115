#pragma once

#include <QComboBox>
#include <QStringList>

class QStyleOptionComboBox;

/// A category selector of the Sites tab. Categories come from the engines'
/// category files and can be far longer than the box: the box shows the
/// chosen one cut with "…" where its room ends, the list cuts its entries the
/// same way when they are wider than the screen, and each category's whole
/// text is its tooltip. The list keeps the whole texts, so the choice passed
/// on is never the shortened one.
class CategoryCombo : public QComboBox
{
    Q_OBJECT

public:
    explicit CategoryCombo(QWidget *parent = nullptr);

    /// Replaces the list with `categories` and chooses the one at `current`
    /// (-1 for none).
    void setCategories(const QStringList &categories, int current);
    /// The text the closed box shows: the chosen category, elided to fit.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString shownText(const QStyleOptionComboBox &option) const;
};
