#pragma once

#include <QDialog>

class QPushButton;

/// The about box. Its tiny "&D" button closes it and asks for the engine
/// checker, which the main window opens once the box has gone.
class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AboutDialog(QWidget *parent = nullptr);

    /// True when the box was closed with "&D".
    bool engineCheckRequested() const { return m_engineCheckRequested; }

    QPushButton *CloseBtn() const { return m_closeBtn; }
    QPushButton *WebBtn() const { return m_webBtn; }
    QPushButton *EngineCheckBtn() const { return m_engineCheckBtn; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void WebBtnClick();
    void EngineCheckBtnClick();

    bool m_engineCheckRequested = false;
    QPushButton *m_closeBtn;
    QPushButton *m_webBtn;
    QPushButton *m_engineCheckBtn;
};
