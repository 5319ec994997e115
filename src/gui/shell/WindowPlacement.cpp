/*
 * Geometry helpers: centring a window on its screen's available area, saving and restoring
 * geometry as Qt's byte state, and computing a rectangle for a second window beside a main one.
 */
#include "WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace WindowPlacement {

void centreOnScreen(QWidget *window)
{
    QScreen *screen = window->screen();
    // When the window has no screen yet, the primary screen is used; with no screen at all, the
    // window is not moved.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

QByteArray save(const QWidget *window)
{
    return window->saveGeometry();
}

bool restore(QWidget *window, const QByteArray &state)
{
    // An empty state, or one restoreGeometry rejects, leaves the window unmoved and returns false.
    if (state.isEmpty() || !window->restoreGeometry(state))
        return false;
    // A state saved by an older layout may be smaller than the window can be.
    if (!window->isMaximized())
        window->resize(window->size().expandedTo(window->minimumSize()));
    return true;
}

// Example: screen 0..1919, main 400..1599, width 600, minimum 250; roomRight 312 and roomLeft 392
// are both under 600, so the width narrows to 392 and x = 400-8-392 = 0.
QRect beside(const QRect &main, const QSize &size, const QRect &screen, int minimumWidth)
{
    constexpr int Gap = 8;
    const int roomRight = screen.right() - main.right() - Gap;
    const int roomLeft = main.left() - screen.left() - Gap;
    int width = size.width();
    int x;
    if (roomRight >= width) {
        x = main.right() + 1 + Gap;
    } else if (roomLeft >= width) {
        x = main.left() - Gap - width;
    } else if (std::max(roomRight, roomLeft) >= minimumWidth) {
        // Narrower, but still beside it.
        width = std::max(roomRight, roomLeft);
        x = roomRight >= roomLeft ? main.right() + 1 + Gap : main.left() - Gap - width;
    } else if (roomRight >= roomLeft) {
        x = screen.right() + 1 - width;
    } else {
        x = screen.left();
    }
    x = std::max(screen.left(), std::min(x, screen.right() + 1 - width));
    // Aligned with the main window's top, lifted so its bottom fits; when it is taller than the
    // screen, the screen's top wins.
    const int y = std::max(screen.top(), std::min(main.top(), screen.bottom() + 1 - size.height()));
    return {QPoint(x, y), QSize(width, size.height())};
}

} // namespace WindowPlacement
