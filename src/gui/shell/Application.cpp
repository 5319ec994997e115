/*
 * Sets the application's name, organization, version, desktop entry and icon at construction, and
 * wraps event delivery so any exception escaping a handler is shown as an error.
 */
#include "Application.h"

#include "AppInfo.h"
#include "Artwork.h"
#include "Dialogs.h"

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(AppInfo::title());
    setOrganizationName(QStringLiteral("Delmora"));
    setApplicationVersion(AppInfo::version());
    // The window's class (X11) and application id (Wayland) name the desktop entry.
    setDesktopFileName(AppInfo::desktopId());
    setWindowIcon(Artwork::applicationIcon());
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        Dialogs::ShowError(std::current_exception());
        // False reports the event as not handled.
        return false;
    }
}
