#pragma once

#include <QString>

/// Fixed facts about the program: its title, version and the addresses that
/// are settings of the build (see SENDORA_HOME_PAGE and SENDORA_MAKER_HOME_PAGE
/// in src/gui/CMakeLists.txt).
namespace AppInfo {

/// "Sendora": the application's title, used by every message box.
QString title();
/// "2.17"
QString version();
/// "Sendora 2.17": the main window's caption.
QString caption();
/// The product's home page.
QString productHomePage();
/// The maker's home page.
QString makerHomePage();
/// The user manual, an HTML page: beside the program when it is there (the
/// build tree, a portable copy), else where the install puts it.
QString helpFile();
/// "Sendora.html"
QString helpFileName();
/// "com.delmora.Sendora": the desktop entry's name without ".desktop", which
/// the window names so the desktop groups it with its launcher and icon; also
/// the name of the icon and of the AppStream file.
QString desktopId();

} // namespace AppInfo
