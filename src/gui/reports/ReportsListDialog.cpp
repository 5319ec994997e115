/*
 * A modal two-level browser of report folders, with the list on the left and a column of buttons
 * on the right. ReportBrowser holds the level and the listing; each button calls the browser and
 * then fills the list again through showEntries. Go enables UP, while UP and a delete that goes
 * back to level 1 disable it. The constructor starts the browser and lists the first level, so
 * nothingFound is known as soon as the dialog is built.
 */
#include "ReportsListDialog.h"

#include "shell/Dialogs.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

ReportsListDialog::ReportsListDialog(const QString &reportsDirectory, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_browser(reportsDirectory), m_list(new QListWidget(this)),
      m_goBtn(new QPushButton(QStringLiteral("GO"), this)),
      m_upBtn(new QPushButton(QStringLiteral("UP"), this)),
      m_deleteBtn(new QPushButton(QStringLiteral("Delete"), this)),
      m_cancelBtn(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("ReportsListFrm"));
    setWindowTitle(QStringLiteral("Submission Reports"));
    setModal(true);
    m_list->setObjectName(QStringLiteral("RepListBox"));
    m_goBtn->setObjectName(QStringLiteral("GoBtn"));
    m_upBtn->setObjectName(QStringLiteral("UpBtn"));
    m_deleteBtn->setObjectName(QStringLiteral("DeleteBtn"));
    m_cancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    // With autoDefault off on the other buttons, Enter runs Go even while one of them has the
    // focus.
    m_goBtn->setDefault(true);
    // The dialog opens at level 1, where there is nothing to go up to.
    m_upBtn->setEnabled(false);
    for (QPushButton *b : {m_upBtn, m_deleteBtn, m_cancelBtn})
        b->setAutoDefault(false);
    m_goBtn->setToolTip(QStringLiteral("Open the selected application's runs, or the selected run's report"));
    m_upBtn->setToolTip(QStringLiteral("Back to the list of applications"));
    m_deleteBtn->setToolTip(
        QStringLiteral("Delete the selected report, or all reports of the selected application"));

    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {m_goBtn, m_upBtn, m_deleteBtn})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(m_cancelBtn);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    resize(380, 260);

    connect(m_goBtn, &QPushButton::clicked, this, &ReportsListDialog::GoBtnClick);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &ReportsListDialog::GoBtnClick);
    connect(m_upBtn, &QPushButton::clicked, this, &ReportsListDialog::UpBtnClick);
    connect(m_deleteBtn, &QPushButton::clicked, this, &ReportsListDialog::DeleteBtnClick);
    connect(m_cancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    m_browser.start();
    showEntries();
}

void ReportsListDialog::showEntries()
{
    m_list->clear();
    m_list->addItems(m_browser.entries());
    // Making the first entry current gives Go and Delete a target without a click.
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
}

QString ReportsListDialog::selectedEntry() const
{
    const QListWidgetItem *item = m_list->currentItem();
    // Empty when nothing is current; Delete then does nothing, while Go still passes the empty
    // text to the browser.
    return item ? item->text() : QString();
}

void ReportsListDialog::GoBtnClick()
{
    // UP is enabled on every Go, whatever the browser answers.
    m_upBtn->setEnabled(true);
    const ReportBrowser::GoResult result = m_browser.go(selectedEntry());
    switch (result.kind) {
    // Nothing changed, so the list is left as it is.
    case ReportBrowser::GoResult::None:
        return;
    case ReportBrowser::GoResult::OpenPage:
        Dialogs::OpenLocalPage(result.page);
        // Opening a report ends the dialog as accepted.
        accept();
        return;
    case ReportBrowser::GoResult::Entered:
        break;
    // The message is shown and the browser's listing is shown again.
    case ReportBrowser::GoResult::NoReports:
        Dialogs::ShowMessageBox(Dialogs::MessageKind::Plain, QStringLiteral("No Reports Found"));
        break;
    }
    showEntries();
}

void ReportsListDialog::UpBtnClick()
{
    m_upBtn->setEnabled(false);
    m_browser.up();
    showEntries();
}

void ReportsListDialog::DeleteBtnClick()
{
    const QString entry = selectedEntry();
    if (entry.isEmpty())
        return;
    // At level 2 the entry is a single report; at level 1 it stands for all the reports of one
    // application.
    const QString question = m_browser.level() == 2 ? QStringLiteral("Delete the selected report?")
                                                    : QStringLiteral("Delete all reports for selected site?");
    if (Dialogs::ShowMessageBox(Dialogs::MessageKind::Confirmation, question, Dialogs::Buttons::YesNo) !=
        Dialogs::Answer::Yes)
        return;
    switch (m_browser.deleteEntry(entry)) {
    case ReportBrowser::AfterDelete::None:
    case ReportBrowser::AfterDelete::Listed:
        showEntries();
        break;
    // The browser has gone back to level 1, so UP is disabled again.
    case ReportBrowser::AfterDelete::BackToLevel1:
        m_upBtn->setEnabled(false);
        showEntries();
        break;
    // Nothing is left to list, so the dialog closes as rejected.
    case ReportBrowser::AfterDelete::Close:
        reject();
        break;
    }
}
