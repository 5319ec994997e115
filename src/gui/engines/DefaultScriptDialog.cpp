/*
 * Lets the user edit one of the engine library's default scripts in a plain-text editor. The
 * constructor builds the heading, editor and save button but leaves the editor empty; LoadScript
 * fills it from the library, and the save button writes the text back through the library and
 * closes the dialog only when the write succeeds.
 */
#include "DefaultScriptDialog.h"

#include "shell/Dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

DefaultScriptDialog::DefaultScriptDialog(EngineLibrary &engines, EngineLibrary::DefaultScript script, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_engines(engines), m_script(script), m_heading(new QLabel(heading(script), this)),
      m_memo(new QPlainTextEdit(this)), m_save(new QPushButton(QStringLiteral("Save Script"), this))
{
    setObjectName(QStringLiteral("DefaultScriptForm"));
    setWindowTitle(QStringLiteral("Default Script:"));
    QFont bold = m_heading->font();
    bold.setBold(true);
    m_heading->setFont(bold);
    m_heading->setObjectName(QStringLiteral("Heading"));
    m_memo->setObjectName(QStringLiteral("ScriptMemo"));
    // No wrapping, so each script line shows as one line, as it is in the file.
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_save->setObjectName(QStringLiteral("SaveScriptBtn"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_heading);
    layout->addWidget(m_memo);
    layout->addLayout(buttons);
    resize(520, 400);
    connect(m_save, &QPushButton::clicked, this, &DefaultScriptDialog::SaveScriptBtnClick);
}

QString DefaultScriptDialog::heading(EngineLibrary::DefaultScript script)
{
    switch (script) {
    case EngineLibrary::DefaultScript::Ftp:
        return QStringLiteral("Default FTP Script");
    case EngineLibrary::DefaultScript::EmailNew:
        return QStringLiteral("Default NEW EMAIL Script");
    case EngineLibrary::DefaultScript::EmailUpdate:
        // EmailUpdate falls through to the return after the switch, so a value outside the three
        // cases also gets the update heading and every path returns a string.
        break;
    }
    return QStringLiteral("Default UPDATE EMAIL Script");
}

void DefaultScriptDialog::LoadScript()
{
    // Clearing first means a failed read or a missing file leaves the editor empty rather than
    // showing the previous text.
    m_memo->clear();
    std::optional<QString> text;
    // A failed read returns here without the not-found message as well.
    if (!Dialogs::Guarded([&] { text = m_engines.ReadDefaultScript(m_script); }))
        return;
    // An empty optional means no file; a found but empty file is a present empty string and is
    // shown as an empty editor.
    if (!text) {
        Dialogs::ShowMessageBox(Dialogs::MessageKind::Error,
                                QStringLiteral("Default Script File Not Found!"));
        return;
    }
    m_memo->setPlainText(*text);
}

void DefaultScriptDialog::SaveScriptBtnClick()
{
    // Accepting only on success keeps the dialog and its text open when the write fails.
    if (Dialogs::Guarded([this] { m_engines.WriteDefaultScript(m_script, m_memo->toPlainText()); }))
        accept();
}
