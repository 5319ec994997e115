#include "SubmitPage.h"

#include "reports/RunMonitor.h"

#include <QGridLayout>
#include <QLabel>
#include <QListView>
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
