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
/// "Sendora.Hlp" in the program's directory.
QString helpFile();

} // namespace AppInfo
