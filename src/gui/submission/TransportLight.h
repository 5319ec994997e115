#pragma once

#include "reports/RunMonitor.h"

#include <QTimer>
#include <QWidget>

/// A transport's light on the Submit page: out, lit, or lit and blinking
/// while its transport works.
class TransportLight : public QWidget
{
    Q_OBJECT

public:
    explicit TransportLight(QWidget *parent = nullptr);

    RunMonitor::Light state() const { return m_state; }
    void setState(RunMonitor::Light state);
    /// Whether the light shows lit at this moment (a blinking light alternates).
    bool shownLit() const
    {
        return m_state == RunMonitor::Light::Lit || (m_blinkOn && m_state != RunMonitor::Light::Off);
    }

    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    RunMonitor::Light m_state = RunMonitor::Light::Off;
    bool m_blinkOn = false;
    QTimer m_blink;
};
