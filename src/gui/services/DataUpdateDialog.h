#pragma once

#include "services/DataFileUpdate.h"

#include <QDialog>

class QLCDNumber;
class QLabel;
class QProgressBar;
class QPushButton;

/// "Update Data Files": shows the data file update as it goes (status line,
/// progress bar, "% Complete") and starts it with "Start Update". "Cancel"
/// ends a download in progress, or closes the dialog; the dialog does not
/// close while the update runs.
class DataUpdateDialog : public QDialog
{
    Q_OBJECT

public:
    /// `update` is set up (address, proxy) by the caller; the dialog clears
    /// the update directory as it opens.
    explicit DataUpdateDialog(DataFileUpdate &update, QWidget *parent = nullptr);

    /// Set when the copy step has finished: the program must restart.
    bool updateDone() const;

    void Button1Click();
    void CancelBtnClick();

    QLabel *status() const { return m_status; }
    QProgressBar *progressBar() const { return m_bar; }
    QLCDNumber *percent() const { return m_percent; }
    QPushButton *Button1() const { return m_startBtn; }
    QPushButton *CancelBtn() const { return m_cancelBtn; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void updateEnded(DataFileUpdate::Outcome outcome);

    DataFileUpdate &m_update;
    bool m_running = false;
    QLabel *m_status;
    QProgressBar *m_bar;
    QLCDNumber *m_percent;
    QPushButton *m_startBtn;
    QPushButton *m_cancelBtn;
};
