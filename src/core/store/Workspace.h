#pragma once

#include "ApplicationProfile.h"
#include "CompanyProfile.h"
#include "ProgramSettings.h"
#include "reports/RunMonitor.h"
#include "submission/MailSetup.h"
#include "submission/SiteList.h"
#include "submission/SubmissionRun.h"

#include <QObject>
#include <QStringList>

/// What the main window owns: the current company and application (edited in
/// place by the windows, so every consumer reads the values as shown, unsaved
/// edits included), their lists and changed marks. The windows bind to this
/// object; the core operations work on it.
class Workspace : public QObject
{
    Q_OBJECT

public:
    explicit Workspace(QObject *parent = nullptr);

    /// Company names, kept in alphabetical order without regard to letter case.
    QStringList companyList;
    /// The current company; `company.CONAME` is the name shown in the selector.
    CompanyProfile company;
    bool companyChanged = false;
    /// While a new company is being added, a change of the selector loads nothing.
    bool addingCompany = false;

    /// Application names in file order.
    QStringList applicationList;
    /// The current application; `application.name` is the name shown in the selector.
    ApplicationProfile application;
    bool applicationChanged = false;

    /// The current application's site list with its changed mark and building
    /// state; its compatibility rules read `application` as shown.
    SiteList siteList{application};
    /// The run state and the counters of the Submit page; the counters follow
    /// the site list's post flags.
    SubmissionRun run{siteList};
    /// The run log, the FTP transcript, the last HTTP response and the HTTP
    /// status lines of the Submit page.
    RunMonitor runMonitor;

    /// The program settings in memory; empty until LoadSettings has read them.
    ProgramSettings settings;
    /// The mail setup the run fills from the settings and the setup dialog edits.
    MailSetup mailSetup;

signals:
    /// The current company was replaced as a whole (loaded, cleared, selected).
    void companyReloaded();
    /// The current application was replaced as a whole.
    void applicationReloaded();
    void companyListChanged();
    void applicationListChanged();

    /// An application was loaded: its site list is to be built now (the
    /// company is already selected, the fields hold the loaded profile).
    void siteListBuildRequested();
    /// The application was saved: its site list is to be built when it has no row.
    void siteListBuildIfEmptyRequested();
};
