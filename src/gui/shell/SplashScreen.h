#pragma once

#include <QWidget>

class QLabel;

/// The start-up window: the program's picture over a text panel. It stays at
/// least 300 ms; `showing()` reads true until its timer has run out.
class SplashScreen : public QWidget
{
    Q_OBJECT

public:
    explicit SplashScreen(QWidget *parent = nullptr);

    bool showing() const { return m_showing; }
    /// The text of the bottom panel.
    void setMessage(const QString &text);

    static constexpr int ShowingMs = 300;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_showing = true;
    QLabel *m_message;
};
