#pragma once

#include <QDialog>

#include <memory>

class EngineChecker;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class EngineLibrary;

/// The "Engine Checker": lists every script file of every engine that fails
/// to expand, lets the user open, mend and save a listed script, and runs the
/// mass change. The engine checker of the core does the work; this shows its
/// rows and its progress. It closes only with "Exit".
class EngineCheckDialog : public QDialog
{
    Q_OBJECT

public:
    EngineCheckDialog(EngineLibrary &engines, QWidget *parent = nullptr);
    ~EngineCheckDialog() override;

    void BeginCheckingClick();
    void LoadSelectedScriptClick();
    void SaveScriptClick();
    void MassChangeClick();

    /// The rows as the list holds them: the three columns joined by 0xB1.
    QStringList errorRows() const;
    bool checking() const { return m_busy; }

    QTreeWidget *ErrorList() const { return m_errorList; }
    QLineEdit *FileNameEdit() const { return m_fileName; }
    QPlainTextEdit *ScriptMemo() const { return m_memo; }
    QFrame *WaitPanel() const { return m_waitPanel; }
    QProgressBar *WaitProgress() const { return m_progress; }
    QPushButton *BeginCheckingBtn() const { return m_begin; }
    QPushButton *LoadSelectedBtn() const { return m_load; }
    QPushButton *SaveScriptBtn() const { return m_save; }
    QPushButton *MassChangeBtn() const { return m_massChange; }
    QPushButton *ExitBtn() const { return m_exit; }

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void setBusy(bool busy);
    void showProgress(int done, int total);
    void reportFileErrors(const QStringList &messages);
    /// Empties the editor; the file name box follows, as it names what the editor holds.
    void clearEditor();

    EngineLibrary &m_engines;
    std::unique_ptr<EngineChecker> m_checker;
    bool m_busy = false;
    /// The file the editor's text was loaded from or saved to; empty when none.
    QString m_loadedFrom;
    QTreeWidget *m_errorList;
    QLineEdit *m_fileName;
    QPlainTextEdit *m_memo;
    QStackedWidget *m_editorArea;
    QFrame *m_waitPanel;
    QLabel *m_waitCaption;
    QProgressBar *m_progress;
    QPushButton *m_begin;
    QPushButton *m_load;
    QPushButton *m_save;
    QPushButton *m_massChange;
    QPushButton *m_exit;
};
