#pragma once

/// The program's "Show Hints": tooltips of every control of every window, on
/// or off at once. While off, an event filter on the application swallows each
/// tooltip request before it reaches a widget.
namespace HintSwitch {

void setHintsShown(bool shown);
bool hintsShown();

} // namespace HintSwitch
