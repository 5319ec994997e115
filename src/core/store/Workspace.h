#pragma once

#include "ApplicationProfile.h"
#include "CompanyProfile.h"
#include "ProgramSettings.h"

#include <QObject>
#include <QStringList>

/// The records being worked on: the current company and application (edited
/// in place by the windows, so every consumer reads the values as shown,
/// unsaved edits included), their lists and changed marks, and the program
/// settings. Data only; the stores load and save it, the windows bind to it.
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

    /// The program settings in memory; empty until LoadSettings has read them.
    ProgramSettings settings;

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
