#include "ScopedUmask.h"
#include "TempDataRoot.h"
#include "platform/DataFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <cerrno>
#include <random>
#include <set>

#include <sys/stat.h>

namespace {

QStringList entriesOf(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

unsigned modeOf(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? unsigned(info.st_mode & 07777) : 0;
}

} // namespace

// A save killed at any moment leaves the old file or the new one, never a torn
// one, and at most the one temporary file of that target, which the next save
// takes over: killed saves do not pile up files beside the list. Report pages,
// which are not forced to the disk, are replaced as safely, and so is the site
// list saved after each site of a run, whose temporary stays between saves.
class KilledSave : public ::testing::TestWithParam<const char *>
{
};

INSTANTIATE_TEST_SUITE_P(DataFiles, KilledSave, ::testing::Values("", "--report", "--frequent"),
                         [](const auto &info) {
                             const QByteArray mode(info.param);
                             return mode == "--report"     ? "ReportPage"
                                    : mode == "--frequent" ? "SavedAfterEachSite"
                                                           : "DataFile";
                         });

TEST_P(KilledSave, LeavesAWholeFileAndNoGrowingLeftovers)
{
    const QString mode = QString::fromLatin1(GetParam());
    const bool frequent = mode == QStringLiteral("--frequent");
    const ScopedUmask mask(022);
    TempDataRoot root;
    const QString target = root.file(QStringLiteral("Tool_SITES.dat"));
    const QByteArray first(256 * 1024, 'a');
    const QByteArray second(384 * 1024, 'b');
    std::mt19937 random(20261215);
    std::uniform_int_distribution<unsigned long> pause(0, 15000);
    int killedMidSave = 0;
    int killedAfterFirst = 0;
    for (int round = 0; round < 150; ++round) {
        SCOPED_TRACE(round);
        QProcess saver;
        QStringList arguments{target};
        if (!mode.isEmpty())
            arguments << mode;
        saver.start(QStringLiteral(SENDORA_SAVE_LOOP_PATH), arguments);
        ASSERT_TRUE(saver.waitForReadyRead(10000)) << "the saver did not start";
        QThread::usleep(pause(random));
        saver.kill();
        ASSERT_TRUE(saver.waitForFinished(10000));

        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        ASSERT_TRUE(bytes == first || bytes == second) << "torn file of " << bytes.size() << " bytes";
        killedAfterFirst += bytes == first ? 1 : 0;
        const QStringList entries = entriesOf(root.path());
        // With the usual umask, the file and a temporary caught at any point
        // of its save are private.
        EXPECT_EQ(modeOf(target), 0600u);
        if (entries.size() == 2) {
            ++killedMidSave;
            ASSERT_EQ(entries, (QStringList{QStringLiteral(".Tool_SITES.dat.saving"),
                                            QStringLiteral("Tool_SITES.dat")}));
            EXPECT_EQ(modeOf(root.file(entries.first())), 0600u);
        } else {
            ASSERT_EQ(entries, QStringList{QStringLiteral("Tool_SITES.dat")});
        }
    }
    // The kills did land inside saves (or, for the saves that keep their
    // temporary, after either content), or the loop proved nothing.
    if (frequent) {
        EXPECT_GT(killedAfterFirst, 0);
        EXPECT_LT(killedAfterFirst, 150);
    } else {
        EXPECT_GT(killedMidSave, 0);
    }

    // The next save of the target leaves nothing beside it.
    DataFiles::write(target, "done\r\n");
    EXPECT_EQ(entriesOf(root.path()), QStringList{QStringLiteral("Tool_SITES.dat")});
}

// The tree holds logins: a save leaves its file readable by its owner only,
// whatever the umask, whatever the file allowed before and whatever a
// temporary left by a killed save allowed.
TEST(DataFiles, ASaveLeavesTheFilePrivate)
{
    const struct
    {
        const char *name;
        mode_t umask;
        unsigned existing;  // the target's mode before the save; 0: no target
        unsigned temporary; // a leftover ".settings.dat.saving"; 0: none
        void (*save)(const QString &, const QByteArray &);
    } cases[] = {
        {"new file, umask 022", 022, 0, 0, &DataFiles::write},
        {"new file, umask 0", 0, 0, 0, &DataFiles::write},
        {"new file, umask taking the owner's rights", 0277, 0, 0, &DataFiles::write},
        {"existing 0644 file", 022, 0644, 0, &DataFiles::write},
        {"existing 0666 profile", 0, 0666, 0, &DataFiles::writeProfile},
        {"existing 0644 report page", 022, 0644, 0, &DataFiles::writeReport},
        {"leftover temporary 0666", 0, 0644, 0666, &DataFiles::write},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TempDataRoot root;
        const QString target = root.file(QStringLiteral("settings.dat"));
        const QString temporary = root.file(QStringLiteral(".settings.dat.saving"));
        if (c.existing) {
            root.writeBytes(QStringLiteral("settings.dat"), "old");
            ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), c.existing), 0);
        }
        if (c.temporary) {
            root.writeBytes(QStringLiteral(".settings.dat.saving"), "stale");
            ASSERT_EQ(::chmod(QFile::encodeName(temporary).constData(), c.temporary), 0);
        }
        {
            const ScopedUmask mask(c.umask);
            c.save(target, "new");
        }
        EXPECT_EQ(modeOf(target), 0600u);
        EXPECT_EQ(root.readBytes(QStringLiteral("settings.dat")), QByteArray("new"));
        EXPECT_FALSE(QFileInfo::exists(temporary));
    }
}

TEST(DataFiles, FoldersAreMadePrivateWhateverTheUmask)
{
    TempDataRoot root;
    ASSERT_EQ(::chmod(QFile::encodeName(root.path()).constData(), 0755), 0);
    {
        const ScopedUmask mask(0277);
        EXPECT_EQ(DataFiles::makeFolder(root.file(QStringLiteral("reports/Tool/2026-01-02"))), 0);
    }
    EXPECT_EQ(root.permissions(),
              (QMap<QString, unsigned>{{QStringLiteral("reports/"), 0700u},
                                       {QStringLiteral("reports/Tool/"), 0700u},
                                       {QStringLiteral("reports/Tool/2026-01-02/"), 0700u}}));
    // A folder that exists is left as it is.
    EXPECT_EQ(DataFiles::makeFolder(root.path()), 0);
    EXPECT_EQ(modeOf(root.path()), 0755u);
    root.writeBytes(QStringLiteral("plain"), "x");
    EXPECT_EQ(DataFiles::makeFolder(root.file(QStringLiteral("plain/sub"))), ENOTDIR);
}

TEST(DataFiles, ANameAtTheFileSystemsLimitSavesToo)
{
    TempDataRoot root;
    const QString name = QString(245, u'x') + QStringLiteral("_SITES.dat");
    DataFiles::write(root.file(name), "a");
    DataFiles::write(root.file(name), "b");
    EXPECT_EQ(root.readBytes(name), QByteArray("b"));
    EXPECT_EQ(entriesOf(root.path()), QStringList{name});
}

// The site list saved after each site trades places with its temporary: the
// saves of a run make and delete no file (making one is the dearest step on a
// busy disk), and the closing save takes the temporary back.
TEST(DataFiles, SavesAfterEachSiteMakeNoFile)
{
    TempDataRoot root;
    const QString target = root.file(QStringLiteral("Tool_SITES.dat"));
    const QString temporary = root.file(QStringLiteral(".Tool_SITES.dat.saving"));
    const auto inode = [](const QString &path) {
        struct stat info;
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : ino_t(0);
    };
    // The next saves write over these bytes where they lie: a shorter list
    // leaves no tail of a longer one.
    DataFiles::writeFrequent(target, "a much longer first list\r\n");
    DataFiles::writeFrequent(target, "second\r\n");
    const ino_t listFile = inode(target);
    const ino_t spare = inode(temporary);
    ASSERT_NE(spare, ino_t(0));
    for (const QByteArray &bytes : {QByteArray("third\r\n"), QByteArray("fourth\r\n")}) {
        DataFiles::writeFrequent(target, bytes);
        EXPECT_EQ(DataFiles::read(target).value_or(QByteArray()), bytes);
        EXPECT_EQ((std::set<ino_t>{inode(target), inode(temporary)}), (std::set<ino_t>{listFile, spare}));
        EXPECT_EQ(modeOf(temporary), 0600u);
    }
    DataFiles::write(target, "last\r\n");
    EXPECT_EQ(entriesOf(root.path()), QStringList{QStringLiteral("Tool_SITES.dat")});
    EXPECT_EQ(DataFiles::read(target).value_or(QByteArray()), QByteArray("last\r\n"));
}

// A list saved again unchanged stays the file it is, and the spare of the
// saves made after each site goes as after a whole save; anything else about
// the file (other bytes, other rights, none at all) is saved as write() saves.
TEST(DataFiles, ASaveOfTheSameBytesLeavesTheFileWhereItLies)
{
    const auto inode = [](const QString &path) {
        struct stat info;
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : ino_t(0);
    };
    const struct
    {
        const char *name;
        const char *before; // nullptr: no file
        unsigned mode;
        bool kept;
    } cases[] = {
        {"the same bytes", "list\r\n", 0600, true},
        {"other bytes", "old list\r\n", 0600, false},
        {"the bytes with more after them", "list\r\nmore\r\n", 0600, false},
        {"the same bytes readable by others", "list\r\n", 0644, false},
        {"no file", nullptr, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TempDataRoot root;
        const QString target = root.file(QStringLiteral("Tool_SITES.dat"));
        if (c.before) {
            DataFiles::writeFrequent(target, "earlier\r\n");
            DataFiles::writeFrequent(target, c.before);
            ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), c.mode), 0);
        }
        const ino_t was = inode(target);
        DataFiles::writeUnlessSame(target, "list\r\n");
        EXPECT_EQ(DataFiles::read(target).value_or(QByteArray()), QByteArray("list\r\n"));
        EXPECT_EQ(modeOf(target), 0600u);
        EXPECT_EQ(inode(target) == was, c.kept);
        EXPECT_EQ(entriesOf(root.path()), QStringList{QStringLiteral("Tool_SITES.dat")});
    }
}

// A save prepared ahead goes to the disk beside the file and is put in place
// only when committed; an ordinary save meanwhile meets none of it, and
// dropping the preparation leaves the file alone.
TEST(DataFiles, APreparedSaveIsPutInPlaceOnlyWhenCommitted)
{
    TempDataRoot root;
    const QString target = root.file(QStringLiteral("Tool_SITES.dat"));
    const QString prepared = root.file(QStringLiteral(".Tool_SITES.dat.prepared"));
    DataFiles::write(target, "saved\r\n");

    DataFiles::prepareFrequent(target, "a much longer prepared list\r\n");
    EXPECT_EQ(DataFiles::read(target).value_or(QByteArray()), QByteArray("saved\r\n"));
    EXPECT_EQ(modeOf(prepared), 0600u);
    // A save of the list in between: the prepared bytes stay as they were.
    DataFiles::write(target, "written between\r\n");
    EXPECT_EQ(DataFiles::read(prepared).value_or(QByteArray()),
              QByteArray("a much longer prepared list\r\n"));

    DataFiles::commitFrequent(target);
    EXPECT_EQ(DataFiles::read(target).value_or(QByteArray()), QByteArray("a much longer prepared list\r\n"));
    // The next preparation writes over the bytes left beside and cuts their tail.
    DataFiles::prepareFrequent(target, "short\r\n");
    DataFiles::commitFrequent(target);
    EXPECT_EQ(DataFiles::read(target).value_or(QByteArray()), QByteArray("short\r\n"));

    DataFiles::prepareFrequent(target, "never committed\r\n");
    DataFiles::dropPrepared(target);
    EXPECT_EQ(DataFiles::read(target).value_or(QByteArray()), QByteArray("short\r\n"));
    EXPECT_EQ(entriesOf(root.path()), QStringList{QStringLiteral("Tool_SITES.dat")});
}
