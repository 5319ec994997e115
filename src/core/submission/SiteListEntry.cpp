/*
 * Builds the fixed parts of a site list row: the Type text from an engine's type and system
 * numbers, the column table the list is drawn from, and the six fields a saved line holds.
 */
#include "SiteListEntry.h"

QString SiteListEntry::typeText(int siteType, int siteSystem)
{
    const QString kind = siteType == 1 ? QStringLiteral("Free") : QStringLiteral("All");
    QString system;
    // For example, typeText(1, 2) gives "Free 16" and typeText(0, 5) gives "All 16-32".
    switch (siteSystem) {
    case 1:
        system = QStringLiteral("32");
        break;
    case 2:
        system = QStringLiteral("16");
        break;
    default:
        system = QStringLiteral("16-32");
        break;
    }
    return kind + QLatin1Char(' ') + system;
}

const std::array<SiteListEntry::Column, 11> &SiteListEntry::columns()
{
    // Built once on the first call and shared by every caller afterwards; each column's member
    // pointer lets the list read an entry's field by column index.
    static const std::array<Column, 11> table = {{
        {"Site", 120, false, &SiteListEntry::Site},
        {"Type", 70, false, &SiteListEntry::Type},
        {"Submit", 48, false, &SiteListEntry::Submit},
        {"Category1", 70, false, &SiteListEntry::Category1},
        {"Category2", 70, true, &SiteListEntry::Category2},
        {"H", 20, true, &SiteListEntry::H},
        {"F", 20, true, &SiteListEntry::F},
        {"Z", 20, true, &SiteListEntry::Z},
        {"E", 20, true, &SiteListEntry::E},
        {"Last Post", 80, false, &SiteListEntry::LastPost},
        {"P", 19, true, &SiteListEntry::P},
    }};
    return table;
}

QStringList SiteListEntry::savedFields() const
{
    return {Site, Submit, Category1, Category2, LastPost, P};
}
