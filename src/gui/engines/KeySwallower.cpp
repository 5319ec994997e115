/*
 * Event filter that drops key presses before the watched widget sees them, either just Return and
 * keypad Enter or every key that types a printable character; all other events pass on.
 */
#include "KeySwallower.h"

#include <QEvent>
#include <QKeyEvent>

KeySwallower::KeySwallower(Keys keys, QObject *parent) : QObject(parent), m_keys(keys) {}

bool KeySwallower::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (m_keys == EnterOnly && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter))
            return true;
        // Keys with empty or non-printing text, such as arrows or Tab, still pass, so the widget
        // can be used from the keyboard.
        if (m_keys == Typing && !key->text().isEmpty() && key->text().at(0).isPrint())
            return true;
    }
    return QObject::eventFilter(watched, event);
}
