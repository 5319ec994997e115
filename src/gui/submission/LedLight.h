#pragma once

#include "submission/RunMonitor.h"

#include <QColor>
#include <QTimer>
#include <QWidget>

/// A transport light of the Submit page: a round lamp that is out, lit, or
/// lit and blinking while its transport works.
class LedLight : public QWidget
{
    Q_OBJECT

public:
    using State = RunMonitor::Light;

    explicit LedLight(const QColor &colour, QWidget *parent = nullptr);

    State state() const { return m_state; }
    void setState(State state);
    /// Whether the lamp shows lit at this moment (a blinking one alternates).
    bool shining() const { return m_state == State::Lit || (m_state == State::Blinking && m_blinkOn); }

    QSize sizeHint() const override { return {18, 18}; }

    static constexpr int BlinkMs = 350;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_colour;
    State m_state = State::Off;
    bool m_blinkOn = true;
    QTimer m_blink;
};
