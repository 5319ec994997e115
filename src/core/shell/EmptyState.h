#pragma once

#include <QString>

class EngineLibrary;
class Workspace;

/// The one line a page shows while there is nothing on it to work with yet
/// (the first start, a deleted company): what to do next.
namespace EmptyState {

enum class Page
{
    AppInfo,
    Sites,
    SiteBuilder
};

/// The line for `page`, or empty when the page has what it needs. `engines`
/// is the engine builder (none before the start-up).
QString line(Page page, const Workspace &workspace, const EngineLibrary *engines);

} // namespace EmptyState
