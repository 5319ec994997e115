/*
 * Runs a modal picker for the company's BHS account ID. "Browse Accounts" fetches the account list
 * through the shared BhsLookup, and "Get New Account" opens BhsNewAccountDialog on the same
 * lookup. A stacked widget swaps the list for a wait panel whose status line follows the lookup,
 * and the lookup's finished signal lands in listEnded. m_busy marks an exchange started here, and
 * m_closeRequested records a cancel made during it, so that exchange's end closes the dialog
 * quietly.
 */
#include "BhsDialog.h"

#include "BhsNewAccountDialog.h"

#include "services/BhsAccounts.h"
#include "shell/Dialogs.h"
#include "store/Workspace.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

BhsDialog::BhsDialog(Workspace &workspace, BhsLookup &lookup, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_workspace(workspace), m_lookup(lookup), m_stack(new QStackedWidget(this)),
      m_list(new QTreeWidget(m_stack)), m_waitPanel(new QWidget(m_stack)), m_status(new QLabel(m_waitPanel)),
      m_browseBtn(new QPushButton(QStringLiteral("Browse Accounts"), this)),
      m_newBtn(new QPushButton(QStringLiteral("Get New Account"), this)),
      m_useBtn(new QPushButton(QStringLiteral("Use Selected"), this)),
      m_cancelBtn(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("BHSFrm"));
    setWindowTitle(QStringLiteral("Beverly Hills Software ID"));
    setModal(true);

    auto *intro =
        new QLabel(QStringLiteral("If you already have an account set up with Beverly Hills Software, "
                                  "click the Browse button. If you need a new account set up with them, "
                                  "simply click the \"Get New Account\" button."),
                   this);
    intro->setWordWrap(true);

    m_list->setObjectName(QStringLiteral("AccountList"));
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("ID")});
    m_list->setColumnWidth(0, 500);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setMinimumSize(620, 220);

    m_waitPanel->setObjectName(QStringLiteral("WaitPanel"));
    auto *wait = new QLabel(QStringLiteral("Getting BHS Accounts. Please wait..."), m_waitPanel);
    QFont bold = wait->font();
    bold.setBold(true);
    wait->setFont(bold);
    m_status->setObjectName(QStringLiteral("StatusLine"));
    auto *panelLayout = new QVBoxLayout(m_waitPanel);
    panelLayout->addStretch();
    panelLayout->addWidget(wait, 0, Qt::AlignCenter);
    panelLayout->addWidget(m_status, 0, Qt::AlignCenter);
    panelLayout->addStretch();
    m_stack->addWidget(m_list);
    m_stack->addWidget(m_waitPanel);

    m_browseBtn->setObjectName(QStringLiteral("BrowseBtn"));
    m_newBtn->setObjectName(QStringLiteral("GetNewAccountBtn"));
    m_useBtn->setObjectName(QStringLiteral("UseSelectedBtn"));
    m_cancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    // Stays off until listEnded has put at least one account in the list.
    m_useBtn->setEnabled(false);
    // With no auto-default button, Enter starts neither a browse, a request nor an assignment.
    for (QPushButton *b : {m_browseBtn, m_newBtn, m_useBtn, m_cancelBtn})
        b->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_browseBtn);
    buttons->addWidget(m_newBtn);
    buttons->addStretch();
    buttons->addWidget(m_useBtn);
    buttons->addWidget(m_cancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(m_stack, 1);
    layout->addLayout(buttons);

    connect(m_browseBtn, &QPushButton::clicked, this, &BhsDialog::BrowseBtnClick);
    connect(m_newBtn, &QPushButton::clicked, this, &BhsDialog::GetNewAccountBtnClick);
    connect(m_useBtn, &QPushButton::clicked, this, &BhsDialog::UseSelectedBtnClick);
    connect(m_cancelBtn, &QPushButton::clicked, this, &BhsDialog::CancelBtnClick);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &BhsDialog::AccountListDblClick);
    connect(&m_lookup, &BhsLookup::statusChanged, m_status, &QLabel::setText);
    // finished reaches listEnded for every exchange of the lookup, including the one
    // BhsNewAccountDialog starts; m_busy tells this dialog's own browse apart.
    connect(&m_lookup, &BhsLookup::finished, this, &BhsDialog::listEnded);
}

void BhsDialog::showList()
{
    m_stack->setCurrentWidget(m_list);
    m_browseBtn->setEnabled(true);
    m_newBtn->setEnabled(true);
}

// Only called once m_busy is cleared. After a user cancel the error box is skipped, but the dialog
// still closes through the base reject.
void BhsDialog::ReportNoConnection()
{
    showList();
    if (!m_closeRequested)
        Dialogs::ShowMessageBox(Dialogs::MessageKind::Error, QStringLiteral("Could not connect to BHS!"));
    QDialog::reject();
}

void BhsDialog::BrowseBtnClick()
{
    if (m_busy)
        return;
    if (Dialogs::ShowMessageBox(Dialogs::MessageKind::Confirmation,
                                QStringLiteral("Are you currently connected to the Internet?"),
                                Dialogs::Buttons::YesNo) != Dialogs::Answer::Yes)
        return;
    // Rows from an earlier browse are dropped; UseSelectedBtnClick copes with an empty list
    // because it checks for a current item.
    m_list->clear();
    m_stack->setCurrentWidget(m_waitPanel);
    m_browseBtn->setEnabled(false);
    m_newBtn->setEnabled(false);
    m_status->setText(QStringLiteral("(Connecting to BHS Server)"));
    // Set before the call, so a finished signal emitted while GetAccountList is still running is
    // already taken as this dialog's own.
    m_busy = true;
    m_lookup.GetAccountList();
}

void BhsDialog::listEnded(bool done)
{
    // Ignores the ends of exchanges this dialog did not start, such as the new-account request.
    if (!m_busy)
        return;
    m_busy = false;
    // A failed exchange yields an empty list, so it goes to ReportNoConnection like an empty
    // answer or a cancel. For three parsed accounts, three rows are added and the first becomes
    // current, so Use has a selection.
    const QList<BhsAccount> accounts =
        done ? BhsLookup::ParseAccountList(m_lookup.response()) : QList<BhsAccount>();
    if (accounts.isEmpty() || m_closeRequested) {
        ReportNoConnection();
        return;
    }
    for (const BhsAccount &account : accounts)
        m_list->addTopLevelItem(new QTreeWidgetItem({account.name, account.id}));
    m_list->setCurrentItem(m_list->topLevelItem(0));
    m_useBtn->setEnabled(true);
    showList();
}

void BhsDialog::AccountListDblClick()
{
    if (const QTreeWidgetItem *item = m_list->currentItem())
        Dialogs::ShowMessageBox(Dialogs::MessageKind::Plain, QStringLiteral("Id = ") + item->text(1),
                                Dialogs::Buttons::Ok, false);
}

void BhsDialog::UseSelectedBtnClick()
{
    const QTreeWidgetItem *item = m_list->currentItem();
    if (!item)
        return;
    // The comparison ignores only case. "acme inc" against "ACME Inc" passes silently, but "Acme
    // Inc." against "Acme Inc" asks first. Any answer but Yes keeps the dialog open.
    if (item->text(0).compare(m_workspace.company.CONAME, Qt::CaseInsensitive) != 0 &&
        Dialogs::ShowMessageBox(
            Dialogs::MessageKind::Confirmation,
            QStringLiteral(
                "The name you selected does not exactly match the name in your Sendora company field. "
                "Do you still want to use the selected BHS company for the ID?"),
            Dialogs::Buttons::YesNo) != Dialogs::Answer::Yes)
        return;
    AssignBhsId(item->text(1));
}

void BhsDialog::GetNewAccountBtnClick()
{
    if (m_busy)
        return;
    // The form lives in its own block, so it is destroyed, and its lookup connections with it,
    // before the ID is acted on.
    QString id;
    {
        BhsNewAccountDialog form(m_workspace.company, m_lookup, this);
        form.exec();
        id = form.accountId();
    }
    // exec's result is not consulted: a cancelled request, a failed one and an answer with no ID
    // all leave id empty, and each closes this dialog.
    if (id.isEmpty()) {
        Dialogs::ShowMessageBox(Dialogs::MessageKind::Error,
                                QStringLiteral("Could not assign BHS account at this time!"));
        QDialog::reject();
        return;
    }
    AssignBhsId(id);
}

void BhsDialog::AssignBhsId(const QString &id)
{
    BhsLookup::AssignBhsId(m_workspace, id);
    Dialogs::ShowMessageBox(Dialogs::MessageKind::Information, QStringLiteral("Your BHS ID# is: ") + id);
    accept();
}

void BhsDialog::CancelBtnClick()
{
    reject();
}

// Esc and the title bar close button also reach this override, since QDialog routes both through
// reject. While busy it only flags and cancels; listEnded then closes the dialog without the error
// box.
void BhsDialog::reject()
{
    // The exchange ends first (its end closes the dialog), then the dialog.
    if (m_busy) {
        m_closeRequested = true;
        m_lookup.cancel();
        return;
    }
    QDialog::reject();
}
