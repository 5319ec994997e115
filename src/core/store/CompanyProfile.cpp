/*
 * Builds, on first call, the table that pairs each company-file key name with the CompanyProfile
 * member it fills, in file order; CompanyStore walks it to read and write a profile key by key.
 */
#include "CompanyProfile.h"

const std::array<CompanyProfile::Key, 14> &CompanyProfile::keys()
{
    static const std::array<Key, 14> table = {{
        {"CONAME", &CompanyProfile::CONAME},
        {"BHSID", &CompanyProfile::BHSID},
        {"CONTACT", &CompanyProfile::CONTACT},
        {"CTITLE", &CompanyProfile::CTITLE},
        {"CEMAIL", &CompanyProfile::CEMAIL},
        {"CPHONE", &CompanyProfile::CPHONE},
        {"CFAX", &CompanyProfile::CFAX},
        {"CADDR", &CompanyProfile::CADDR},
        {"CCITY", &CompanyProfile::CCITY},
        {"CSTATE", &CompanyProfile::CSTATE},
        {"CZIP", &CompanyProfile::CZIP},
        {"CCOUNTRY", &CompanyProfile::CCOUNTRY},
        {"CURL", &CompanyProfile::CURL},
        {"CCMAIL", &CompanyProfile::CCMAIL},
    }};
    // The table is a function-local static, so the returned reference stays valid for the rest of
    // the program.
    return table;
}
