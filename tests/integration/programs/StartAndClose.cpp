// Starts the program as `sendora` does, opens the Settings dialog a number of
// times once the main window has painted, and closes the window. The
// integration tests run it with chosen session buses and key rings. Prints
// "painted", every question the user was asked ("asked: TEXT"), how often a
// 20 ms timer fired while the dialogs read the key ring ("ticks: N"; the
// window goes on painting as long as timers fire) and "closed"; message boxes
// are answered through DialogScript.
//
//     sendora_start_close --data-root DIR [--settings N] [--keyring-timeout MS]

#include "platform/CredentialStore.h"
#include "shell/Application.h"
#include "shell/Dialogs.h"
#include "shell/MainWindow.h"
#include "shell/ProgramStart.h"
#include "store/SettingsDialog.h"
#include "store/Workspace.h"

#include <QTimer>

#include <cstdio>

namespace {

QString option(int argc, char *argv[], const char *name)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], name) == 0)
            return QString::fromLocal8Bit(argv[i + 1]);
    }
    return {};
}

class AfterFirstPaint : public QObject
{
public:
    AfterFirstPaint(MainWindow *window, int settingsOpens)
        : m_window(window)
        , m_settingsOpens(settingsOpens)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_painted && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->window() == m_window) {
            m_painted = true;
            std::printf("painted\n");
            QTimer::singleShot(0, m_window, [this] { run(); });
        }
        return false;
    }

private:
    void run()
    {
        DialogScript::begin();
        for (int i = 0; i < m_settingsOpens; ++i)
            DialogScript::answerMessage(Dialogs::Answer::Ok);
        int ticks = 0;
        QTimer ticker;
        ticker.setInterval(20);
        connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
        ticker.start();
        for (int i = 0; i < m_settingsOpens; ++i) {
            // As the menu item does, without the modal loop: creating the
            // dialog reads its settings.
            SettingsDialog form(m_window->workspace().settings, m_window->settingsStore(), m_window);
        }
        ticker.stop();
        for (const DialogScript::Question &question : DialogScript::asked())
            std::printf("asked: %s\n", qPrintable(question.text));
        std::printf("ticks: %d\n", ticks);
        m_window->close();
        std::printf("closed\n");
        std::fflush(stdout);
    }

    MainWindow *m_window;
    int m_settingsOpens;
    bool m_painted = false;
};

} // namespace

int main(int argc, char *argv[])
{
    ProgramStart::beforeApplication();
    Application app(argc, argv);
    ProgramStart start;
    if (!start.run(option(argc, argv, "--data-root")))
        return 1;
    MainWindow *window = start.mainWindow();
    const int timeout = option(argc, argv, "--keyring-timeout").toInt();
    if (auto *keychain = dynamic_cast<KeychainCredentialStore *>(&window->credentialStore());
        keychain && timeout > 0)
        keychain->setTimeout(timeout);
    AfterFirstPaint after(window, option(argc, argv, "--settings").toInt());
    return app.exec();
}
