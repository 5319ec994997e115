#include "SubmitPage.h"

#include "TransportLight.h"

#include "reports/RunMonitor.h"

#include <QGridLayout>
#include <QLabel>
#include <QHBoxLayout>
#include <QListView>
#include <QProgressBar>
#include <QVBoxLayout>

TSubmitPage::TSubmitPage(RunMonitor &monitor, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SubmitPage"));
    m_log = lineList(monitor.log, QStringLiteral("log"));
    m_ftplist = lineList(monitor.ftplist, QStringLiteral("ftplist"));
    m_ftplist->setToolTip(QStringLiteral("FTP transcript of the current site"));
    m_xfer = lineList(monitor.xfer, QStringLiteral("xfer"));
    m_xfer->hide();

    m_httpstatus = new QLabel(monitor.httpStatus(), this);
    m_httpstatus->setObjectName(QStringLiteral("httpstatus"));
    m_httpbytes = new QLabel(QString::number(monitor.httpBytes()), this);
    m_httpbytes->setObjectName(QStringLiteral("httpbytes"));
    m_ftpstatus = new QLabel(monitor.ftpStatus(), this);
    m_ftpstatus->setObjectName(QStringLiteral("ftpstatus"));
    connect(&monitor, &RunMonitor::httpStatusChanged, m_httpstatus, &QLabel::setText);
    connect(&monitor, &RunMonitor::ftpStatusChanged, m_ftpstatus, &QLabel::setText);
    connect(&monitor, &RunMonitor::httpBytesChanged, m_httpbytes,
            [this](qint64 bytes) { m_httpbytes->setText(QString::number(bytes)); });

    auto *status = new QGridLayout;
    status->addWidget(new QLabel(QStringLiteral("HTTP Status:"), this), 0, 0);
    status->addWidget(m_httpstatus, 0, 1);
    status->addWidget(new QLabel(QStringLiteral("HTTP Bytes:"), this), 0, 2);
    status->addWidget(m_httpbytes, 0, 3);
    status->addWidget(new QLabel(QStringLiteral("FTP Status:"), this), 1, 0);
    status->addWidget(m_ftpstatus, 1, 1);
    status->setColumnStretch(1, 1);
    status->setColumnMinimumWidth(3, 60);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(status);
    layout->addLayout(mailStatusRow(monitor));
    layout->addWidget(new QLabel(QStringLiteral("Log:"), this));
    layout->addWidget(m_log, 3);
    layout->addWidget(m_ftplist, 2);
    layout->addWidget(m_xfer);
}

QListView *TSubmitPage::lineList(LineList &lines, const QString &objectName)
{
    auto *view = new QListView(this);
    view->setObjectName(objectName);
    view->setModel(&lines);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setUniformItemSizes(true);
    // Each new line is scrolled into view as it arrives.
    connect(&lines, &LineList::appended, view, [view, &lines](int row) { view->scrollTo(lines.index(row)); });
    return view;
}

QLayout *TSubmitPage::mailStatusRow(RunMonitor &monitor)
{
    m_mailstatus = new QLabel(monitor.mailStatus(), this);
    m_mailstatus->setObjectName(QStringLiteral("mailstatus"));
    m_mailled = new TransportLight(this);
    m_mailled->setObjectName(QStringLiteral("mailled"));
    m_mailled->setState(monitor.mailLight());
    m_mailProgress = new QProgressBar(this);
    m_mailProgress->setObjectName(QStringLiteral("MailProgress"));
    m_mailProgress->setRange(0, 100);
    m_mailProgress->setValue(monitor.mailProgress());
    m_mailProgress->setVisible(monitor.mailSending());
    m_mailProgress->setMaximumWidth(160);
    // A hidden bar keeps its place, so the row does not jump while mail goes out.
    QSizePolicy keep = m_mailProgress->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_mailProgress->setSizePolicy(keep);
    connect(&monitor, &RunMonitor::mailStatusChanged, m_mailstatus, &QLabel::setText);
    connect(&monitor, &RunMonitor::mailLightChanged, m_mailled, &TransportLight::setState);
    connect(&monitor, &RunMonitor::mailProgressChanged, m_mailProgress, &QProgressBar::setValue);
    connect(&monitor, &RunMonitor::mailSendingChanged, m_mailProgress, &QWidget::setVisible);

    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("EMAIL:"), this));
    row->addWidget(m_mailled);
    row->addSpacing(8);
    row->addWidget(new QLabel(QStringLiteral("Mail Status:"), this));
    row->addWidget(m_mailstatus, 1);
    row->addWidget(m_mailProgress);
    return row;
}
