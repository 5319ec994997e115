/*
 * Drives one DataFileUpdate from a modal window. Its status, progress range, value and percent
 * signals feed the label, bar and LCD directly, and its finished signal lands in updateEnded. Once
 * Start runs the update, m_running blocks a second start and turns Cancel and Esc into a cancel of
 * the update, while the title bar close is ignored. The update itself records whether installation
 * finished, and the caller reads that through updateDone after exec.
 */
#include "DataUpdateDialog.h"

#include "services/DataFileUpdate.h"
#include "shell/Dialogs.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLCDNumber>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

DataUpdateDialog::DataUpdateDialog(DataFileUpdate &update, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_update(update), m_status(new QLabel(QStringLiteral("Status:"), this)), m_bar(new QProgressBar(this)),
      m_percent(new QLCDNumber(3, this)), m_startBtn(new QPushButton(QStringLiteral("Start Update"), this)),
      m_cancelBtn(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("geteng"));
    setWindowTitle(QStringLiteral("Update Data Files"));
    setModal(true);
    m_status->setObjectName(QStringLiteral("StatusLabel"));
    m_status->setMinimumWidth(340);
    m_bar->setObjectName(QStringLiteral("ProgressBar1"));
    // This range is a placeholder until the update sends progressRangeChanged.
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    m_percent->setObjectName(QStringLiteral("PercentDisplay"));
    m_percent->setSegmentStyle(QLCDNumber::Flat);
    m_percent->setMinimumSize(60, 30);
    m_startBtn->setObjectName(QStringLiteral("Button1"));
    m_startBtn->setDefault(true);
    m_startBtn->setToolTip(QStringLiteral("Download the current engines and install them"));
    m_cancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    m_cancelBtn->setAutoDefault(false);

    auto *figures = new QHBoxLayout;
    figures->addWidget(m_bar, 1);
    figures->addWidget(m_percent);
    figures->addWidget(new QLabel(QStringLiteral("% Complete"), this));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_startBtn);
    buttons->addWidget(m_cancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_status);
    layout->addLayout(figures);
    layout->addLayout(buttons);

    connect(m_startBtn, &QPushButton::clicked, this, &DataUpdateDialog::Button1Click);
    connect(m_cancelBtn, &QPushButton::clicked, this, &DataUpdateDialog::CancelBtnClick);
    connect(&m_update, &DataFileUpdate::statusChanged, m_status, &QLabel::setText);
    connect(&m_update, &DataFileUpdate::finished, this, &DataUpdateDialog::updateEnded);
    connect(&m_update, &DataFileUpdate::progressRangeChanged, m_bar, &QProgressBar::setRange);
    connect(&m_update, &DataFileUpdate::progressChanged, m_bar, &QProgressBar::setValue);
    // qOverload picks display(int) among QLCDNumber's display overloads.
    connect(&m_update, &DataFileUpdate::percentChanged, m_percent, qOverload<int>(&QLCDNumber::display));

    // What an interrupted earlier update left goes now.
    Dialogs::Guarded([this] { m_update.ClearUpdateDir(); });
}

bool DataUpdateDialog::updateDone() const
{
    return m_update.updateDone();
}

void DataUpdateDialog::Button1Click()
{
    if (m_running)
        return;
    // Set before Run, so an end signalled during the call is already accepted by updateEnded.
    m_running = true;
    m_startBtn->setEnabled(false);
    Dialogs::WaitCursorOn();
    m_update.Run();
}

void DataUpdateDialog::updateEnded(DataFileUpdate::Outcome outcome)
{
    if (!m_running)
        return;
    Dialogs::WaitCursorOff();
    m_running = false;
    m_startBtn->setEnabled(true);
    // Only Installed closes the dialog. After a cancel or failure it stays open with Start enabled
    // again, so the update can be retried.
    switch (outcome) {
    case DataFileUpdate::Outcome::Installed:
        Dialogs::ShowMessageBox(Dialogs::MessageKind::Information,
                                QStringLiteral("Data File Update Complete"));
        accept();
        break;
    case DataFileUpdate::Outcome::Cancelled:
        m_status->setText(QStringLiteral("Status: the update was cancelled"));
        break;
    case DataFileUpdate::Outcome::Failed:
        m_status->setText(QStringLiteral("Status: the update failed"));
        Dialogs::ShowMessageBox(Dialogs::MessageKind::Error, m_update.errorMessage());
        break;
    }
}

void DataUpdateDialog::CancelBtnClick()
{
    // While the update runs, a press only cancels and the dialog stays until updateEnded; a later
    // press then closes it.
    if (m_running)
        m_update.cancel();
    else
        reject();
}

void DataUpdateDialog::closeEvent(QCloseEvent *event)
{
    // Unlike Esc, the title bar close does nothing while the update runs, not even cancel it.
    if (m_running) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void DataUpdateDialog::reject()
{
    // Escape during the update cancels it instead of closing under its feet.
    if (m_running) {
        m_update.cancel();
        return;
    }
    QDialog::reject();
}
