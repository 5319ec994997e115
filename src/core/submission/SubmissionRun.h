#pragma once

#include "SiteList.h"

#include <QObject>

/// The state of a submission run that the main window holds, and the counters
/// of the Submit page. The counters follow the site list: whenever its post
/// flags may have changed, VerifyRun counts again.
class SubmissionRun : public QObject
{
    Q_OBJECT

public:
    explicit SubmissionRun(SiteList &siteList, QObject *parent = nullptr);

    /// A run is in progress: the window refuses to change tabs.
    bool Posting = false;

    /// VerifyRun in its counting form (not for start): counts the entries that
    /// will be posted (post flag "Y" and accepted by the site) into the seven
    /// pre-run counts, sets the sites-to-post counter, the "Total To Post::"
    /// figure and the progress maximum to the total, the processed counter
    /// and the progress position to 0, and emits countersChanged.
    void VerifyRun();

    /// The seven pre-run counts of the last VerifyRun.
    const PostCounts &counts() const { return m_counts; }
    /// SitesToPostdgt: sites left to post; the Sites tab's "Total To Post::" shows the total.
    int sitesToPost() const { return m_sitesToPost; }
    /// SitesProcesseddgt.
    int sitesProcessed() const { return m_sitesProcessed; }
    /// PostStatus, the progress bar.
    int progressMaximum() const { return m_progressMaximum; }
    int progressPosition() const { return m_progressPosition; }

signals:
    void countersChanged();

private:
    SiteList &m_siteList;
    PostCounts m_counts;
    int m_sitesToPost = 0;
    int m_sitesProcessed = 0;
    int m_progressMaximum = 0;
    int m_progressPosition = 0;
};
