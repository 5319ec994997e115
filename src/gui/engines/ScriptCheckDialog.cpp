/*
 * Shows a script check result in an editable, unwrapped text box with a single OK button that
 * accepts.
 */
#include "ScriptCheckDialog.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

ScriptCheckDialog::ScriptCheckDialog(const QString &text, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_result(new QPlainTextEdit(this)), m_ok(new QPushButton(QStringLiteral("OK"), this))
{
    setObjectName(QStringLiteral("ScriptCheckForm"));
    setWindowTitle(QStringLiteral("Script Check"));
    m_result->setObjectName(QStringLiteral("ResultMemo"));
    // Without wrapping, each line of the expanded script stays on one screen line, with a
    // horizontal scroll bar for long lines.
    m_result->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_result->setPlainText(text);
    m_ok->setObjectName(QStringLiteral("OkBtn"));
    m_ok->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_result);
    layout->addLayout(buttons);
    // The size only sets the starting size; the user can resize the dialog.
    resize(520, 380);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
}
