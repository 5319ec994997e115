#pragma once

// For the GUI tests only: this header brings in the main window and with it
// QtWidgets, which the core tests (they link this folder too) must never see.
// It stays header-only so that nothing of it is compiled into the support
// library.

#include "TempDataRoot.h"

#include "shell/Dialogs.h"
#include "shell/MainWindow.h"

#include "platform/CredentialStore.h"
#include "platform/FlagStore.h"
#include "shell/AppContext.h"
#include "store/Workspace.h"

#include <QString>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <memory>

/// How MainWindowHarness::createMainWindow() prepares the start-up.
struct MainWindowOptions
{
    /// The application lists count as converted already, so the start-up
    /// leaves the data tree as the test wrote it.
    bool listsConverted = true;
    /// The window keeps secrets in memory, away from the desktop's key ring.
    bool memoryCredentials = true;
};

/// The main window on a temporary data tree, as the GUI test classes drive
/// it. Mixed into a test class (after QObject), it holds the tree, the flag
/// store, the workspace, the global state and the window. A test writes its
/// own data files into a fresh m_root, calls createMainWindow(), then starts
/// up, shows the window and begins the dialog script in the order it needs;
/// its cleanup() ends with closeMainWindow().
class MainWindowHarness
{
protected:
    /// Builds the flag store, workspace, global state and main window over
    /// the tree in m_root as written so far. Nothing is started up yet, so
    /// hooks can still be added to the window.
    void createMainWindow(MainWindowOptions options = {})
    {
        m_flags = std::make_unique<MemoryFlagStore>();
        if (options.listsConverted)
            m_flags->setFlag(QString::fromLatin1(AppContext::Convert210), true);
        m_workspace = std::make_unique<Workspace>();
        m_global = std::make_unique<AppContext>(*m_workspace, *m_flags, m_root->path());
        m_window = std::make_unique<MainWindow>(*m_workspace, *m_global);
        if (options.memoryCredentials)
            m_window->setCredentialStore(std::make_unique<MemoryCredentialStore>());
    }

    /// Ends the dialog script and frees the window and what it stands on,
    /// newest first. Returns empty when the script was not active or every
    /// question found its reply and every reply was used; otherwise what was
    /// left, for the caller to fail the test function with:
    ///     const QString left = closeMainWindow();
    ///     QVERIFY2(left.isEmpty(), qPrintable(left));
    [[nodiscard]] QString closeMainWindow()
    {
        QString left;
        if (DialogScript::active()) {
            const int unanswered = DialogScript::unanswered();
            const int unused = DialogScript::pendingReplies();
            if (unanswered != 0 || unused != 0) {
                QStringList asked;
                for (const DialogScript::Question &question : DialogScript::asked())
                    asked.append(QLatin1Char('"') + question.text + QLatin1Char('"'));
                left =
                    QStringLiteral("The dialog script ends with %1 unanswered question(s) and %2 unused "
                                   "reply(ies); asked: %3")
                        .arg(unanswered)
                        .arg(unused)
                        .arg(asked.isEmpty() ? QStringLiteral("nothing") : asked.join(QStringLiteral(", ")));
            }
            DialogScript::end();
        }
        m_window.reset();
        m_global.reset();
        m_workspace.reset();
        m_flags.reset();
        m_root.reset();
        return left;
    }

    /// Clicks the main window's tab of `page` as the user does, so the
    /// rules of a change of tabs run.
    void clickTab(QWidget *page) const
    {
        QTabBar *bar = m_window->PageControl1()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->tabRect(m_window->PageControl1()->indexOf(page)).center());
    }

    std::unique_ptr<TempDataRoot> m_root;
    std::unique_ptr<MemoryFlagStore> m_flags;
    std::unique_ptr<Workspace> m_workspace;
    std::unique_ptr<AppContext> m_global;
    std::unique_ptr<MainWindow> m_window;
};
