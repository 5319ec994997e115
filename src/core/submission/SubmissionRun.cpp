#include "SubmissionRun.h"

SubmissionRun::SubmissionRun(SiteList &siteList, QObject *parent) : QObject(parent), m_siteList(siteList)
{
    connect(&m_siteList, &SiteList::postFlagsChanged, this, &SubmissionRun::VerifyRun);
}

void SubmissionRun::VerifyRun()
{
    m_counts = m_siteList.CountSitesToPost();
    m_sitesToPost = m_counts.total;
    m_sitesProcessed = 0;
    m_progressMaximum = m_counts.total;
    m_progressPosition = 0;
    emit countersChanged();
}
