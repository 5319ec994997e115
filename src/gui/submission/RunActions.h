#pragma once

#include <QObject>

#include <memory>

class AppContext;
class LiveTransports;
class MainWindow;
class RunReportLog;
class WindowRunQuestions;
class Workspace;

/// The submission run as the Submit page starts and steers it: "Save/Submit"
/// with the questions and transports of the window, "Skip" and "Cancel", and
/// the window's answer to the run's changes of state (the controls locked
/// while it posts, the wait cursor, the site it shows).
class RunActions : public QObject
{
    Q_OBJECT

public:
    explicit RunActions(MainWindow &window);
    ~RunActions() override;

    /// "Save/Submit": starts the submission of the current application; it
    /// goes on by events. A file error ends it and is shown by the general
    /// error handler.
    void submitBtnClick();
    void skipClick();
    void cancelClick();

private:
    MainWindow &m_window;
    Workspace &m_workspace;
    AppContext &m_global;
    std::unique_ptr<RunReportLog> m_runLog;
    std::unique_ptr<WindowRunQuestions> m_runQuestions;
    /// The transports of the run going on.
    std::unique_ptr<LiveTransports> m_transports;
};
