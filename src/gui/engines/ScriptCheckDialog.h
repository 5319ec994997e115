#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

/// The "Script Check" dialog: what a script expands to for the current
/// company, application and engine, or its error. The text can be edited;
/// nothing is done with the edits.
class ScriptCheckDialog : public QDialog
{
    Q_OBJECT

public:
    ScriptCheckDialog(const QString &text, QWidget *parent = nullptr);

    QPlainTextEdit *ResultMemo() const { return m_result; }
    QPushButton *OkBtn() const { return m_ok; }

private:
    QPlainTextEdit *m_result;
    QPushButton *m_ok;
};
