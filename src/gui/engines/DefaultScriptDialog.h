#pragma once

#include "engines/EngineLibrary.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

/// The default-script editor ("Default Script:"): one of the three default
/// scripts of the data directory, read when the dialog opens and written by
/// "Save Script". The engines are not touched.
class DefaultScriptDialog : public QDialog
{
    Q_OBJECT

public:
    DefaultScriptDialog(EngineLibrary &engines, EngineLibrary::DefaultScript script, QWidget *parent = nullptr);

    /// The heading of a default script ("Default FTP Script", ...).
    static QString heading(EngineLibrary::DefaultScript script);

    /// Reads the file into the editor; a missing file beeps and shows
    /// "Default Script File Not Found!", the editor staying empty.
    void LoadScript();
    /// Writes the editor's text to the file and closes the dialog; a file
    /// that cannot be written is reported and the dialog stays.
    void SaveScriptBtnClick();

    QLabel *Heading() const { return m_heading; }
    QPlainTextEdit *ScriptMemo() const { return m_memo; }
    QPushButton *SaveScriptBtn() const { return m_save; }

private:
    EngineLibrary &m_engines;
    EngineLibrary::DefaultScript m_script;
    QLabel *m_heading;
    QPlainTextEdit *m_memo;
    QPushButton *m_save;
};
