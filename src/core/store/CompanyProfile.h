#pragma once

#include <QString>

#include <array>

/// The publisher of the user's programs: one record per company, its fields
/// named by the keys of the company file.
struct CompanyProfile
{
    QString CONAME;
    QString BHSID;
    QString CONTACT;
    QString CTITLE;
    QString CEMAIL;
    QString CPHONE;
    QString CFAX;
    QString CADDR;
    QString CCITY;
    QString CSTATE;
    QString CZIP;
    QString CCOUNTRY;
    QString CURL;
    QString CCMAIL;

    struct Key
    {
        const char *name;
        QString CompanyProfile::*field;
    };
    /// The fourteen keys in the order the company file holds them.
    static const std::array<Key, 14> &keys();

    bool operator==(const CompanyProfile &) const = default;
};
