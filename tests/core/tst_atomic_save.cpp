#include "TempDataRoot.h"
#include "platform/DataFiles.h"

#include <QDir>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <random>

#include <sys/stat.h>

namespace {

QStringList entriesOf(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

} // namespace

// A save killed at any moment leaves the old file or the new one, never a torn
// one, and at most the one temporary file of that target, which the next save
// takes over: killed saves do not pile up files beside the list. Report pages,
// which are not forced to the disk, are replaced as safely.
class KilledSave : public ::testing::TestWithParam<bool>
{
};

INSTANTIATE_TEST_SUITE_P(DataFiles, KilledSave, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "ReportPage" : "DataFile"; });

TEST_P(KilledSave, LeavesAWholeFileAndNoGrowingLeftovers)
{
    const bool report = GetParam();
    TempDataRoot root;
    const QString target = root.file(QStringLiteral("Tool_SITES.dat"));
    const QByteArray first(256 * 1024, 'a');
    const QByteArray second(384 * 1024, 'b');
    std::mt19937 random(20261215);
    std::uniform_int_distribution<unsigned long> pause(0, 15000);
    int killedMidSave = 0;
    for (int round = 0; round < 150; ++round) {
        SCOPED_TRACE(round);
        QProcess saver;
        saver.start(QStringLiteral(SENDORA_SAVE_LOOP_PATH),
                    report ? QStringList{target, QStringLiteral("--report")} : QStringList{target});
        ASSERT_TRUE(saver.waitForReadyRead(10000)) << "the saver did not start";
        QThread::usleep(pause(random));
        saver.kill();
        ASSERT_TRUE(saver.waitForFinished(10000));

        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        ASSERT_TRUE(bytes == first || bytes == second) << "torn file of " << bytes.size() << " bytes";
        const QStringList entries = entriesOf(root.path());
        if (entries.size() == 2) {
            ++killedMidSave;
            ASSERT_EQ(entries, (QStringList{QStringLiteral(".Tool_SITES.dat.saving"),
                                            QStringLiteral("Tool_SITES.dat")}));
        } else {
            ASSERT_EQ(entries, QStringList{QStringLiteral("Tool_SITES.dat")});
        }
    }
    // The kills did land inside saves, or the loop proved nothing.
    EXPECT_GT(killedMidSave, 0);

    // The next save of the target leaves nothing beside it.
    DataFiles::write(target, "done\r\n");
    EXPECT_EQ(entriesOf(root.path()), QStringList{QStringLiteral("Tool_SITES.dat")});
}

TEST(DataFiles, SaveKeepsTheFilesPermissions)
{
    TempDataRoot root;
    const QString target = root.file(QStringLiteral("settings.dat"));
    DataFiles::write(target, "a");
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    DataFiles::write(target, "b");
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("b"));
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
