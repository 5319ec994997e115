// Merging a saved site list file into a freshly built list. The input is
// Windows-1252 text: lines up to the first empty line are the built entries
// (fields divided by 0xB1 in the order of the list's columns: Site, Type,
// Submit, Category1, Category2, H, F, Z, E, Last Post, P); the lines after it
// are the saved file's lines.
//
// Checked: the list keeps its rows and every field the file does not keep;
// a row takes Submit, Last Post and P of the last line naming its site and a
// category unless either side is "N/A"; and a list saved and merged again
// stays as it is.

#include "FuzzSupport.h"
#include "platform/TextFiles.h"
#include "submission/SiteList.h"
#include "submission/SiteListEntry.h"

#include <QHash>

namespace {

SiteListEntry entryOf(const QString &line)
{
    const QStringList fields = TextFiles::splitFields(line);
    SiteListEntry entry;
    const auto &columns = SiteListEntry::columns();
    for (std::size_t i = 0; i < columns.size(); ++i)
        entry.*columns[i].field = fields.value(qsizetype(i));
    return entry;
}

// The row after the merge: the last line naming the site sets Submit, Last
// Post and P, and each category where neither it nor the row's is "N/A".
SiteListEntry merged(SiteListEntry entry, const QStringList &lines)
{
    const QString na = SiteListEntry::notApplicable();
    for (const QString &line : lines) {
        const QStringList fields = TextFiles::splitFields(line);
        if (fields.value(0) != entry.Site)
            continue;
        entry.Submit = fields.value(1);
        if (entry.Category1 != na && fields.value(2) != na)
            entry.Category1 = fields.value(2);
        if (entry.Category2 != na && fields.value(3) != na)
            entry.Category2 = fields.value(3);
        entry.LastPost = fields.value(4);
        entry.P = fields.value(5);
    }
    return entry;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList lines = AnsiText::splitLines(Fuzz::text(data, size));
    const qsizetype blank = lines.indexOf(QString());
    QList<SiteListEntry> built;
    for (const QString &line : lines.first(blank < 0 ? lines.size() : blank))
        built.append(entryOf(line));
    const QStringList saved = blank < 0 ? QStringList() : lines.sliced(blank + 1);

    QList<SiteListEntry> entries = built;
    SiteList::mergeSavedLines(entries, saved);
    Fuzz::require(entries.size() == built.size(), "the merge keeps the rows");
    for (qsizetype row = 0; row < built.size(); ++row) {
        const SiteListEntry expected = merged(built.at(row), saved);
        Fuzz::require(entries.at(row) == expected, "a row takes the fields of the last line naming its site",
                      TextFiles::joinFields(entries.at(row).savedFields()),
                      TextFiles::joinFields(expected.savedFields()));
    }

    // Saving the merged list and merging the file again changes nothing for a
    // site that stands once in the list. (No field holds the separator here:
    // every field comes from a divided line.)
    QHash<QString, int> rowsOfSite;
    QStringList file;
    for (const SiteListEntry &entry : std::as_const(entries)) {
        ++rowsOfSite[entry.Site];
        file.append(TextFiles::joinFields(entry.savedFields()));
    }
    QList<SiteListEntry> reloaded = entries;
    SiteList::mergeSavedLines(reloaded, file);
    for (qsizetype row = 0; row < entries.size(); ++row) {
        if (rowsOfSite.value(entries.at(row).Site) != 1)
            continue;
        Fuzz::require(reloaded.at(row) == entries.at(row), "a saved list merges back unchanged",
                      TextFiles::joinFields(reloaded.at(row).savedFields()), file.at(row));
    }
    return 0;
}
