/*
 * Integration tests run whole upload attempts of a site engine against a loopback FTP test server,
 * then check what the server stored, the steps and transcript lines the attempt reported and the
 * run log. Each test sets up the fixture's engine (zip use, 8+3 names, added text file, remote
 * path, logon), runs attempt() or upload() with an FtpAttempt, and compares m_server's files,
 * steps(), transcript() and m_log.runLog with what it expects. Fixture subclasses pass
 * FtpTestServer options to make the server drop or stall data connections, never greet, open
 * active data connections from another address, or offer TLS with a generated certificate. Helpers
 * turn C strings into lists, pick the TYPE and STOR commands out of a transcript, and fingerprint
 * a file by inode and modification time so a test can tell whether a zip was written again.
 */
#include "FtpUploadFixture.h"
#include "SignalWait.h"

#include "platform/TransferLimits.h"
#include "submission/SubmissionSession.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTimer>

#include <functional>
#include <map>

#include <sys/stat.h>

namespace {

using AddedText = SiteEngine::AddedText;

// Plain fixture: tests under this name get the server as FtpUploadFixture's default constructor
// builds it, with no special options.
class FtpUploadTest : public FtpUploadFixture
{
};

/// The text file of the engines that add one, as written and as stored.
const QByteArray ReadMe = "My Tool 1.0\r\nA second line\r\n";

// Converts UTF-8 literals to a QStringList in the given order, so expected steps and run-log lines
// can be written inline; an empty initializer gives an empty list.
QStringList qlist(std::initializer_list<const char *> texts)
{
    QStringList result;
    for (const char *text : texts)
        result.append(QString::fromUtf8(text));
    return result;
}

/// The commands of the trail that choose the type and store a file, in order.
QStringList typesAndStores(const QStringList &transcript)
{
    QStringList result;
    for (const QString &line : transcript) {
        // Only lines the client sent count; mid(8) drops the eight characters of "CLIENT: ", so
        // "CLIENT: TYPE I" becomes "TYPE I". Replies and other commands are skipped, which leaves
        // TYPE I, STOR archive, TYPE A, STOR text for an upload of an archive and a text file.
        if (line.startsWith(QStringLiteral("CLIENT: TYPE ")) ||
            line.startsWith(QStringLiteral("CLIENT: STOR ")))
            result.append(line.mid(8));
    }
    return result;
}

} // namespace

TEST_F(FtpUploadTest, TheServerStoresWhatTheEngineAsksForUnderTheRightNames)
{
    // The archive body for every TOOL.EXE case, 3000 bytes as the progress test's "Bytes
    // Transferred: 3000" also expects.
    const QByteArray exe = archiveBytes(3000);
    const QByteArray zip = archiveBytes(2000, 7); // stands in for a zip: it is copied as it is
    // One row per engine setup: the switches and texts fed to the engine, then what the server
    // must hold afterwards, the steps the attempt reports and the run-log lines.
    struct Case
    {
        const char *name;
        bool useZip;
        bool use8x3;
        const char *archive; // in dist/: TOOL.EXE (exe) or tool.zip (zip)
        AddedText added;
        const char *script; // FTP_NEW; FTP_FILENAME is READ.ME
        const char *remotePath;
        std::map<QString, QByteArray> stored; // from the server's root; "zip" marks the zip made
        QStringList steps;                    // "F" stands for the work directory
        QStringList runLog;
    };
    // Script for the added-text cases; with the fixture's application it expands to "My Tool
    // 1.0\r\nA second line\r\n", the ReadMe bytes: the lone \n and the missing final line end both
    // come out as CRLF.
    const char *text = "%APPNAME% %APPVERSION%\nA second line";
    // Sentinel value in a case's stored map: a file marked with it is checked by its zip members,
    // not byte for byte.
    const QByteArray Zip = "zip";
    // Names follow the switches: with 8+3 names TOOL.EXE goes out as TOOL32.exe, without them as
    // tool32.exe; a zip made from it is TOOL.zip or TOOL32.zip, while an archive already named
    // tool.zip keeps its name. AddToUpload and Both send READ.ME as a second file, IncludeInZip
    // only packs it. An unknown variable in the script drops the text file but the archive still
    // goes; a leading back slash is dropped; a path without a closing slash runs straight into the
    // file name.
    const Case cases[] = {
        {"8+3 name",
         false,
         true,
         "TOOL.EXE",
         AddedText::None,
         "",
         "incoming/",
         {{QStringLiteral("users/ann/incoming/TOOL32.exe"), exe}},
         qlist({"Remote Name: incoming/TOOL32.exe", "Sending File -> incoming/TOOL32.exe", "TRANSFER BEGIN.",
                "TRANSFER END."}),
         qlist({"Uploaded incoming/TOOL32.exe to Simtel"})},
        {"FILENAME",
         false,
         false,
         "TOOL.EXE",
         AddedText::None,
         "",
         "incoming/",
         {{QStringLiteral("users/ann/incoming/tool32.exe"), exe}},
         qlist({"Remote Name: incoming/tool32.exe", "Sending File -> incoming/tool32.exe", "TRANSFER BEGIN.",
                "TRANSFER END."}),
         qlist({"Uploaded incoming/tool32.exe to Simtel"})},
        {"zip made",
         true,
         false,
         "TOOL.EXE",
         AddedText::None,
         "",
         "incoming/",
         {{QStringLiteral("users/ann/incoming/TOOL.zip"), Zip}},
         qlist({"Remote Name: incoming/TOOL.zip", "Zipping File: FTOOL.zip",
                "Sending File -> incoming/TOOL.zip", "TRANSFER BEGIN.", "TRANSFER END."}),
         qlist({"Uploaded TOOL.zip to Simtel"})},
        {"zip made, 8+3 name",
         true,
         true,
         "TOOL.EXE",
         AddedText::None,
         "",
         "incoming/",
         {{QStringLiteral("users/ann/incoming/TOOL32.zip"), Zip}},
         qlist({"Remote Name: incoming/TOOL32.zip", "Zipping File: FTOOL32.zip",
                "Sending File -> incoming/TOOL32.zip", "TRANSFER BEGIN.", "TRANSFER END."}),
         qlist({"Uploaded TOOL32.zip to Simtel"})},
        {"zip copied under its own name",
         false,
         true,
         "tool.zip",
         AddedText::None,
         "",
         "incoming/",
         {{QStringLiteral("users/ann/incoming/tool.zip"), zip}},
         qlist({"Remote Name: incoming/tool.zip", "Preparing Zip File: Ftool.zip",
                "Sending File -> incoming/tool.zip", "TRANSFER BEGIN.", "TRANSFER END."}),
         qlist({"Uploaded tool.zip to Simtel"})},
        {"Include in Zip",
         true,
         false,
         "TOOL.EXE",
         AddedText::IncludeInZip,
         text,
         "incoming/",
         {{QStringLiteral("users/ann/incoming/TOOL.zip"), Zip}},
         qlist({"Remote Name: incoming/TOOL.zip", "Zipping File: FTOOL.zip", "Adding To Zip File: FREAD.ME",
                "Sending File -> incoming/TOOL.zip", "TRANSFER BEGIN.", "TRANSFER END."}),
         qlist({"Uploaded TOOL.zip to Simtel"})},
        {"Add to Upload",
         true,
         false,
         "TOOL.EXE",
         AddedText::AddToUpload,
         text,
         "incoming/",
         {{QStringLiteral("users/ann/incoming/TOOL.zip"), Zip},
          {QStringLiteral("users/ann/incoming/READ.ME"), ReadMe}},
         qlist({"Remote Name: incoming/TOOL.zip", "Zipping File: FTOOL.zip",
                "Sending File -> incoming/TOOL.zip", "TRANSFER BEGIN.", "TRANSFER END.",
                "Sending File -> incoming/READ.ME", "TRANSFER BEGIN.", "TRANSFER END."}),
         qlist({"Uploaded TOOL.zip to Simtel", "Uploaded READ.ME to Simtel"})},
        {"Both",
         false,
         false,
         "TOOL.EXE",
         AddedText::Both,
         text,
         "incoming/",
         {{QStringLiteral("users/ann/incoming/tool32.exe"), exe},
          {QStringLiteral("users/ann/incoming/READ.ME"), ReadMe}},
         qlist({"Remote Name: incoming/tool32.exe", "Sending File -> incoming/tool32.exe", "TRANSFER BEGIN.",
                "TRANSFER END.", "Sending File -> incoming/READ.ME", "TRANSFER BEGIN.", "TRANSFER END."}),
         qlist({"Uploaded incoming/tool32.exe to Simtel", "Uploaded READ.ME to Simtel"})},
        {"unknown variable in the text script",
         false,
         false,
         "TOOL.EXE",
         AddedText::AddToUpload,
         "%APPNAME% %NOSUCHVARIABLE%",
         "incoming/",
         {{QStringLiteral("users/ann/incoming/tool32.exe"), exe}},
         qlist({"Remote Name: incoming/tool32.exe", "Sending File -> incoming/tool32.exe", "TRANSFER BEGIN.",
                "TRANSFER END."}),
         qlist({"Uploaded incoming/tool32.exe to Simtel"})},
        {"leading back slash",
         false,
         false,
         "TOOL.EXE",
         AddedText::None,
         "",
         "\\incoming/",
         {{QStringLiteral("users/ann/incoming/tool32.exe"), exe}},
         qlist({"Remote Name: incoming/tool32.exe", "Sending File -> incoming/tool32.exe", "TRANSFER BEGIN.",
                "TRANSFER END."}),
         qlist({"Uploaded incoming/tool32.exe to Simtel"})},
        {"path without a closing slash",
         true,
         false,
         "TOOL.EXE",
         AddedText::None,
         "",
         "incoming",
         {{QStringLiteral("users/ann/incomingTOOL.zip"), Zip}},
         qlist({"Remote Name: incomingTOOL.zip (the remote path \"incoming\" does not end in \"/\": the file "
                "name follows it directly)",
                "Zipping File: FTOOL.zip", "Sending File -> incomingTOOL.zip", "TRANSFER BEGIN.",
                "TRANSFER END."}),
         qlist({"Uploaded TOOL.zip to Simtel"})},
        {"path from the root",
         false,
         false,
         "TOOL.EXE",
         AddedText::None,
         "",
         "/pub/incoming/",
         {{QStringLiteral("pub/incoming/tool32.exe"), exe}},
         qlist({"Remote Name: /pub/incoming/tool32.exe", "Sending File -> /pub/incoming/tool32.exe",
                "TRANSFER BEGIN.", "TRANSFER END."}),
         qlist({"Uploaded /pub/incoming/tool32.exe to Simtel"})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a server tree holding only users/ann/incoming and pub/incoming, an
        // empty work directory, an empty transcript and a fresh run log, so files or lines of an
        // earlier case cannot satisfy a later one.
        QDir(m_server.root()).removeRecursively();
        QDir().mkpath(m_server.root() + QStringLiteral("/users/ann/incoming"));
        QDir().mkpath(m_server.root() + QStringLiteral("/pub/incoming"));
        QDir(files()).removeRecursively();
        QDir().mkpath(files());
        m_global.session().runMonitor.ftplist.clear();
        m_log = RecordingLog();

        // The engine is shared by all cases, so every field a case depends on is set again here;
        // FTP_FILENAME is READ.ME for all of them, which is why only added-text cases store that
        // name.
        SiteEngine &e = engine();
        e.USE_ZIP_FILE = c.useZip;
        e.USE_8X3_FILENAME = c.use8x3;
        e.setAddedText(c.added);
        e.FTP_NEW = QString::fromUtf8(c.script);
        e.FTP_FILENAME = QStringLiteral("READ.ME");
        e.REMOTE_PATH = QString::fromUtf8(c.remotePath);
        // Only the tool.zip case gets the zip bytes; every other archive name gets exe.
        setArchive(QString::fromUtf8(c.archive), QByteArray(c.archive) == "tool.zip" ? zip : exe);

        // EXPECT rather than ASSERT, so a failed attempt still reports which of the checks below
        // differ.
        EXPECT_TRUE(attempt()) << transcript().join(QLatin1Char('\n')).toStdString();
        QStringList expectedFiles;
        for (const auto &[path, bytes] : c.stored) {
            expectedFiles.append(path);
            // Plain files must match byte for byte; the branch below handles the sentinel by
            // reading the zip's members.
            if (bytes != Zip) {
                EXPECT_EQ(m_server.stored(path), bytes) << path.toStdString();
                continue;
            }
            // The zip holds the archive under its own name, and the text file
            // when it goes inside.
            QStringList members{member("TOOL.EXE", exe)};
            // IncludeInZip is the only mode that adds the text as a member: with AddToUpload the
            // zip holds TOOL.EXE alone and READ.ME travels as its own file.
            if (c.added == AddedText::IncludeInZip)
                members.append(member("READ.ME", ReadMe));
            EXPECT_EQ(zipMembers(m_server.stored(path)), members);
        }
        // expectedFiles follows the std::map's sorted key order; any file stored beyond the case's
        // list makes this comparison fail.
        EXPECT_EQ(m_server.files(), expectedFiles);
        QStringList expectedSteps = c.steps;
        // The pattern matches a label ending in ": " followed by F and puts files() in place of
        // the F. Example: "Zipping File: FTOOL.zip" becomes "Zipping File: " + files() +
        // "TOOL.zip"; "Remote Name: incoming/..." keeps its text because the letter after the
        // label is not F, and "Sending File -> ..." has no ": " label at all.
        expectedSteps.replaceInStrings(QRegularExpression(QStringLiteral("^(\\w[\\w ]*: )F")),
                                       QStringLiteral("\\1") + files());
        EXPECT_EQ(steps(), expectedSteps);
        EXPECT_EQ(m_log.runLog, c.runLog);
        // A successful attempt leaves the upload's failure flag unset.
        EXPECT_FALSE(m_upload->ftpFailed());
        // The archive or zip goes in image type, a text file in ASCII type.
        const QStringList commands = typesAndStores(transcript());
        ASSERT_GE(commands.size(), 2);
        EXPECT_EQ(commands.at(0), QStringLiteral("TYPE I"));
        // Two stored files mean four commands in order, TYPE I, STOR archive, TYPE A, STOR
        // incoming/READ.ME; the archive's STOR name is already covered by the steps check.
        if (c.stored.size() == 2) {
            ASSERT_EQ(commands.size(), 4);
            EXPECT_EQ(commands.at(2), QStringLiteral("TYPE A"));
            EXPECT_EQ(commands.at(3), QStringLiteral("STOR incoming/READ.ME"));
        }
    }
}

TEST_F(FtpUploadTest, ATextFileIsWrittenInTheWorkDirectoryWithCrLfLinesInTheEngineFilesCodePage)
{
    // The script mixes a CRLF, a bare CR and a final LF and holds a non-ASCII letter, so line-end
    // conversion and the code page are both exercised in one file.
    engine().FTP_NEW = QString::fromUtf8("%APPNAME% caf\u00e9\r\nline two\rline three\n");
    engine().FTP_FILENAME = QStringLiteral("%APPVERSION%.txt");
    // A leftover temporary file and a text file whose name differs only in case from the one about
    // to be written; both must be gone after the attempt.
    m_root.writeBytes(QStringLiteral("files/FTP_Parse_Temp.tmp"), "left from a crash");
    m_root.writeBytes(QStringLiteral("files/1.0.TXT"), "an older text file");

    ASSERT_TRUE(attempt()) << transcript().join(QLatin1Char('\n')).toStdString();
    // %APPNAME% becomes My Tool, each of \r\n, \r and \n becomes one CRLF, and the é is a single
    // byte rather than UTF-8's two. The server must hold exactly the bytes on disk.
    const QByteArray written = "My Tool caf\xE9\r\nline two\r\nline three\r\n";
    EXPECT_EQ(m_root.readBytes(QStringLiteral("files/1.0.txt")), written);
    EXPECT_EQ(m_server.stored(QStringLiteral("users/ann/incoming/1.0.txt")), written);
    EXPECT_FALSE(QFile::exists(m_root.file(QStringLiteral("files/FTP_Parse_Temp.tmp"))));
    EXPECT_FALSE(QFile::exists(m_root.file(QStringLiteral("files/1.0.TXT"))));
    // %APPVERSION%.txt expands to 1.0.txt, keeping the lower-case extension as written in
    // FTP_FILENAME rather than the older file's .TXT.
    EXPECT_EQ(m_upload->textFileName(), QStringLiteral("1.0.txt"));
    EXPECT_TRUE(m_upload->textFileWritten());

    // A name that would lead out of the work directory writes no text file.
    for (const char *name : {"../escape.txt", "sub/x.txt", ".."}) {
        // A parent step, a subfolder or a bare .. is refused: the attempt still succeeds, but only
        // the archive goes out, as the single run-log line shows.
        SCOPED_TRACE(name);
        engine().FTP_FILENAME = QString::fromUtf8(name);
        m_log = RecordingLog();
        ASSERT_TRUE(attempt());
        EXPECT_FALSE(m_upload->textFileWritten());
        EXPECT_EQ(m_log.runLog, qlist({"Uploaded incoming/tool32.exe to Simtel"}));
    }
    // escape.txt would sit in the root folder, one level above files/, had ../escape.txt been
    // followed.
    EXPECT_FALSE(QFile::exists(m_root.file(QStringLiteral("escape.txt"))));
}

TEST_F(FtpUploadTest, AZipHoldsOnlyTheMembersOfThisAttempt)
{
    engine().USE_ZIP_FILE = true;
    engine().setAddedText(AddedText::IncludeInZip);
    engine().FTP_NEW = QStringLiteral("%APPNAME% %APPVERSION%\r\nA second line");
    // A zip of that name from an older version of the program.
    m_root.writeBytes(QStringLiteral("files/TOOL.zip"), QByteArray());
    QFile::copy(QStringLiteral(SENDORA_TEST_SUPPORT_DIR "/ftp_test_server.py"),
                m_root.file(QStringLiteral("stale.py")));

    // The first attempt names the text OLD.TXT; with the script above it expands to the ReadMe
    // bytes.
    engine().FTP_FILENAME = QStringLiteral("OLD.TXT");
    ASSERT_TRUE(attempt()) << transcript().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(zipMembers(m_server.stored(QStringLiteral("users/ann/incoming/TOOL.zip"))),
              (QStringList{member("TOOL.EXE", archiveBytes(3000)), member("OLD.TXT", ReadMe)}));

    // A new version of the archive and another text file name.
    const QByteArray newer = archiveBytes(5000, 3);
    // Same archive name with different bytes, then another text name: the zip made now must not
    // keep OLD.TXT from the previous one.
    setArchive(QStringLiteral("TOOL.EXE"), newer);
    engine().FTP_FILENAME = QStringLiteral("READ.ME");
    ASSERT_TRUE(attempt()) << transcript().join(QLatin1Char('\n')).toStdString();
    const QStringList expected{member("TOOL.EXE", newer), member("READ.ME", ReadMe)};
    EXPECT_EQ(zipMembers(m_server.stored(QStringLiteral("users/ann/incoming/TOOL.zip"))), expected);
    // The local zip holds the same two members as the uploaded copy; OLD.TXT itself stays in the
    // folder from the first attempt, it is only left out of the zip.
    EXPECT_EQ(zipMembers(m_root.readBytes(QStringLiteral("files/TOOL.zip"))), expected);
    // Nothing is left beside it.
    EXPECT_EQ(
        QDir(files()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
        (QStringList{QStringLiteral("OLD.TXT"), QStringLiteral("READ.ME"), QStringLiteral("TOOL.zip")}));
}

TEST_F(FtpUploadTest, PassiveAndActiveDataConnections)
{
    // The same upload runs once per data-connection mode, with the transcript cleared first so
    // each run's commands are counted alone.
    for (const bool passive : {true, false}) {
        SCOPED_TRACE(passive ? "passive" : "active");
        m_global.session().runMonitor.ftplist.clear();
        ASSERT_TRUE(attempt(passive)) << transcript().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(m_server.stored(QStringLiteral("users/ann/incoming/tool32.exe")), archiveBytes(3000));
        // Passive mode may use EPSV or PASV; active mode must show exactly one EPRT or PORT line,
        // as one file is sent.
        const bool sawPassive = transcript().contains(QStringLiteral("CLIENT: EPSV")) ||
                                transcript().contains(QStringLiteral("CLIENT: PASV"));
        const bool sawActive =
            transcript().filter(QRegularExpression(QStringLiteral("^CLIENT: (EPRT|PORT) "))).size() == 1;
        EXPECT_EQ(sawPassive, passive);
        EXPECT_EQ(sawActive, !passive);
    }
}

TEST_F(FtpUploadTest, ARefusedLogonFailsTheAttemptAndTheErrorKeepsThePasswordOut)
{
    // A password the server refuses; it must not appear in any transcript line.
    const QString password = QStringLiteral("not-the-word-42");
    engine().LOGIN_PASSWORD = password;
    QStringList status;
    // An FtpAttempt built here rather than inside attempt(), so its status signal can be recorded
    // and its client set to passive before upload().
    FtpAttempt form(m_global.session().runMonitor);
    QObject::connect(&form, &FtpAttempt::ftpStatusChanged, [&](const QString &text) { status << text; });
    form.client().setPassive(true);
    EXPECT_FALSE(upload(form));

    EXPECT_TRUE(m_upload->ftpFailed());
    EXPECT_EQ(m_upload->lastFtpError(), QStringLiteral("530 Authentication failed."));
    // The PASS line is masked, so the refused word is not written even there.
    EXPECT_TRUE(transcript().contains(QStringLiteral("CLIENT: PASS ********")));
    // The client's trail and error lines, then the attempt's own.
    ASSERT_GE(transcript().size(), 3);
    // The last three lines: the client's error event, its disconnected note, then the attempt's
    // own summary.
    EXPECT_EQ(transcript().mid(transcript().size() - 3),
              qlist({"ERR Event: 530Authentication failed.", "INFO: Disconnected.", "[Unable To Connect.]"}));
    // Only two status texts: the logon announcement and the error, with no transfer state between
    // them.
    EXPECT_EQ(status, qlist({"logging on to Simtel", "FTP Error"}));
    EXPECT_TRUE(m_log.runLog.isEmpty());
    EXPECT_EQ(m_server.files(), QStringList());
    for (const QString &line : transcript())
        EXPECT_FALSE(line.contains(password)) << line.toStdString();
    // The joined transcript must not hold the server's real password either, which the engine no
    // longer names.
    EXPECT_FALSE(transcript().join(QString()).contains(QStringLiteral("s3cret-word")));
}

TEST_F(FtpUploadTest, ASuccessfulAttemptShowsItsProgressAndNoPassword)
{
    engine().LOGIN_PASSWORD = QStringLiteral("%APPNAME%"); // expanded: the server's word is not it
    engine().LOGIN_NAME = QStringLiteral("ann");
    // The application name is set to the server's real password, so %APPNAME% expands to it and
    // the logon succeeds; the checks below then show that an expanded password is masked as well.
    m_workspace.application.name = QStringLiteral("s3cret-word");
    QStringList status;
    FtpAttempt form(m_global.session().runMonitor);
    QObject::connect(&form, &FtpAttempt::ftpStatusChanged, [&](const QString &text) { status << text; });
    ASSERT_TRUE(upload(form)) << transcript().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(status.first(), QStringLiteral("logging on to Simtel"));
    EXPECT_TRUE(status.contains(QStringLiteral("Starting Transfer")));
    // The last status reports the whole 3000-byte archive.
    EXPECT_EQ(status.last(), QStringLiteral("Bytes Transferred: 3000"));
    EXPECT_TRUE(transcript().contains(QStringLiteral("CLIENT: PASS ********")));
    EXPECT_TRUE(transcript().contains(QStringLiteral("CLIENT: USER ann")));
    // The run log is searched too, as the other place where an expanded value could surface.
    for (const QString &line : transcript() + m_log.runLog)
        EXPECT_FALSE(line.contains(QStringLiteral("s3cret-word"))) << line.toStdString();
}

namespace {

class DroppingServerTest : public FtpUploadFixture
{
protected:
    DroppingServerTest() : FtpUploadFixture(options()) {}
    static FtpTestServer::Options options()
    {
        FtpTestServer::Options o;
        // Data::Drop is the server option the dropped-data-connection test relies on.
        o.data = FtpTestServer::Data::Drop;
        return o;
    }
};

class StallingServerTest : public FtpUploadFixture
{
protected:
    StallingServerTest() : FtpUploadFixture(options()) {}
    static FtpTestServer::Options options()
    {
        FtpTestServer::Options o;
        // Data::Stall is the server option both stalled-upload tests rely on.
        o.data = FtpTestServer::Data::Stall;
        return o;
    }
};

} // namespace

TEST_F(DroppingServerTest, ADroppedDataConnectionFailsTheUploadAndTheAttempt)
{
    // 4 << 20 is 4194304 bytes, far above the 3000 of the default archive.
    setArchive(QStringLiteral("TOOL.EXE"), archiveBytes(4 << 20));
    EXPECT_FALSE(attempt()) << transcript().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(m_upload->ftpFailed());
    ASSERT_FALSE(m_upload->lastFtpError().isEmpty());
    // The steps carry the same error text after "EXCEPTION: " and end on the failed send line; the
    // run log gets a single line naming the site and the error.
    EXPECT_TRUE(steps().contains(QStringLiteral("EXCEPTION: ") + m_upload->lastFtpError()));
    EXPECT_EQ(steps().last(), QStringLiteral("ERROR SENDING FILE -> incoming/tool32.exe"));
    EXPECT_EQ(m_log.runLog, QStringList{QStringLiteral("Simtel -> FTP error: ") + m_upload->lastFtpError()});

    // The next attempt logs on afresh; the error of the last one stays.
    const QString error = m_upload->lastFtpError();
    // A wrong password makes the next attempt fail at logon, and lastFtpError then holds that
    // newer message in place of the dropped-connection one.
    engine().LOGIN_PASSWORD = QStringLiteral("wrong");
    EXPECT_FALSE(attempt());
    EXPECT_NE(m_upload->lastFtpError(), error);
}

namespace {

/// A server that accepts the connection and never greets.
class SilentServerTest : public FtpUploadFixture
{
protected:
    SilentServerTest() : FtpUploadFixture(options()) {}
    static FtpTestServer::Options options()
    {
        FtpTestServer::Options o;
        o.silent = true;
        return o;
    }
};

/// A server whose active data connections come from 127.0.0.2 while its
/// control connection is 127.0.0.1's.
class ForeignDataServerTest : public FtpUploadFixture
{
protected:
    ForeignDataServerTest() : FtpUploadFixture(options()) {}
    static FtpTestServer::Options options()
    {
        FtpTestServer::Options o;
        o.activeFrom = QStringLiteral("127.0.0.2");
        return o;
    }
};

} // namespace

// Without the time-out these waited 120 s for a greeting and held an upload
// whose data connection stopped reading until it was killed. Either now
// fails the attempt after the FTP time-out, with a message naming the wait.
TEST_F(SilentServerTest, AServerThatNeverGreetsFailsTheAttemptAfterTheTimeOut)
{
    // FTPTimeOut counts seconds, as the expected "for 1 s" shows; the 20000 ms bound leaves room
    // for a slow machine while still catching an attempt that waits without the time-out.
    m_settings.FTPTimeOut = 1;
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_FALSE(attempt());
    EXPECT_LT(elapsed.elapsed(), 20000);
    EXPECT_EQ(m_upload->lastFtpError(), QStringLiteral("No answer from the server for 1 s"));
    EXPECT_TRUE(steps().contains(QStringLiteral("[Unable To Connect.]")))
        << transcript().join(QLatin1Char('\n')).toStdString();
}

TEST_F(StallingServerTest, AStalledDataConnectionFailsTheUploadAfterTheTimeOut)
{
    // 48 << 20 is 50331648 bytes.
    setArchive(QStringLiteral("TOOL.EXE"), archiveBytes(48 << 20));
    m_settings.FTPTimeOut = 1;
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_FALSE(attempt());
    EXPECT_LT(elapsed.elapsed(), 30000);
    // Either message is accepted: at a 1 s limit, whether the no-answer or the too-slow check
    // trips first depends on timing.
    EXPECT_TRUE(m_upload->lastFtpError() == TransferLimits::noAnswerText(1) ||
                m_upload->lastFtpError() == TransferLimits::tooSlowText(1))
        << m_upload->lastFtpError().toStdString();
    EXPECT_EQ(steps().last(), QStringLiteral("ERROR SENDING FILE -> incoming/tool32.exe"));
    EXPECT_EQ(m_log.runLog, QStringList{QStringLiteral("Simtel -> FTP error: ") + m_upload->lastFtpError()});
}

TEST_F(ForeignDataServerTest, AnActiveDataConnectionFromAnotherAddressIsRefusedBeforeTheFileGoes)
{
    // attempt(false) turns passive mode off, so the server opens the data connection, from
    // 127.0.0.2.
    EXPECT_FALSE(attempt(false));
    EXPECT_TRUE(m_upload->lastFtpError().startsWith(
        QStringLiteral("The data connection came from 127.0.0.2, not from the server at 127.0.0.1")))
        << m_upload->lastFtpError().toStdString();
    // Either nothing was stored or the stored file is empty: the refusal comes before any byte of
    // the archive, though the server may already have created the file.
    EXPECT_TRUE(m_server.files().isEmpty() ||
                m_server.stored(QStringLiteral("users/ann/incoming/tool32.exe")).isEmpty())
        << m_server.files().join(QLatin1Char(' ')).toStdString();
    // Passive mode connects to the server itself.
    EXPECT_TRUE(attempt(true)) << transcript().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(m_server.stored(QStringLiteral("users/ann/incoming/tool32.exe")), archiveBytes(3000));
}

TEST_F(FtpUploadTest, ARemoteNameThatClimbsOutOfItsFolderIsRefusedBeforeTheUpload)
{
    // Each path has a .. segment, separated by / or by a back slash; the error must quote the
    // remote name and the .., and no STOR may go out.
    for (const char *path : {"../../../etc/", "incoming/../", "..\\incoming/", "incoming/../../x/"}) {
        SCOPED_TRACE(path);
        engine().REMOTE_PATH = QString::fromUtf8(path);
        m_log = RecordingLog();
        EXPECT_FALSE(attempt());
        EXPECT_TRUE(m_upload->lastFtpError().startsWith(QStringLiteral("The remote name \"")))
            << m_upload->lastFtpError().toStdString();
        EXPECT_TRUE(m_upload->lastFtpError().contains(QStringLiteral("\"..\"")));
        EXPECT_TRUE(transcript().filter(QStringLiteral("CLIENT: STOR")).isEmpty());
    }
    // Across all four refusals the server gained no file.
    EXPECT_EQ(m_server.files(), QStringList{}) << m_server.files().join(QLatin1Char(' ')).toStdString();
    // A name with dots that is no ".." segment goes out as usual.
    engine().REMOTE_PATH = QStringLiteral("incoming/..more.");
    EXPECT_TRUE(attempt()) << transcript().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(m_server.stored(QStringLiteral("users/ann/incoming/..more.tool32.exe")), archiveBytes(3000));
}

TEST_F(StallingServerTest, SkipEndsAStalledUploadAtOnce)
{
    // 48 << 20 bytes against the stalling server.
    setArchive(QStringLiteral("TOOL.EXE"), archiveBytes(48 << 20));
    FtpAttempt form(m_global.session().runMonitor);
    form.client().setPassive(true);
    QElapsedTimer sinceSkip;
    // Skip once the data has been flowing for a moment and stopped.
    QObject::connect(&form.client(), &FtpClient::transferStarted, [&] {
        QTimer::singleShot(500, [&] {
            // sinceSkip starts right before abort(), so the check below measures only from the
            // abort to the end of upload(), bounded at one second.
            sinceSkip.start();
            form.client().abort();
        });
    });
    EXPECT_FALSE(upload(form));
    ASSERT_TRUE(sinceSkip.isValid()) << transcript().join(QLatin1Char('\n')).toStdString();
    EXPECT_LT(sinceSkip.elapsed(), 1000);
    EXPECT_EQ(m_upload->lastFtpError(), FtpClient::abortedText());
    // In the steps the abort appears as error 301 followed directly by the aborted text, with no
    // space between them.
    EXPECT_TRUE(steps().contains(QStringLiteral("ERR Event: 301") + FtpClient::abortedText()));
    EXPECT_EQ(steps().last(), QStringLiteral("ERROR SENDING FILE -> incoming/tool32.exe"));
}

namespace {

/// A server that offers TLS with a certificate for "ftp.example", which the
/// engine names (led to loopback); the client trusts that certificate.
class TlsServerTest : public FtpUploadFixture
{
protected:
    TlsServerTest() : FtpUploadFixture(options())
    {
        // The engine names ftp.example with the server's port so that the certificate's name
        // matches the host the client connects to.
        engine().FTP_SERVER = QStringLiteral("ftp.example:%1").arg(m_server.port());
    }

    static FtpTestServer::Options options()
    {
        FtpTestServer::Options o;
        o.certificateFile = certificate().certificateFile();
        o.keyFile = certificate().keyFile();
        return o;
    }
    static TestCertificate &certificate()
    {
        // A function-local static is made on the first call; options() runs before the fixture
        // exists, and it and the tests share this one certificate.
        static TestCertificate made(QStringLiteral("ftp.example"));
        return made;
    }
};

} // namespace

TEST_F(TlsServerTest, WithTlsChosenTheSessionIsEncryptedWhereTheServerOffersIt)
{
    // Without a made certificate the server offers no valid TLS, and the checks below would mean
    // nothing.
    ASSERT_TRUE(certificate().made());
    ProgramSettings settings;
    settings.FTPPassiveMode = true;
    settings.FTPTLS = true;
    FtpAttempt form(m_global.session().runMonitor);
    form.ApplySettings(settings);
    form.client().setCaFile(certificate().certificateFile());
    form.client().setConnectTo({QStringLiteral("ftp.example:%1:127.0.0.1:%1").arg(m_server.port())});
    engine().FTP_NEW = QStringLiteral("%APPNAME% %APPVERSION%\r\nA second line");
    engine().FTP_FILENAME = QStringLiteral("READ.ME");
    ASSERT_TRUE(upload(form)) << transcript().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(m_server.stored(QStringLiteral("users/ann/incoming/tool32.exe")), archiveBytes(3000));
    EXPECT_EQ(m_server.stored(QStringLiteral("users/ann/incoming/READ.ME")), ReadMe);
    EXPECT_TRUE(transcript().contains(QStringLiteral("CLIENT: AUTH TLS")));
    // A single 234 reply: AUTH TLS is accepted once for the whole session, although two files go
    // out.
    EXPECT_EQ(transcript().filter(QStringLiteral("SERVER: 234 ")).size(), 1);
    EXPECT_TRUE(transcript().filter(QStringLiteral("does not offer TLS")).isEmpty());
}

TEST_F(FtpUploadTest, WithTlsChosenAServerWithoutItIsUsedInTheClearAndTheTranscriptSaysSo)
{
    ProgramSettings settings;
    settings.FTPPassiveMode = true;
    settings.FTPTLS = true;
    FtpAttempt form(m_global.session().runMonitor);
    form.ApplySettings(settings);
    ASSERT_TRUE(upload(form)) << transcript().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(m_server.stored(QStringLiteral("users/ann/incoming/tool32.exe")), archiveBytes(3000));
    // The note must come directly before USER, so the logon goes on in the clear right after the
    // session finds no TLS offered.
    const qsizetype note = transcript().indexOf(
        QStringLiteral("INFO: The server does not offer TLS; the session goes on without it."));
    ASSERT_GE(note, 0);
    EXPECT_EQ(transcript().value(note + 1), QStringLiteral("CLIENT: USER ann"));
}

TEST_F(FtpUploadTest, SkipWhileTheZipIsMadeFailsTheAttemptBeforeAnyUpload)
{
    engine().USE_ZIP_FILE = true;
    // 24 << 20 is 25165824 bytes, a large input for the zip step.
    setArchive(QStringLiteral("TOOL.EXE"), archiveBytes(24 << 20));
    // A zip left from an earlier attempt; it must come through the abort unchanged.
    m_root.writeBytes(QStringLiteral("files/TOOL.zip"), "the zip of the last attempt");
    FtpAttempt form(m_global.session().runMonitor);
    form.client().setPassive(true);
    // Skip is pressed as soon as the zipping has begun.
    QObject::connect(&m_global.session().runMonitor.ftplist, &LineList::appended, [&](int row) {
        // row indexes the shared transcript; the abort is posted through a zero timer so it runs
        // after this appended handler returns, not inside the list's signal.
        if (transcript().at(row).startsWith(QStringLiteral("Zipping File: ")))
            QTimer::singleShot(0, [&form] { form.abort(); });
    });
    EXPECT_FALSE(upload(form));
    // Only the remote name and the start of zipping are reported: no Sending File step follows.
    EXPECT_EQ(steps(),
              (QStringList{QStringLiteral("Remote Name: incoming/TOOL.zip"),
                           QStringLiteral("Zipping File: ") + files() + QStringLiteral("TOOL.zip")}));
    EXPECT_TRUE(m_log.runLog.isEmpty());
    EXPECT_EQ(m_server.files(), QStringList());
    EXPECT_EQ(m_root.readBytes(QStringLiteral("files/TOOL.zip")), QByteArray("the zip of the last attempt"));
}

namespace {

/// The identity of a file as it was written: its inode and modification time.
QByteArray writtenAs(const QString &path)
{
    struct stat info;
    // A failed stat gives an empty result, which the tests check before comparing fingerprints.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    // Result has the form <inode>@<seconds>.<nanoseconds>; the tests take equal results for the
    // same path as the file not having been written again.
    return QByteArray::number(qulonglong(info.st_ino)) + '@' +
           QByteArray::number(qlonglong(info.st_mtim.tv_sec)) + '.' +
           QByteArray::number(qlonglong(info.st_mtim.tv_nsec));
}

} // namespace

TEST_F(FtpUploadTest, AZipIsMadeOnceInARunUntilWhatGoesIntoItChanges)
{
    engine().USE_ZIP_FILE = true;
    engine().setAddedText(AddedText::IncludeInZip);
    engine().FTP_NEW = QStringLiteral("%APPNAME% %APPVERSION%\r\nA second line");
    engine().FTP_FILENAME = QStringLiteral("READ.ME");
    const QString zip = m_root.file(QStringLiteral("files/TOOL.zip"));
    const QString stored = QStringLiteral("users/ann/incoming/TOOL.zip");
    const QStringList members{member("TOOL.EXE", archiveBytes(3000)), member("READ.ME", ReadMe)};

    ASSERT_TRUE(attempt()) << transcript().join(QLatin1Char('\n')).toStdString();
    const QByteArray first = writtenAs(zip);
    ASSERT_FALSE(first.isEmpty());
    // A second attempt with nothing changed: the fingerprint must equal the first one while the
    // server still receives the same two members.
    ASSERT_TRUE(attempt()) << transcript().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(writtenAs(zip), first) << "the same zip was made again";
    EXPECT_EQ(zipMembers(m_server.stored(stored)), members);

    struct Change
    {
        const char *name;
        std::function<void()> make;
        QStringList members;
    };
    // The changes apply in order and build on each other: after "another text" sets FTP_NEW to
    // %APPNAME%, the third change still expects READ.ME as "My Tool\r\n".
    const Change changes[] = {
        {"the archive touched",
         [&] {
             QFile archive(m_workspace.application.PATH);
             ASSERT_TRUE(archive.open(QIODevice::ReadWrite));
             // Moves the archive's modification time an hour back with its contents unchanged, so
             // only the time can tell that the zip is out of date.
             ASSERT_TRUE(archive.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600),
                                             QFileDevice::FileModificationTime));
         },
         members},
        {"another text",
         [&] { engine().FTP_NEW = QStringLiteral("%APPNAME%"); },
         {member("TOOL.EXE", archiveBytes(3000)), member("READ.ME", "My Tool\r\n")}},
        {"the zip changed outside the run",
         [&] { m_root.writeBytes(QStringLiteral("files/TOOL.zip"), "not a zip"); },
         {member("TOOL.EXE", archiveBytes(3000)), member("READ.ME", "My Tool\r\n")}},
    };
    for (const Change &change : changes) {
        SCOPED_TRACE(change.name);
        // before is taken anew for each change, so each change must lead to its own newly written
        // zip.
        const QByteArray before = writtenAs(zip);
        change.make();
        ASSERT_TRUE(attempt()) << transcript().join(QLatin1Char('\n')).toStdString();
        EXPECT_NE(writtenAs(zip), before);
        EXPECT_EQ(zipMembers(m_server.stored(stored)), change.members);
        EXPECT_EQ(zipMembers(m_root.readBytes(QStringLiteral("files/TOOL.zip"))), change.members);
    }
}

// A zip made earlier in the run goes out right after the logon (its upload
// is set up with it), its steps still told between the logon and the upload;
// once it changed outside the run it is made again first.
TEST_F(FtpUploadTest, AZipMadeEarlierGoesOutWithTheLogonUntilItChanges)
{
    engine().USE_ZIP_FILE = true;
    const QString zip = m_root.file(QStringLiteral("files/TOOL.zip"));
    const QString stored = QStringLiteral("users/ann/incoming/TOOL.zip");
    const QStringList members{member("TOOL.EXE", archiveBytes(3000))};
    ASSERT_TRUE(attempt()) << transcript().join(QLatin1Char('\n')).toStdString();
    const QByteArray first = writtenAs(zip);
    ASSERT_FALSE(first.isEmpty());

    m_global.session().runMonitor.ftplist.clear();
    ASSERT_TRUE(attempt()) << transcript().join(QLatin1Char('\n')).toStdString();
    // The second attempt reuses the zip made by the first.
    EXPECT_EQ(writtenAs(zip), first) << "the same zip was made again";
    EXPECT_EQ(zipMembers(m_server.stored(stored)), members);
    const QStringList lines = transcript();
    const auto at = [&lines](const QString &part) {
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines.at(i).contains(part))
                return i;
        }
        return qsizetype(-1);
    };
    // at() gives -1 for a missing line and loggedOn must be non-negative, so each ordering check
    // also fails when its later line is absent.
    const qsizetype loggedOn = at(QStringLiteral("230 "));
    EXPECT_GE(loggedOn, 0) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_LT(loggedOn, at(QStringLiteral("Zipping File: ") + zip));
    EXPECT_LT(at(QStringLiteral("Zipping File: ") + zip),
              at(QStringLiteral("Sending File -> incoming/TOOL.zip")));
    EXPECT_LT(at(QStringLiteral("Sending File -> incoming/TOOL.zip")),
              at(QStringLiteral("STOR incoming/TOOL.zip")));

    // Written outside the run: the next attempt must make the zip again, and both the local and
    // the stored copy hold only TOOL.EXE.
    m_root.writeBytes(QStringLiteral("files/TOOL.zip"), "not a zip");
    ASSERT_TRUE(attempt()) << transcript().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(zipMembers(m_server.stored(stored)), members);
    EXPECT_EQ(zipMembers(m_root.readBytes(QStringLiteral("files/TOOL.zip"))), members);
}

// An archive kept in the files folder under the zip's own name is that zip:
// it goes out as it is, with the logon, and is never copied over itself,
// whether the profile names it as it is or through a link.
TEST_F(FtpUploadTest, AnArchiveThatIsTheZipItselfGoesOutAsItIs)
{
    engine().USE_ZIP_FILE = true;
    const QByteArray bytes = archiveBytes(2500, 5);
    m_root.writeBytes(QStringLiteral("files/TOOL.zip"), bytes);
    const QString zip = m_root.file(QStringLiteral("files/TOOL.zip"));
    const QString link = m_root.file(QStringLiteral("dist/TOOL.zip"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(link).absolutePath()));
    // dist/TOOL.zip is a symbolic link to files/TOOL.zip; the profile's PATH is set to each in
    // turn below.
    ASSERT_TRUE(QFile::link(zip, link));
    // Fingerprint of the real zip before either attempt; both iterations compare against it.
    const QByteArray before = writtenAs(zip);
    for (const QString &path : {zip, link}) {
        SCOPED_TRACE(path.toStdString());
        m_workspace.application.PATH = path;
        m_global.session().runMonitor.ftplist.clear();
        ASSERT_TRUE(attempt()) << transcript().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(m_server.stored(QStringLiteral("users/ann/incoming/TOOL.zip")), bytes);
        EXPECT_EQ(writtenAs(zip), before) << "the zip was written over";
        const QStringList lines = transcript();
        // first() returns lines.size() when no line contains the part, so the first check proves a
        // STOR went out and the second puts the Preparing Zip File step before it.
        const auto first = [&lines](const QString &part) {
            return std::find_if(lines.begin(), lines.end(),
                                [&part](const QString &line) { return line.contains(part); }) -
                   lines.begin();
        };
        EXPECT_LT(first(QStringLiteral("STOR incoming/TOOL.zip")), qsizetype(lines.size()));
        EXPECT_LT(first(QStringLiteral("Preparing Zip File: ") + zip), first(QStringLiteral("STOR ")));
    }
}

// Two sites upload at once: each attempt took its engine and its text when
// it started, although the engine was changed for the second meanwhile, and
// each zip holds its own site's text although both have one name.
TEST_F(FtpUploadTest, AttemptsOfTwoSitesAtOnceEachSendWhatTheirEngineSaidAtTheStart)
{
    m_settings.FTPPassiveMode = true;
    engine().USE_ZIP_FILE = true;
    engine().setAddedText(AddedText::IncludeInZip);
    engine().FTP_FILENAME = QStringLiteral("READ.ME");
    engine().FTP_NEW = QStringLiteral("first %APPNAME%");
    engine().REMOTE_PATH = QStringLiteral("incoming/");
    std::optional<bool> first;
    std::optional<bool> second;
    FtpAttempt one(m_global.session().runMonitor);
    one.ApplySettings(m_settings);
    // UploadToSite returns before its callback runs; first stays empty until this attempt ends.
    m_upload->UploadToSite(one, [&](bool ok) { first = ok; });

    // Changing the engine now only affects the second attempt, which starts next under the name
    // Other with the path /pub/incoming/ from the root.
    engine().Name = QStringLiteral("Other");
    engine().FTP_NEW = QStringLiteral("second %APPNAME%");
    engine().REMOTE_PATH = QStringLiteral("/pub/incoming/");
    FtpAttempt two(m_global.session().runMonitor);
    two.ApplySettings(m_settings);
    m_upload->UploadToSite(two, [&](bool ok) { second = ok; });
    // What the first attempt reads from here on is no longer its site's.
    engine().FTP_NEW = QStringLiteral("neither");
    engine().REMOTE_PATH = QStringLiteral("nowhere/");

    // Waits for both callbacks, the attempts running side by side.
    ASSERT_TRUE(waitUntil([&] { return first && second; }, std::chrono::seconds(60)))
        << transcript().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(first, std::optional<bool>(true)) << transcript().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(second, std::optional<bool>(true)) << transcript().join(QLatin1Char('\n')).toStdString();
    // The two stored paths tell the sites apart: users/ann/incoming/ for the first, pub/incoming/
    // from the server's root for the second, each with the text its engine held when it started.
    EXPECT_EQ(zipMembers(m_server.stored(QStringLiteral("users/ann/incoming/TOOL.zip"))),
              (QStringList{member("TOOL.EXE", archiveBytes(3000)), member("READ.ME", "first My Tool\r\n")}));
    EXPECT_EQ(zipMembers(m_server.stored(QStringLiteral("pub/incoming/TOOL.zip"))),
              (QStringList{member("TOOL.EXE", archiveBytes(3000)), member("READ.ME", "second My Tool\r\n")}));
    // The two attempts' lines, in whatever order they ended.
    QStringList uploaded = m_log.runLog.filter(QStringLiteral("Uploaded TOOL.zip to "));
    // Sorting drops any dependence on which attempt finished first.
    uploaded.sort();
    EXPECT_EQ(uploaded, (QStringList{QStringLiteral("Uploaded TOOL.zip to Other"),
                                     QStringLiteral("Uploaded TOOL.zip to Simtel")}));
}
