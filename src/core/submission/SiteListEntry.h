#pragma once

#include <QString>
#include <QStringList>

#include <array>

/// One row of an application's site list. Every field is text; the fields are
/// named by the column captions of the list ("Last Post" is `LastPost`).
///
/// Type, H, F, Z and E come from the engine's settings file at every build and
/// are never saved; the other six fields are what the site list file keeps.
struct SiteListEntry
{
    /// The site name, as in the all-sites list.
    QString Site;
    /// "Free" or "All", a blank, then "32", "16" or "16-32".
    QString Type;
    /// "New" or "Update".
    QString Submit;
    /// "N/A", "NOT SET!" or the shown text of the chosen category line.
    QString Category1;
    QString Category2;
    /// "Y" or "N": the engine posts a form, uploads by FTP, zips the upload, sends an e-mail.
    QString H;
    QString F;
    QString Z;
    QString E;
    /// "Unknown" or a date in the system's short date format.
    QString LastPost;
    /// The post flag: "Y" to post, "N" not to.
    QString P;

    bool operator==(const SiteListEntry &) const = default;

    // The fixed texts of the fields.
    static QString newText() { return QStringLiteral("New"); }
    static QString updateText() { return QStringLiteral("Update"); }
    static QString notApplicable() { return QStringLiteral("N/A"); }
    static QString notSet() { return QStringLiteral("NOT SET!"); }
    static QString unknownDate() { return QStringLiteral("Unknown"); }
    static QString yes() { return QStringLiteral("Y"); }
    static QString no() { return QStringLiteral("N"); }

    /// The Type text for an engine's SITE_TYPE and SITE_SYSTEM: 1 gives "Free",
    /// any other type "All"; system 1 gives "32", 2 "16", any other "16-32".
    static QString typeText(int siteType, int siteSystem);

    /// A column of the list: caption, width in pixels, centred or not, and the field.
    struct Column
    {
        const char *caption;
        int width;
        bool centred;
        QString SiteListEntry::*field;
    };
    static const std::array<Column, 11> &columns();

    /// The six fields of a line of the site list file, in file order.
    QStringList savedFields() const;
};
