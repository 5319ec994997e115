#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;

/// The dialog "Mass Change In All Scripts": the text to find (typed or chosen
/// from the variables) and the variable to put in its place (chosen only).
/// Replace answers yes when the pair is one to replace.
class MassChangeDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MassChangeDialog(QWidget *parent = nullptr);

    QString findText() const;
    QString replacement() const;
    /// True after "Replace" with a find text that is not empty and differs
    /// from the replacement.
    bool replaceWanted() const { return m_wanted; }

    QComboBox *FromCombo() const { return m_from; }
    QComboBox *ToCombo() const { return m_to; }
    QPushButton *ReplaceBtn() const { return m_replace; }
    QPushButton *CancelBtn() const { return m_cancel; }

private:
    void ReplaceBtnClick();

    bool m_wanted = false;
    QComboBox *m_from;
    QComboBox *m_to;
    QPushButton *m_replace;
    QPushButton *m_cancel;
};
