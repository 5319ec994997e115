/*
 * Checks the zip writer end to end. Each test writes its input files into a temporary data tree,
 * starts a create or a copy on the fixture's writer, and waits for the writer's finished signal,
 * whose value says whether the archive was made. The members of the result are compared, through
 * the listing helpers, with the deflated form expected of each file. The output folder is then
 * listed to show that nothing was left beside the archive. One application object serves the whole
 * suite, because the waits and the cancel timer need its event loop.
 */
#include "TempDataRoot.h"
#include "SignalWait.h"
#include "ZipListing.h"
#include "platform/WorkerThread.h"
#include "platform/ZipWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

/// The writer compresses on a worker and tells its end by a signal.
class ZipWriterTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Another part of the test binary may already have made the application object; then none
        // is made here, s_app stays empty, and the reset in teardown leaves that object alone.
        if (!QCoreApplication::instance()) {
            // QCoreApplication keeps the argc reference and the argv pointers for as long as it
            // lives, so they are statics rather than locals of this function.
            static int argc = 1;
            static char name[] = "zip_writer_tests";
            static char *argv[] = {name, nullptr};
            s_app = std::make_unique<QCoreApplication>(argc, argv);
        }
    }
    static void TearDownTestSuite() { s_app.reset(); }

    /// Bytes that deflate does not shrink much, so compressing takes a while.
    static QByteArray noise(qsizetype size, quint32 seed)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        for (qsizetype i = 0; i < size; ++i) {
            // A linear congruential step. Only the top byte of each state is kept, because the low
            // bits of such a generator repeat after short periods. The same seed always gives the
            // same bytes, so a test rebuilds the expected content by calling noise again with its
            // seed.
            seed = seed * 1664525u + 1013904223u;
            bytes[i] = char(seed >> 24);
        }
        return bytes;
    }

    QString put(const QString &relative, const QByteArray &bytes)
    {
        // Returns the absolute path, which is the form the writer is given.
        m_root.writeBytes(relative, bytes);
        return m_root.file(relative);
    }
    /// The files of the output directory, hidden ones too.
    QStringList outputFiles() const
    {
        // Hidden is included so that a leftover temporary file beside the archive, even a
        // dot-file, makes the list differ from the single archive name.
        return QDir(m_root.file(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    /// Runs a writing of m_writer to its end: true when it made the archive.
    bool made(const std::function<void()> &start)
    {
        // The writing is started through start from inside the wait. An empty optional means
        // finished never arrived; that fails the test here and counts as not made.
        const std::optional<bool> ok = waitForSignal(m_writer, &ZipWriter::finished, start);
        EXPECT_TRUE(ok.has_value()) << "the writer did not finish";
        return ok.value_or(false);
    }
    bool create(const QString &target, const QStringList &files)
    {
        // Capturing by reference is fine because made runs the lambda before it returns.
        return made([&] { m_writer.create(target, files); });
    }
    bool copy(const QString &source, const QString &target, const QStringList &files = {})
    {
        return made([&] { m_writer.copy(source, target, files); });
    }

    inline static std::unique_ptr<QCoreApplication> s_app;
    // Each test gets a fresh data root and a fresh writer from the fixture.
    TempDataRoot m_root;
    ZipWriter m_writer;
};

} // namespace

TEST_F(ZipWriterTest, MembersAreDeflatedAtTheHighestLevelUnderTheirFileNamesAlone)
{
    const QByteArray text = "line\r\n";
    const QString exe = put(QStringLiteral("dist/bin/tool.exe"), noise(4000, 1));
    const QString readMe = put(QStringLiteral("work/READ.ME"), text);
    // A second file of the same name replaces the first.
    const QString otherReadMe = put(QStringLiteral("elsewhere/READ.ME"), "other\r\n");
    // The target already holds other bytes, so a pass also shows that the writer replaces the old
    // archive whole.
    const QString target = put(QStringLiteral("out/tool.zip"), "an older archive");

    // The order is exe, then otherReadMe, then readMe. Both READ.ME files map to one member name,
    // and only readMe's text, the later one, is expected. Members take the file name alone, so
    // dist/bin/ and work/ are dropped.
    ASSERT_TRUE(create(target, {exe, otherReadMe, readMe})) << m_writer.errorMessage().toStdString();
    EXPECT_EQ(zipMembers(m_root.readBytes(QStringLiteral("out/tool.zip"))),
              (QStringList{deflatedMember(QStringLiteral("tool.exe"), noise(4000, 1)),
                           deflatedMember(QStringLiteral("READ.ME"), text)}));
    EXPECT_EQ(outputFiles(), QStringList{QStringLiteral("tool.zip")});
}

TEST_F(ZipWriterTest, ACopyIsByteForByteAndTakesAddedMembers)
{
    const QString exe = put(QStringLiteral("dist/tool.exe"), noise(3000, 2));
    // The locals made and copy hide the member functions of the same names, which is why the copy
    // calls below go through this->.
    const QString made = m_root.file(QStringLiteral("dist/tool.zip"));
    ASSERT_TRUE(create(made, {exe}));
    const QByteArray original = m_root.readBytes(QStringLiteral("dist/tool.zip"));

    const QString copy = m_root.file(QStringLiteral("out/tool.zip"));
    // Nothing was put under out/ in this test, so the copy's target folder is made by hand.
    QDir().mkpath(m_root.file(QStringLiteral("out")));
    ASSERT_TRUE(this->copy(made, copy));
    EXPECT_EQ(m_root.readBytes(QStringLiteral("out/tool.zip")), original);

    const QString readMe = put(QStringLiteral("work/READ.ME"), "text\r\n");
    // The same source is copied onto the same target again, this time with READ.ME added. The
    // result holds the source's member followed by the new one.
    ASSERT_TRUE(this->copy(made, copy, {readMe})) << m_writer.errorMessage().toStdString();
    EXPECT_EQ(zipMembers(m_root.readBytes(QStringLiteral("out/tool.zip"))),
              (QStringList{deflatedMember(QStringLiteral("tool.exe"), noise(3000, 2)),
                           deflatedMember(QStringLiteral("READ.ME"), "text\r\n")}));
    // The user's archive is left as it was.
    EXPECT_EQ(m_root.readBytes(QStringLiteral("dist/tool.zip")), original);
    EXPECT_EQ(outputFiles(), QStringList{QStringLiteral("tool.zip")});
}

TEST_F(ZipWriterTest, AFailedOrCancelledWritingKeepsTheOldArchiveAndLeavesNothingBeside)
{
    const QByteArray older = "the archive of the last attempt";
    const QString target = put(QStringLiteral("out/tool.zip"), older);
    // 24 << 20 is 24 MiB of noise that barely shrinks, so compressing lasts long enough for the
    // cancelled case's timer to fire while it runs.
    const QString big = put(QStringLiteral("dist/big.exe"), noise(24 << 20, 3));
    struct Case
    {
        const char *name;
        std::function<bool()> run;
    };
    // Stays false unless the timer really fired, so the final check shows that the cancelled case
    // failed because of the cancel and not for another reason.
    bool cancel = false;
    const Case cases[] = {
        {"a member that is missing",
         [&] {
             return create(target, {big, m_root.file(QStringLiteral("dist/none.txt"))});
         }},
        {"a copy of a file that is missing",
         [&] { return copy(m_root.file(QStringLiteral("dist/none.zip")), target); }},
        {"a copy of a file that is no zip, with a member to add", [&] { return copy(big, target, {big}); }},
        // Skip pressed while the archive is compressed, from a timer, which
        // fires only while the program's thread is free.
        {"cancelled",
         [&] {
             // Reset before each run, so only a timer started in this run can set it.
             cancel = false;
             QTimer::singleShot(0, [this, &cancel] {
                 cancel = true;
                 m_writer.cancel();
             });
             return create(target, {big});
         }},
    };
    // Every case must fail, leave an error message, keep the older bytes at the target, and leave
    // no second file in out/.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.run());
        EXPECT_FALSE(m_writer.errorMessage().isEmpty());
        EXPECT_EQ(m_root.readBytes(QStringLiteral("out/tool.zip")), older);
        EXPECT_EQ(outputFiles(), QStringList{QStringLiteral("tool.zip")});
    }
    EXPECT_TRUE(cancel);
}

// The writer may go while its worker compresses: the worker notices, ends on
// its own, and the old archive stays with nothing beside it.
TEST_F(ZipWriterTest, AWriterDestroyedWhileItWritesLeavesTheOldArchive)
{
    const QByteArray older = "the archive of the last attempt";
    const QString target = put(QStringLiteral("out/tool.zip"), older);
    const QString big = put(QStringLiteral("dist/big.exe"), noise(24 << 20, 4));
    {
        // The writer lives only in this block, so it is destroyed at the closing brace while its
        // worker may still be compressing.
        ZipWriter writer;
        bool progressed = false;
        QObject::connect(&writer, &ZipWriter::progress, [&] { progressed = true; });
        writer.create(target, {big});
        EXPECT_TRUE(writer.busy());
        // The program's thread is free while the worker compresses.
        EXPECT_TRUE(waitUntil([&] { return progressed; }, std::chrono::seconds(30)));
    }
    // A count of zero means the orphaned worker has ended; only then are the archive and the
    // folder checked.
    EXPECT_TRUE(waitUntil([] { return WorkerThread::running() == 0; }, std::chrono::seconds(30)));
    EXPECT_EQ(m_root.readBytes(QStringLiteral("out/tool.zip")), older);
    EXPECT_EQ(outputFiles(), QStringList{QStringLiteral("tool.zip")});
}
