/*
 * Defines the fixed table of the eighteen choice texts a site may reword, giving for each one its
 * settings-file key, the member that holds the site's wording, and the default text, which is also
 * the choice text it replaces.
 */
#include "FieldTranslations.h"

const std::array<FieldTranslations::Key, 18> &FieldTranslations::keys()
{
    using F = FieldTranslations;
    // Row order matters: ScriptVariables picks translation groups by index into this table
    // (platforms 0 to 3, submitters 4 to 7, statuses 8 to 13, install choices 14 to 17). Moving a
    // row changes which choices get translated.
    static const std::array<Key, 18> table = {{
        {"MUF_Windows31", &F::MUF_Windows31, "Windows 3.1"},
        {"MUF_Windows95", &F::MUF_Windows95, "Windows 95"},
        {"MUF_WindowsNT", &F::MUF_WindowsNT, "Windows NT"},
        {"MUF_Windows95NT", &F::MUF_Windows95NT, "Windows 95 and NT"},
        {"MUF_Author", &F::MUF_Author, "Author"},
        {"MUF_Distributor", &F::MUF_Distributor, "Distributor"},
        {"MUF_Dealer", &F::MUF_Dealer, "Dealer"},
        {"MUF_User", &F::MUF_User, "User"},
        {"MUF_FeatureLimitDemo", &F::MUF_FeatureLimitDemo, "Feature Limit Demo"},
        {"MUF_TimeLimitDemo", &F::MUF_TimeLimitDemo, "Time Limit Demo"},
        {"MUF_PublicDomain", &F::MUF_PublicDomain, "Public Domain"},
        {"MUF_Freeware", &F::MUF_Freeware, "Freeware"},
        {"MUF_Shareware", &F::MUF_Shareware, "Shareware"},
        {"MUF_Beta", &F::MUF_Beta, "Beta"},
        {"MUF_NoInstallFeature", &F::MUF_NoInstallFeature, "No Install Feature"},
        {"MUF_InstallFeatureOnly", &F::MUF_InstallFeatureOnly, "Install Feature Only"},
        {"MUF_UnInstallFeatureOnly", &F::MUF_UnInstallFeatureOnly, "Uninstall Feature Only"},
        {"MUF_InstallUninstall", &F::MUF_InstallUninstall, "Install/Uninstall"},
    }};
    return table;
}
