#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

/// The error dialog: "ERROR", three lines of text and one "&Ok" button.
/// Created for one use by Dialogs::ShowErrorDialog.
class ErrorDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ErrorDialog(QWidget *parent = nullptr);

    /// Puts the three texts in; an empty instruction reads "Please click OK to continue...".
    void setLines(const QString &line1, const QString &line2, const QString &instruction);

    QLabel *LblLine1() const { return m_line1; }
    QLabel *LblLine2() const { return m_line2; }
    QLabel *InstructionLbl() const { return m_instruction; }
    QPushButton *OkBtn() const { return m_okBtn; }

    static QString defaultInstruction();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *m_line1;
    QLabel *m_line2;
    QLabel *m_instruction;
    QPushButton *m_okBtn;
};
