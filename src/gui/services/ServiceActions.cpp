/*
 * Runs the main window's service commands: the run-start password request, contributing the Site
 * Builder's engine, updating the data files and finding the company's BHS ID. Each handler reads
 * the service addresses, then builds a worker (ServiceMail, DataFileUpdate or BhsLookup) before
 * the modal dialog that holds it by reference. It runs the dialog and acts on the result. The mail
 * senders pass their Done callbacks through whenSent, which hears only the next mail's end.
 */
#include "ServiceActions.h"

#include "BhsDialog.h"
#include "ContributeDialog.h"
#include "DataUpdateDialog.h"
#include "SimtelPasswordDialog.h"
#include "engines/SiteBuilderTab.h"
#include "shell/Dialogs.h"
#include "shell/MainWindow.h"
#include "store/SettingsDialog.h"

#include "engines/EngineLibrary.h"
#include "services/BhsAccounts.h"
#include "services/DataFileUpdate.h"
#include "services/EngineContribution.h"
#include "services/ServiceAddresses.h"
#include "services/ServiceMail.h"
#include "services/SimtelPassword.h"
#include "shell/AppContext.h"
#include "store/DataTree.h"
#include "store/SettingsStore.h"
#include "store/Workspace.h"
#include "submission/EngineEdits.h"
#include "submission/FormPoster.h"
#include "submission/SubmissionSession.h"

#include <QPushButton>

#include <memory>

namespace {

/// `done` hears the end of the mailer's next mail (and no later one).
void whenSent(ServiceMail &mailer, std::function<void(const QString &)> done)
{
    // The connection sits in a shared pointer that the lambda copies, so the lambda can disconnect
    // itself on the first finished. With the mailer as context object, the connection also ends
    // with the mailer.
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = QObject::connect(&mailer, &ServiceMail::finished, &mailer,
                             [once, done = std::move(done)](const QString &error) {
                                 QObject::disconnect(*once);
                                 done(error);
                             });
}

} // namespace

// Parented to the window, so Qt deletes it with the window.
ServiceActions::ServiceActions(MainWindow &window)
    : QObject(&window), m_window(window), m_workspace(window.workspace()), m_global(window.global())
{
}

ServiceAddresses ServiceActions::serviceAddresses() const
{
    // The defaults are assigned first, so they stand whenever the read does not replace them.
    ServiceAddresses addresses = ServiceAddresses::defaults();
    Dialogs::Guarded([&] { addresses = ServiceAddresses::read(m_global.tree().settingsFile()); });
    return addresses;
}

void ServiceActions::SimtelRunStart()
{
    if (!m_window.simtelPassword().RunStarting())
        return;
    const ServiceAddresses addresses = serviceAddresses();
    // Declared before the dialog, so it outlives the form, and the lambda's reference to it stays
    // valid while the form runs.
    ServiceMail mailer;
    SimtelPasswordDialog form(
        m_window.simtelPassword(), m_workspace.settings, m_global.tree().settingsFile(),
        addresses.SIMTELMAILBOX,
        [this, &mailer](const SimtelPassword::RequestMail &mail, const QString &smtpServer,
                        SimtelPasswordDialog::Done done) {
            // Listening starts before the send, so an end reported during SendSimtelRequest is not
            // missed.
            whenSent(mailer, std::move(done));
            mailer.SendSimtelRequest(mail, smtpServer, m_workspace.settings, m_window.settingsStore());
        },
        &m_window);
    Dialogs::ExecDialog(form);
}

void ServiceActions::ContributeBtnClick()
{
    EngineLibrary *builder = m_global.engineLibrary();
    if (!builder || builder->engine().Name.isEmpty())
        return;
    // An unsaved site is saved first; if saving fails, nothing is sent.
    if (!builder->EngineSaved() &&
        !Dialogs::GuardedWithWaitCursor([this] { m_global.engineEdits().saveSite(); }))
        return;
    const ServiceAddresses addresses = serviceAddresses();
    const EngineContribution contribution(m_global.tree());
    bool sent = false;
    {
        ServiceMail mailer;
        ContributeDialog form(
            contribution, builder->engine().Name, m_workspace.company, addresses.MAKERMAILBOX,
            m_window.simtelPassword().password(),
            [addresses, &mailer](const EngineContribution::Mail &mail, ContributeDialog::Done done) {
                whenSent(mailer, std::move(done));
                mailer.SendContribution(mail, addresses);
            },
            &m_window);
        Dialogs::ExecDialog(form);
        sent = form.sent();
    }
    // Only an accepted send hides the tab's Contribute button.
    if (sent)
        m_window.siteBuilderTab()->ContributeBtn()->hide();
}

void ServiceActions::Mnu_UpdateDataFilesClick()
{
    DataFileUpdate update(m_global.tree());
    const ServiceAddresses addresses = serviceAddresses();
    update.setAddress(addresses.UPDATEURL);
    update.setUpdateKeys(addresses.UPDATEKEY);
    update.httpClient().setTimeOut(m_workspace.settings.HTTPTimeOut);
    update.setMaxBytes(m_workspace.settings.UPDATEMAXBYTES);
    // A port problem is reported but does not stop the update.
    QString portProblem;
    const PasswordNotice notice =
        update.useProxyOf(m_workspace.settings, m_window.settingsStore(), &portProblem);
    if (!portProblem.isEmpty())
        Dialogs::ShowMessageBox(Dialogs::MessageKind::Error, portProblem);
    if (notice)
        SettingsDialog::ReportPassword(notice);
    bool done = false;
    {
        DataUpdateDialog form(update, &m_window);
        form.exec();
        done = form.updateDone();
    }
    if (!done)
        return;
    // With a posting run in progress, the window is closed for restart instead of reloading the
    // engines; otherwise they are reloaded in place.
    if (m_global.session().run.posting()) {
        // A run reads the engines as it goes: they are not changed under it.
        Dialogs::ShowMessageBox(Dialogs::MessageKind::Information,
                                QStringLiteral("You must now restart Sendora!"));
        m_window.setCloseForRestart(true);
        m_window.close();
        return;
    }
    m_window.ReloadEngines();
    Dialogs::ShowMessageBox(Dialogs::MessageKind::Information,
                            QStringLiteral("The new site engines are loaded: there is no need to restart "
                                           "Sendora."));
}

void ServiceActions::BHSIDBtnClick()
{
    const CompanyProfile &company = m_workspace.company;
    // A company name is required before any lookup.
    if (company.CONAME.isEmpty()) {
        Dialogs::ShowMessageBox(Dialogs::MessageKind::Error,
                                QStringLiteral("You first need to define a company name!"));
        return;
    }
    // An ID already stored is just shown, and no exchange is made.
    if (!company.BHSID.isEmpty()) {
        Dialogs::ShowMessageBox(Dialogs::MessageKind::Information,
                                QStringLiteral("Your BHS ID# is: ") + company.BHSID);
        return;
    }
    const ServiceAddresses addresses = serviceAddresses();
    // The lookup outlives the form, which holds it by reference along with the workspace.
    BhsLookup lookup(addresses.BHSURL);
    if (const PasswordNotice notice =
            FormPoster::ConfigureClient(lookup.httpClient(), m_workspace.settings, m_window.settingsStore()))
        SettingsDialog::ReportPassword(notice);
    BhsDialog form(m_workspace, lookup, &m_window);
    form.exec();
}
