#pragma once

class QWidget;
class AppContext;

/// The File menu's PAD items. The window asks the questions (the file, the
/// replacement of a listed application, the save of changed records) and
/// shows the mapping report; reading, mapping and writing are the core's.
namespace PadFileActions {

/// "Import PAD File…": imports a PAD file as an application (and its company
/// when that is not listed) and makes it the current one.
void importPadFile(AppContext &global, QWidget *parent);

/// "Export PAD File…": writes the current application and company, as shown
/// (unsaved edits included), to a PAD file.
void exportPadFile(AppContext &global, QWidget *parent);

} // namespace PadFileActions
