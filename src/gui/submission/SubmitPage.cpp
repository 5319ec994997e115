/*
 * Builds the Submit tab: status labels, three transport lights, the log and FTP lists, a hidden
 * transfer list, counters, a progress bar and six buttons. At construction it reads the monitor's
 * current state, so a page built mid-run starts in step; from then on, RunMonitor signals and
 * SubmissionRun's countersChanged and inFlightChanged keep it current. setPosting chooses between
 * the single "Current:" label and the in-flight list from the run's sitesAtOnce. It also locks the
 * buttons for a run and restores each one afterwards. showInFlight refreshes the list's rows only
 * while that list is visible.
 */
#include "SubmitPage.h"

#include "LedLight.h"

#include "shell/ElidedText.h"
#include "shell/LineCopy.h"

#include "platform/VisibleText.h"
#include "submission/RunMonitor.h"
#include "submission/SubmissionRun.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLCDNumber>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QLabel *statusLabel(const QString &objectName, const QString &text, QWidget *parent)
{
    // Long site names, addresses and server replies end in "…", whole in the tool tip.
    auto *label = new ElidedLabel(text, parent);
    label->setObjectName(objectName);
    label->setMinimumWidth(120);
    // With plain text, a status that contains angle brackets, such as a server's HTML reply, shows
    // literally and is not rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Builds a flat, green-on-black counter sized for three digits, such as 250.
QLCDNumber *threeDigits(const QString &objectName, QWidget *parent)
{
    auto *display = new QLCDNumber(3, parent);
    display->setObjectName(objectName);
    display->setSegmentStyle(QLCDNumber::Flat);
    display->setFixedSize(54, 26);
    display->setStyleSheet(QStringLiteral("QLCDNumber { background: black; color: #30ff30; }"));
    return display;
}

} // namespace

SubmitPage::SubmitPage(RunMonitor &monitor, SubmissionRun &run, QWidget *parent)
    : QWidget(parent), m_monitor(monitor), m_run(run)
{
    setObjectName(QStringLiteral("SubmitPage"));
    // The views show the monitor's own LineList models. The page keeps the monitor by reference,
    // so the monitor must outlive the page.
    m_log = lineList(monitor.log, QStringLiteral("log"));
    m_ftplist = lineList(monitor.ftplist, QStringLiteral("ftplist"));
    m_ftplist->setToolTip(QStringLiteral("FTP transcript of the current site"));
    m_xfer = lineList(monitor.xfer, QStringLiteral("xfer"));
    // The transfer list stays in the layout but hidden; a hidden widget takes no room.
    m_xfer->hide();

    m_currentsite = statusLabel(QStringLiteral("currentsite"), monitor.currentSite(), this);
    QFont bold = m_currentsite->font();
    bold.setBold(true);
    m_currentsite->setFont(bold);
    m_inflight = new QListWidget(this);
    m_inflight->setObjectName(QStringLiteral("inflight"));
    m_inflight->setToolTip(QStringLiteral("The sites being posted now, each with its current step"));
    m_inflight->setSelectionMode(QAbstractItemView::NoSelection);
    m_inflight->setFocusPolicy(Qt::NoFocus);
    m_inflight->setUniformItemSizes(true);
    // The list stays hidden until setPosting shows it for a run of several sites; showInFlight
    // does nothing while it is hidden.
    m_inflight->hide();
    m_httpstatus = statusLabel(QStringLiteral("httpstatus"), monitor.httpStatus(), this);
    m_mailstatus = statusLabel(QStringLiteral("mailstatus"), monitor.mailStatus(), this);
    m_ftpstatus = statusLabel(QStringLiteral("ftpstatus"), monitor.ftpStatus(), this);
    m_httpbytes = statusLabel(QStringLiteral("httpbytes"), QString::number(monitor.httpBytes()), this);
    m_httpbytes->setMinimumWidth(60);

    m_httpled = new LedLight(QColor(40, 200, 40), this);
    m_httpled->setObjectName(QStringLiteral("httpled"));
    m_ftpled = new LedLight(QColor(230, 40, 40), this);
    m_ftpled->setObjectName(QStringLiteral("ftpled"));
    m_mailled = new LedLight(QColor(240, 200, 30), this);
    m_mailled->setObjectName(QStringLiteral("mailled"));

    m_SitesToPostdgt = threeDigits(QStringLiteral("SitesToPostdgt"), this);
    m_SitesProcesseddgt = threeDigits(QStringLiteral("SitesProcesseddgt"), this);
    m_PostStatus = new QProgressBar(this);
    m_PostStatus->setObjectName(QStringLiteral("PostStatus"));
    m_PostStatus->setTextVisible(false);

    m_mailProgress = new QProgressBar(this);
    m_mailProgress->setObjectName(QStringLiteral("MailProgress"));
    m_mailProgress->setRange(0, 100);
    m_mailProgress->setValue(monitor.mailProgress());
    // At start the bar is visible only if mail is already sending; the connection further down
    // keeps it in step afterwards.
    m_mailProgress->setVisible(monitor.mailSending());
    m_mailProgress->setMaximumWidth(160);
    // A hidden bar keeps its place, so the row does not jump while mail goes out.
    QSizePolicy keep = m_mailProgress->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_mailProgress->setSizePolicy(keep);

    m_submitBtn = button(QStringLiteral("submitBtn"), QStringLiteral("Save/Submit"));
    m_skip = button(QStringLiteral("skip"), QStringLiteral("Skip"));
    m_skip->setToolTip(QStringLiteral(
        "Skip every site in flight: no further transport for them, their transfers end at once"));
    m_cancel = button(QStringLiteral("cancel"), QStringLiteral("Cancel"));
    m_ViewReport = button(QStringLiteral("ViewReport"), QStringLiteral("View Reports"));
    m_print = button(QStringLiteral("print"), QStringLiteral("Print Log"));
    m_exitb = button(QStringLiteral("exitb"), QStringLiteral("Exit"));
    // Skip and Cancel stay disabled until setPosting(true) starts a run.
    m_skip->setEnabled(false);
    m_cancel->setEnabled(false);
    // Viewing and printing reports are connected (and enabled) by the report browser.
    m_ViewReport->setEnabled(false);
    m_print->setEnabled(false);

    // Each connection names its label as the receiver, so Qt drops the connection if that widget
    // is deleted first.
    connect(&monitor, &RunMonitor::currentSiteChanged, m_currentsite, &QLabel::setText);
    connect(&monitor, &RunMonitor::httpStatusChanged, m_httpstatus, &QLabel::setText);
    connect(&monitor, &RunMonitor::mailStatusChanged, m_mailstatus, &QLabel::setText);
    connect(&monitor, &RunMonitor::ftpStatusChanged, m_ftpstatus, &QLabel::setText);
    connect(&monitor, &RunMonitor::mailProgressChanged, m_mailProgress, &QProgressBar::setValue);
    connect(&monitor, &RunMonitor::mailSendingChanged, m_mailProgress, &QWidget::setVisible);
    connect(&monitor, &RunMonitor::httpBytesChanged, m_httpbytes,
            [this](qint64 bytes) { m_httpbytes->setText(QString::number(bytes)); });
    // Any transport that is neither Http nor Ftp lights the mail LED.
    connect(&monitor, &RunMonitor::lightChanged, this,
            [this](RunMonitor::Transport which, RunMonitor::Light state) {
                LedLight *light = which == RunMonitor::Transport::Http  ? m_httpled
                                  : which == RunMonitor::Transport::Ftp ? m_ftpled
                                                                        : m_mailled;
                light->setState(state);
            });
    connect(&run, &SubmissionRun::countersChanged, this, &SubmitPage::showCounters);
    connect(&run, &SubmissionRun::inFlightChanged, this, &SubmitPage::showInFlight);
    // Called once here so the counters show the run's figures before the first countersChanged
    // arrives.
    showCounters();

    // m_status is kept as a member because setPosting later realigns the "Current:" caption inside
    // this grid.
    auto *status = m_status = new QGridLayout;
    status->setHorizontalSpacing(6);
    status->setVerticalSpacing(2);
    const auto caption = [this](const QString &text) { return new QLabel(text, this); };
    m_currentCaption = caption(QStringLiteral("Current:"));
    status->addWidget(m_currentCaption, 0, 0, Qt::AlignRight);
    status->addWidget(m_currentsite, 0, 1);
    // Hidden, the list takes no room: a run of one site at a time looks as ever.
    status->addWidget(m_inflight, 0, 1);
    status->addWidget(caption(QStringLiteral("HTTP Status:")), 1, 0, Qt::AlignRight);
    status->addWidget(m_httpstatus, 1, 1);
    status->addWidget(caption(QStringLiteral("Mail Status:")), 2, 0, Qt::AlignRight);
    auto *mailRow = new QHBoxLayout;
    mailRow->setContentsMargins(0, 0, 0, 0);
    mailRow->addWidget(m_mailstatus, 1);
    mailRow->addWidget(m_mailProgress);
    status->addLayout(mailRow, 2, 1);
    status->addWidget(caption(QStringLiteral("FTP Status:")), 3, 0, Qt::AlignRight);
    status->addWidget(m_ftpstatus, 3, 1);
    status->setColumnStretch(1, 1);

    auto *lights = new QGridLayout;
    lights->setHorizontalSpacing(4);
    lights->setVerticalSpacing(2);
    int column = 0;
    // Each pair takes two columns: HTTP uses columns 0–1, FTP 2–3 and EMAIL 4–5.
    for (const auto &[text, led] :
         {std::pair{QStringLiteral("HTTP:"), m_httpled}, std::pair{QStringLiteral("FTP:"), m_ftpled},
          std::pair{QStringLiteral("EMAIL:"), m_mailled}}) {
        lights->addWidget(caption(text), 0, column++, Qt::AlignRight);
        lights->addWidget(led, 0, column++);
    }
    // The byte count row lines up under the lights: its caption spans columns 0–2 and its value
    // spans columns 3–5.
    lights->addWidget(caption(QStringLiteral("HTTP Bytes:")), 1, 0, 1, 3, Qt::AlignRight);
    lights->addWidget(m_httpbytes, 1, 3, 1, 3);

    auto *top = new QHBoxLayout;
    top->addLayout(status, 1);
    top->addLayout(lights);

    auto *lists = new QGridLayout;
    lists->addWidget(caption(QStringLiteral("Log:")), 0, 0);
    lists->addWidget(caption(QStringLiteral("FTP:")), 0, 1);
    lists->addWidget(m_log, 1, 0);
    lists->addWidget(m_ftplist, 1, 1);
    // The log takes three fifths of the width and the FTP transcript two fifths.
    lists->setColumnStretch(0, 3);
    lists->setColumnStretch(1, 2);
    lists->setVerticalSpacing(1);

    auto *counters = new QHBoxLayout;
    counters->addWidget(caption(QStringLiteral("Total To Post:")));
    counters->addWidget(m_SitesToPostdgt);
    counters->addSpacing(8);
    counters->addWidget(caption(QStringLiteral("Total Processed:")));
    counters->addWidget(m_SitesProcesseddgt);
    counters->addSpacing(8);
    counters->addWidget(caption(QStringLiteral("Total Progress:")));
    counters->addWidget(m_PostStatus, 1);

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {m_submitBtn, m_skip, m_cancel, m_ViewReport, m_print, m_exitb})
        buttons->addWidget(b);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addLayout(top);
    // A stretch of 1 gives the lists all extra height, so the status rows and buttons keep their
    // size.
    layout->addLayout(lists, 1);
    layout->addWidget(m_xfer);
    layout->addLayout(counters);
    layout->addLayout(buttons);
}

QListView *SubmitPage::lineList(LineList &lines, const QString &objectName)
{
    auto *view = new QListView(this);
    view->setObjectName(objectName);
    view->setModel(&lines);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LineCopy::install(view);
    view->setUniformItemSizes(true);
    // Each new line is scrolled into view as it arrives.
    connect(&lines, &LineList::appended, view, [view, &lines](int row) { view->scrollTo(lines.index(row)); });
    return view;
}

QPushButton *SubmitPage::button(const QString &objectName, const QString &text)
{
    auto *b = new QPushButton(text, this);
    b->setObjectName(objectName);
    // With autoDefault off, a focused button does not become the default button that Enter presses
    // if the page sits inside a dialog.
    b->setAutoDefault(false);
    return b;
}

void SubmitPage::showCounters()
{
    m_SitesToPostdgt->display(m_run.sitesToPost());
    m_SitesProcesseddgt->display(m_run.sitesProcessed());
    // The maximum is at least 1, because a 0–0 range makes QProgressBar show a busy indicator. A
    // run whose maximum is 0 therefore shows an empty bar of range 0–1.
    m_PostStatus->setMaximum(std::max(1, m_run.progressMaximum()));
    m_PostStatus->setValue(m_run.progressPosition());
}

QString SubmitPage::inFlightText(const InFlightSite &site)
{
    // A status often names its step and the site already ("HTTP Posting:
    // Alpha"): the row says each once ("Alpha — HTTP Posting").
    QString status = site.status;
    // Worked example: site "Alpha" with status "HTTP Posting: Alpha" and step "HTTP Posting". The
    // suffix ": Alpha" is chopped, the status then starts with the step, and the row reads "Alpha
    // — HTTP Posting". With step "FTP" and status "Uploading" the row reads "Alpha — FTP:
    // Uploading".
    const QString ownName = QStringLiteral(": ") + site.site;
    if (status.endsWith(ownName))
        status.chop(ownName.size());
    // An idle status counts as no status, so the row falls back to the step alone, or to the bare
    // site name if the step is empty too.
    if (status == RunMonitor::idleText())
        status.clear();
    QString text = site.site;
    if (status.isEmpty())
        text += site.step.isEmpty() ? QString() : QStringLiteral(" — ") + site.step;
    else if (site.step.isEmpty() || status.startsWith(site.step))
        text += QStringLiteral(" — ") + status;
    else
        text += QStringLiteral(" — ") + site.step + QStringLiteral(": ") + status;
    // The row text is passed through VisibleText::of before it is shown.
    return VisibleText::of(text);
}

void SubmitPage::showInFlight()
{
    // No work is done while the list is hidden. setPosting calls this right after showing the
    // list, so the list fills at once.
    if (m_inflight->isHidden())
        return;
    const QList<InFlightSite> sites = m_run.inFlight();
    // Surplus rows are removed from the end. takeItem hands the item to the caller, so it is
    // deleted here.
    while (m_inflight->count() > sites.size())
        delete m_inflight->takeItem(m_inflight->count() - 1);
    for (qsizetype i = 0; i < sites.size(); ++i) {
        // Existing rows are reused and only their text changes; a row is added when the index
        // reaches the current count. For example, two rows and four sites add two rows.
        if (i == m_inflight->count())
            m_inflight->addItem(QString());
        m_inflight->item(int(i))->setText(inFlightText(sites.at(i)));
    }
}

void SubmitPage::setPosting(bool posting)
{
    // A run of several sites at once lists them in place of the "Current:" line.
    const int atOnce = m_run.sitesAtOnce();
    const bool several = posting && atOnce > 1;
    if (several) {
        // The list is tall enough for at most four rows; further sites scroll. For example, six
        // sites at once with a font height of 14 and a frame width of 1 give 4 × 18 + 2 = 74
        // pixels.
        const int rows = std::min(atOnce, 4);
        m_inflight->setFixedHeight(rows * (m_inflight->fontMetrics().height() + 4) +
                                   2 * m_inflight->frameWidth());
    }
    // Cleared first, so rows from an earlier run never show at the start of this one.
    m_inflight->clear();
    m_inflight->setVisible(several);
    m_currentsite->setVisible(!several);
    // While the list is shown, the caption aligns to the top so it sits beside the list's first
    // row.
    m_status->setAlignment(m_currentCaption, several ? Qt::AlignRight | Qt::AlignTop : Qt::AlignRight);
    showInFlight();

    if (posting) {
        // Each button's enabled state is recorded before it is disabled. Calls should alternate
        // between true and false, because a second true would record the already-locked states as
        // the ones to restore.
        m_lockedButtons.clear();
        for (QPushButton *b : {m_submitBtn, m_ViewReport, m_print, m_exitb}) {
            m_lockedButtons.append({b, b->isEnabled()});
            b->setEnabled(false);
        }
    } else {
        // Puts back the states recorded at the start of the run. A false call without an earlier
        // true restores nothing.
        for (const auto &[b, enabled] : std::as_const(m_lockedButtons))
            b->setEnabled(enabled);
        m_lockedButtons.clear();
    }
    m_skip->setEnabled(posting);
    m_cancel->setEnabled(posting);
}
