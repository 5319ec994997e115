#pragma once

class QWidget;

namespace WindowPlacement {

/// Moves a top-level window to the centre of the screen it is on (the
/// primary screen when it has none yet).
void centreOnScreen(QWidget *window);

} // namespace WindowPlacement
