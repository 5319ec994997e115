#pragma once

#include "ApplicationProfile.h"
#include "CompanyProfile.h"
#include "ProgramSettings.h"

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

    /// The program settings in memory; empty until LoadSettings has read them.
    ProgramSettings settings;

signals:
    /// The current company was replaced as a whole (loaded, cleared, selected).
    void companyReloaded();
    /// The current application was replaced as a whole.
    void applicationReloaded();
    void companyListChanged();
    void applicationListChanged();
};
