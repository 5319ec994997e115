#pragma once

#include "health/HealthPlan.h"
#include "health/HealthProbes.h"

#include <QDialog>
#include <QHash>
#include <QPair>
#include <QStringList>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class SiteHealthCheck;
class SiteHealthRecord;
class AppContext;

/// The "Site Health" window: runs the health check of some sites of the
/// current application's list and shows one row per site and probe with a
/// coloured state, the detail on hover, the progress, Stop, and "Do Not Post
/// Failing Sites", which clears the post flag of every failed site as the
/// user would by hand. The check itself lives in the core; the results also
/// go to the Sites tab's record, which the site list's tooltips show.
class SiteHealthDialog : public QDialog
{
    Q_OBJECT

public:
    SiteHealthDialog(AppContext &global, SiteHealthRecord &record, const QStringList &sites,
                    const ProbeSettings &settings, QWidget *parent = nullptr);
    ~SiteHealthDialog() override;

    /// Starts the check (the window calls it when first shown).
    void start();
    bool running() const;

    QTableWidget *HealthGrid() const { return m_grid; }

    void StopBtnClick();
    /// Clears the post flag of every failed site still marked to post, then
    /// asks whether to save the site list.
    void NoPostFailingBtnClick();

    /// The texts of the states in the table.
    static QString stateText(HealthState state);

signals:
    void checkFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void showResult(const HealthResult &result);
    void checkDone(bool stopped);
    QStringList failingPostedSites() const;

    AppContext &m_global;
    SiteHealthRecord &m_record;
    QStringList m_sites;
    QList<HealthJob> m_jobs;
    std::unique_ptr<SiteHealthCheck> m_check;
    QHash<QPair<QString, int>, int> m_rows; // (site, probe) -> table row
    bool m_started = false;

    QLabel *m_status = nullptr;
    QProgressBar *m_progress = nullptr;
    QTableWidget *m_grid = nullptr;
    QPushButton *m_stopBtn = nullptr;
    QPushButton *m_noPostBtn = nullptr;
};
