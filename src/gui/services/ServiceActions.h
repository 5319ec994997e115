#pragma once

#include <QObject>

class AppContext;
class MainWindow;
class Workspace;
struct ServiceAddresses;

/// The Delmora services the main window offers: the data file update, the
/// BHS account lookup, the Simtel upload password and the engine
/// contribution. The window keeps the frame and its menus; these handlers
/// ask their questions over it and reach the services with the addresses
/// of the build and the user's settings.
class ServiceActions : public QObject
{
    Q_OBJECT

public:
    explicit ServiceActions(MainWindow &window);

    /// "BHS ID#" on the company page: the BHS account lookup, or the ID the
    /// company has already.
    void BHSIDBtnClick();
    /// The first step of every run: the Simtel password to both engines, and
    /// the request dialog when a Simtel row posts without one.
    void SimtelRunStart();
    /// "Contribute!" in the Site Builder: saves the engine when it has unsaved
    /// changes, then the contribution dialog; "Contribute!" hides after a sent mail.
    void ContributeBtnClick();
    /// File > "&Update Data Files": the data file update; after it the
    /// engines are reloaded in place, or, should a run be in progress, the
    /// program closes for the restart.
    void Mnu_UpdateDataFilesClick();

private:
    /// The service addresses of the build with the user's overrides (an
    /// unreadable settings file is reported and the built ones are used).
    ServiceAddresses serviceAddresses() const;

    MainWindow &m_window;
    Workspace &m_workspace;
    AppContext &m_global;
};
