/*
 * Runs a SiteHealthCheck over jobs planned per site and probe, and shows each job as a table row.
 * The constructor plans the jobs, builds one row per job and an index from (site, probe) to row;
 * the first show starts the check, each result goes through showResult into both the table and the
 * shared record, and checkDone sums up when the check finishes or is stopped. From the failed
 * results, the Do Not Post Failing Sites button clears post flags in the session's SiteList and
 * offers to save it.
 */
#include "SiteHealthDialog.h"

#include "shell/Dialogs.h"

#include "engines/EngineLibrary.h"
#include "health/SiteHealthCheck.h"
#include "store/SaveOffer.h"
#include "submission/SubmissionSession.h"
#include "shell/AppContext.h"
#include "store/Workspace.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The enum's order gives the table's column indices, and ColumnCount, coming last, is the number
// of columns.
enum Column
{
    SiteColumn,
    ProbeColumn,
    StateColumn,
    DetailColumn,
    ColumnCount
};

// The switch covers each HealthState; the empty QColor after it is only reached for a value
// outside the enum.
QColor stateColour(HealthState state)
{
    switch (state) {
    case HealthState::Ok:
        return QColor(0xC8, 0xE6, 0xC9);
    case HealthState::Warn:
        return QColor(0xFF, 0xE0, 0x9E);
    case HealthState::Fail:
        return QColor(0xFF, 0xB4, 0xB4);
    }
    return {};
}

} // namespace

SiteHealthDialog::SiteHealthDialog(AppContext &global, SiteHealthRecord &record, const QStringList &sites,
                                 const ProbeSettings &settings, QWidget *parent)
    : QDialog(parent), m_global(global), m_record(record), m_sites(sites)
{
    setObjectName(QStringLiteral("SiteHealthForm"));
    setWindowTitle(QStringLiteral("Site Health"));
    // Closing deletes the dialog, and with it the check it owns.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(820, 460);

    Workspace &workspace = global.workspace();
    m_jobs = HealthPlan::jobsForSites(*global.engineLibrary(), workspace, global.session().siteList, sites);
    m_check = std::make_unique<SiteHealthCheck>(settings);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("HealthStatusLbl"));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("HealthProgress"));
    // The maximum is at least 1, so an empty job list gives the range 0..1 instead of 0..0, which
    // QProgressBar shows as a busy indicator.
    m_progress->setRange(0, std::max(1, int(m_jobs.size())));
    m_progress->setValue(0);

    m_grid = new QTableWidget(int(m_jobs.size()), ColumnCount, this);
    m_grid->setObjectName(QStringLiteral("HealthGrid"));
    m_grid->setHorizontalHeaderLabels(
        {QStringLiteral("Site"), QStringLiteral("Probe"), QStringLiteral("State"), QStringLiteral("Detail")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setWordWrap(false);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->horizontalHeader()->resizeSection(SiteColumn, 130);
    m_grid->horizontalHeader()->resizeSection(ProbeColumn, 100);
    m_grid->horizontalHeader()->resizeSection(StateColumn, 80);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < m_jobs.size(); ++row) {
        const HealthJob &job = m_jobs.at(row);
        // QHash::insert replaces an existing key, so if the same (site, probe) pair came twice,
        // its results would land on the later row.
        m_rows.insert({job.site, int(job.probe)}, row);
        // The ellipsis in the State cell marks a job with no result yet; checkDone looks for it to
        // mark unchecked rows after a stop.
        const QString cells[] = {job.site, HealthResult::probeCaption(job.probe), QStringLiteral("\u2026"),
                                 QString()};
        for (int column = 0; column < ColumnCount; ++column) {
            auto *item = new QTableWidgetItem(visibleText(cells[column]));
            if (column == StateColumn)
                item->setTextAlignment(Qt::AlignCenter);
            m_grid->setItem(row, column, item);
        }
    }

    m_stopBtn = new QPushButton(QStringLiteral("Stop"), this);
    m_stopBtn->setObjectName(QStringLiteral("StopBtn"));
    m_noPostBtn = new QPushButton(QStringLiteral("Do Not Post Failing Sites"), this);
    m_noPostBtn->setObjectName(QStringLiteral("NoPostFailingBtn"));
    m_noPostBtn->setEnabled(false);
    auto *closeBtn = new QPushButton(QStringLiteral("Close"), this);
    closeBtn->setObjectName(QStringLiteral("CloseBtn"));
    for (QPushButton *b : {m_stopBtn, m_noPostBtn, closeBtn})
        b->setAutoDefault(false);
    connect(m_stopBtn, &QPushButton::clicked, this, &SiteHealthDialog::StopBtnClick);
    connect(m_noPostBtn, &QPushButton::clicked, this, &SiteHealthDialog::NoPostFailingBtnClick);
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::close);

    auto *top = new QHBoxLayout;
    top->addWidget(m_status, 1);
    top->addWidget(m_progress, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_stopBtn);
    buttons->addStretch(1);
    buttons->addWidget(m_noPostBtn);
    buttons->addWidget(closeBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);

    connect(m_check.get(), &SiteHealthCheck::resultReady, this, &SiteHealthDialog::showResult);
    // The text counts the sites given to the dialog, and the probes from the totals the check
    // reports.
    connect(m_check.get(), &SiteHealthCheck::progressChanged, this, [this](int done, int total) {
        m_progress->setValue(done);
        m_status->setText(QStringLiteral("Checking %1 sites: %2 of %3 probes done")
                              .arg(m_sites.size())
                              .arg(done)
                              .arg(total));
    });
    connect(m_check.get(), &SiteHealthCheck::finished, this, &SiteHealthDialog::checkDone);
}

SiteHealthDialog::~SiteHealthDialog() = default;

QString SiteHealthDialog::stateText(HealthState state)
{
    switch (state) {
    case HealthState::Ok:
        return QStringLiteral("OK");
    case HealthState::Warn:
        return QStringLiteral("Warning");
    case HealthState::Fail:
        return QStringLiteral("Failed");
    }
    return {};
}

bool SiteHealthDialog::running() const
{
    return m_check->running();
}

void SiteHealthDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only the first show starts the check; a window hidden and shown again keeps its results.
    if (!m_started)
        start();
}

void SiteHealthDialog::start()
{
    if (m_started)
        return;
    m_started = true;
    // The shared record is cleared for these sites before the first new result is added.
    m_record.clear(m_sites);
    m_stopBtn->setEnabled(true);
    m_check->start(m_jobs);
}

void SiteHealthDialog::closeEvent(QCloseEvent *event)
{
    // The probes in progress end within about a second; their results are dropped.
    m_check->stop();
    QDialog::closeEvent(event);
}

void SiteHealthDialog::showResult(const HealthResult &result)
{
    m_record.add(result);
    // A result for a pair with no row is still kept in the record but shown nowhere.
    const int row = m_rows.value({result.site, int(result.probe)}, -1);
    if (row < 0)
        return;
    // The hover text is the probed target on its own line when there is one, then the detail;
    // every cell of the row gets it.
    const QString hover =
        (result.target.isEmpty() ? QString() : result.target + QLatin1Char('\n')) + result.detail;
    m_grid->item(row, StateColumn)->setText(stateText(result.state));
    m_grid->item(row, StateColumn)->setBackground(stateColour(result.state));
    m_grid->item(row, DetailColumn)->setText(result.detail);
    for (int column = 0; column < ColumnCount; ++column)
        m_grid->item(row, column)->setToolTip(hover);
}

void SiteHealthDialog::checkDone(bool stopped)
{
    m_stopBtn->setEnabled(false);
    // counts[i] is read below as OK, warnings and failed for i = 0, 1 and 2, with each result's
    // state as int choosing its slot.
    int counts[3] = {};
    for (const HealthResult &r : m_check->results())
        ++counts[int(r.state)];
    m_status->setText(QStringLiteral("%1: %2 OK, %3 warnings, %4 failed")
                          .arg(stopped ? QStringLiteral("Stopped") : QStringLiteral("Done"))
                          .arg(counts[0])
                          .arg(counts[1])
                          .arg(counts[2]));
    if (stopped) {
        for (int row = 0; row < m_grid->rowCount(); ++row) {
            // Rows still showing the placeholder got no result before the stop.
            if (m_grid->item(row, StateColumn)->text() == QStringLiteral("\u2026"))
                m_grid->item(row, StateColumn)->setText(QStringLiteral("Not checked"));
        }
    }
    // The button is usable only when some failed site is still marked to post.
    m_noPostBtn->setEnabled(!failingPostedSites().isEmpty());
    emit checkFinished();
}

void SiteHealthDialog::StopBtnClick()
{
    m_check->stop();
}

QStringList SiteHealthDialog::failingPostedSites() const
{
    QStringList failing;
    for (const HealthResult &r : m_check->results()) {
        // Several probes can fail for one site; each site is listed once.
        if (r.state == HealthState::Fail && !failing.contains(r.site))
            failing.append(r.site);
    }
    const SiteList &list = m_global.session().siteList;
    // A failed site that no entry marks with P equal to "Y" needs nothing, so it is dropped.
    failing.removeIf([&list](const QString &site) {
        return std::none_of(list.entries().begin(), list.entries().end(), [&](const SiteListEntry &e) {
            return e.Site == site && e.P == QLatin1String("Y");
        });
    });
    return failing;
}

void SiteHealthDialog::NoPostFailingBtnClick()
{
    Workspace &workspace = m_global.workspace();
    SiteList &list = m_global.session().siteList;
    const QStringList failing = failingPostedSites();
    int cleared = 0;
    // Each row is checked on its own, since a site can have several rows; only rows that SiteList
    // reports as Cleared are counted.
    for (int row = 0; row < list.count(); ++row) {
        if (failing.contains(list.at(row).Site) && list.at(row).P == QLatin1String("Y") &&
            list.SetPostFlag(row, false) == SiteList::PostChange::Cleared)
            ++cleared;
    }
    // Disabled after one use; a later check enables it again in checkDone.
    m_noPostBtn->setEnabled(false);
    m_status->setText(QStringLiteral("%1 failing sites set not to post").arg(cleared));
    if (cleared == 0)
        return;
    // Saved like any edit of the list: the user is asked, and a No leaves
    // the change for the question at close.
    if (Dialogs::ShowMessageBox(Dialogs::MessageKind::Confirmation,
                                SaveOffer::question(SaveOffer::SiteListSubject),
                                Dialogs::Buttons::YesNo) == Dialogs::Answer::Yes)
        Dialogs::GuardedWithWaitCursor([&] { list.SaveSiteList(m_global.tree(), workspace.application.name); });
}
