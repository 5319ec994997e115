/*
 * Draws a 16×16 round light, bright green when lit and dark green when out. setState stores the
 * state; for Blinking it also starts a 400 ms timer that flips m_blinkOn and repaints, and for any
 * other state it stops that timer. shownLit combines the state and m_blinkOn to pick the colour.
 */
#include "TransportLight.h"

#include <QPainter>

TransportLight::TransportLight(QWidget *parent) : QWidget(parent)
{
    setFixedSize(sizeHint());
    m_blink.setInterval(400);
    connect(&m_blink, &QTimer::timeout, this, [this] {
        m_blinkOn = !m_blinkOn;
        update();
    });
}

void TransportLight::setState(RunMonitor::Light state)
{
    m_state = state;
    // A blinking light starts in its lit phase, so it shows at once.
    m_blinkOn = state != RunMonitor::Light::Off;
    if (state == RunMonitor::Light::Blinking)
        m_blink.start();
    else
        m_blink.stop();
    update();
}

void TransportLight::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor lit(40, 220, 60);
    const QColor out(30, 70, 35);
    painter.setPen(QPen(QColor(20, 40, 20), 1));
    painter.setBrush(shownLit() ? lit : out);
    // The ellipse is inset by 1.5 pixels so its antialiased 1-pixel outline is not clipped at the
    // widget's edge.
    painter.drawEllipse(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
}
