#pragma once

class QAbstractItemView;

/// Lists of lines (the run log, the FTP transcript) read like text: Ctrl+A
/// selects every line and Ctrl+C copies the selected lines, in their order,
/// one per line.
namespace LineCopy {

void install(QAbstractItemView *view);

} // namespace LineCopy
