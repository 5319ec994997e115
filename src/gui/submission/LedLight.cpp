/*
 * Draws a round lamp whose look follows the state given to setState. While the state is Blinking,
 * the timer flips m_blinkOn on each tick and asks for a repaint, so paintEvent, through shining(),
 * alternates between the lit and the dark look.
 */
#include "LedLight.h"

#include <QPainter>
#include <QRadialGradient>

LedLight::LedLight(const QColor &colour, QWidget *parent) : QWidget(parent), m_colour(colour)
{
    setFixedSize(sizeHint());
    m_blink.setInterval(BlinkMs);
    connect(&m_blink, &QTimer::timeout, this, [this] {
        m_blinkOn = !m_blinkOn;
        update();
    });
}

void LedLight::setState(State state)
{
    // Setting the same state again returns here, so a blinking lamp keeps its running timer and
    // phase instead of restarting.
    if (state == m_state)
        return;
    m_state = state;
    // Each new state starts in its lit phase, so a lamp that begins blinking shows lit at once
    // rather than one interval later.
    m_blinkOn = true;
    if (state == State::Blinking)
        m_blink.start();
    else
        m_blink.stop();
    update();
}

void LedLight::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF lamp = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    const QColor core = shining() ? m_colour.lighter(130) : m_colour.darker(320);
    QRadialGradient glow(lamp.center() - QPointF(lamp.width() / 5, lamp.height() / 5), lamp.width() / 1.6);
    glow.setColorAt(0, shining() ? QColor(Qt::white) : core.lighter(160));
    glow.setColorAt(0.45, core);
    glow.setColorAt(1, core.darker(140));
    painter.setPen(QPen(QColor(60, 60, 60), 1));
    painter.setBrush(glow);
    painter.drawEllipse(lamp);
}
