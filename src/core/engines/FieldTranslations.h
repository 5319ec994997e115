#pragma once

#include <QString>

#include <array>

/// How the current site wants the fixed choice texts of an application
/// profile written: one text per "MUF_" key of the engine's settings file.
struct FieldTranslations
{
    QString MUF_Windows31 = QStringLiteral("Windows 3.1");
    QString MUF_Windows95 = QStringLiteral("Windows 95");
    QString MUF_WindowsNT = QStringLiteral("Windows NT");
    QString MUF_Windows95NT = QStringLiteral("Windows 95 and NT");
    QString MUF_Author = QStringLiteral("Author");
    QString MUF_Distributor = QStringLiteral("Distributor");
    QString MUF_Dealer = QStringLiteral("Dealer");
    QString MUF_User = QStringLiteral("User");
    QString MUF_FeatureLimitDemo = QStringLiteral("Feature Limit Demo");
    QString MUF_TimeLimitDemo = QStringLiteral("Time Limit Demo");
    QString MUF_PublicDomain = QStringLiteral("Public Domain");
    QString MUF_Freeware = QStringLiteral("Freeware");
    QString MUF_Shareware = QStringLiteral("Shareware");
    QString MUF_Beta = QStringLiteral("Beta");
    QString MUF_NoInstallFeature = QStringLiteral("No Install Feature");
    QString MUF_InstallFeatureOnly = QStringLiteral("Install Feature Only");
    QString MUF_UnInstallFeatureOnly = QStringLiteral("Uninstall Feature Only");
    QString MUF_InstallUninstall = QStringLiteral("Install/Uninstall");

    struct Key
    {
        const char *name;
        QString FieldTranslations::*field;
        const char *defaultText; // also the choice text it translates
    };
    /// The eighteen keys in the order the settings file holds them.
    static const std::array<Key, 18> &keys();

    bool operator==(const FieldTranslations &) const = default;
};
