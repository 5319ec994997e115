#pragma once

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace WindowPlacement {

/// Moves a top-level window to the centre of the screen it is on (the
/// primary screen when it has none yet).
void centreOnScreen(QWidget *window);

/// A window's size, position and maximized state, to keep between runs.
QByteArray save(const QWidget *window);
/// Puts a window back as `state` says, on a screen that is there now and no
/// smaller than its minimum size; false (and nothing changed) for an empty or
/// unreadable state.
bool restore(QWidget *window, const QByteArray &state);

/// Where a tool window of `size` goes beside the window framed by `main` on
/// the available `screen`: to the right with room for it, else to the left,
/// else narrowed (to no less than `minimumWidth`) into the side with more
/// room, else against the screen edge of that side, so it covers as little
/// of the main window as it can. Kept inside the screen.
QRect beside(const QRect &main, const QSize &size, const QRect &screen, int minimumWidth);

} // namespace WindowPlacement
