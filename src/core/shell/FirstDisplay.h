#pragma once

#include <QString>
#include <QStringList>

class AppContext;

/// The decisions of the main window's first display.
namespace FirstDisplay {

/// The application the window opens with: the last name of the list equal to
/// `lastAppLoaded` without regard to letter case, else the first name (also
/// for an empty `lastAppLoaded`); -1 for an empty list.
int applicationToSelect(const QStringList &applications, const QString &lastAppLoaded);

/// After the first load: the company, the application and the engine read
/// unchanged, so closing at once asks nothing.
void MarkUnchanged(AppContext &global);

} // namespace FirstDisplay
