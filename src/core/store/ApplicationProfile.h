#pragma once

#include <QString>

#include <array>

/// One program of the user, its fields named by the keys of the application
/// file. `name` comes from the application list; `CONAME` links the company.
/// The long description and the notes live in side files; the special
/// requirements are not stored at all.
struct ApplicationProfile
{
    QString name;
    QString CONAME;

    QString FILENAME;
    QString CHAR8; // key "8CHAR"
    QString VERSION;
    QString DAY;
    QString MONTH;
    QString YEAR;
    QString PLATFORM;
    QString DSTATUS;
    QString SIZE32;
    QString INSTSIZE32;
    QString SIZE16;
    QString INSTSIZE16;
    QString PRICE;
    QString STATUS;
    QString EVAL;
    QString XDATE;
    QString XDAYS;
    QString installer;
    QString APPURL;
    QString DL1_32;
    QString DL2_32;
    QString DL3_32;
    QString DL4_32;
    QString DL1_16;
    QString DL2_16;
    QString DL3_16;
    QString DL4_16;
    QString SHOT;
    QString GIF;
    QString ICO;
    QString PATH;
    QString ICOPATH;
    QString GIFPATH;
    QString SCREENPATH;
    QString OTHERPATH;
    QString SHORTDESC;

    /// Lines separated by CR LF, as in the side files.
    QString longDescription;
    QString notesToReviewer;
    /// Kept across loads; "None" when the program starts.
    QString specialRequirements = QStringLiteral("None");

    struct Key
    {
        const char *name;
        QString ApplicationProfile::*field;
    };
    /// The keys of the "APPINFO" section that are read back, in file order
    /// (without `NAME`, which is written from `name` and never read).
    static const std::array<Key, 36> &appInfoKeys();

    bool operator==(const ApplicationProfile &) const = default;
};
