#pragma once

#include <QLabel>

class QAbstractItemView;

/// Texts a widget shows only in part.
namespace ElidedText {

/// Over the line edits, combo boxes, labels and list cells found under `root`
/// now, the tool tip shows the whole text when the widget cuts it (a field's
/// own tool tip follows below it); a text that fits keeps the usual tool tip.
void showWholeTextOnHover(QWidget *root);

/// Whether `view` cuts the text of the cell at `index` (its display text
/// wider than the cell).
bool cellIsCut(const QAbstractItemView *view, const QModelIndex &index);

} // namespace ElidedText

/// A one-line label that ends a text too long for it with "…" instead of
/// cutting it off or widening the window; text() stays the whole text, which
/// the tool tip then shows.
class ElidedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ElidedLabel(const QString &text = {}, QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;
    /// True while the text does not fit and shows with "…".
    bool isElided() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
};
