/*
 * Exercises SettingsStore against a temporary data directory and an in-memory credential store,
 * checking how the settings file is read, rewritten byte for byte, and how the proxy and mail
 * server passwords move between the file, memory and the credential store. Each test prepares file
 * bytes and secrets, then calls LoadSettings, ReadDialogSettings, StoreDialogSettings,
 * SaveSettings, ProvideProxyPassword, ProvideSmtpPassword or the static SetUseGridLines. It then
 * compares the struct, the exact file bytes, the stored secrets and the count of store calls. Some
 * state, such as a password already read or a notice already shown, lasts only for one
 * SettingsStore object, so several tests build a second store on the same file to stand for a
 * later start.
 */
#include "TempDataRoot.h"
#include "platform/CredentialStore.h"
#include "platform/FileError.h"
#include "store/SettingsStore.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Members are initialized in declaration order, so root and credentials must stay above store,
// whose constructor takes the file path from root and a reference to credentials.
class ProgramSettingsTest : public ::testing::Test
{
protected:
    // Raw bytes are compared rather than parsed values, so tests see exact CRLF endings, key order
    // and untouched foreign lines; reading a file that does not exist yields an empty array.
    QByteArray fileBytes() const { return root.readBytes(QStringLiteral("settings.dat")); }
    void writeFile(const QByteArray &bytes) const { root.writeBytes(QStringLiteral("settings.dat"), bytes); }

    TempDataRoot root;
    MemoryCredentialStore credentials;
    // Built fresh for each test; tests needing a second run build another SettingsStore on the
    // same path and credential store.
    SettingsStore store{root.file(QStringLiteral("settings.dat")), credentials};
};

// The twelve values the dialog edits: eleven go to the file and the password goes to the
// credential store. All but ResetToNoPost differ from the defaults checked in the first test, so a
// value left at its default shows up in a round trip.
ProgramSettings dialogValues()
{
    ProgramSettings s;
    s.SMTP = QStringLiteral("mail.example.com");
    s.EMAIL = QStringLiteral("me@example.com");
    s.NAME = QStringLiteral("Jo Author");
    s.PROXY = QStringLiteral("proxy.lan");
    s.PROXYUSERNAME = QStringLiteral("jo");
    s.PROXYPASSWORD = QStringLiteral("s3cret!");
    s.PORT = QStringLiteral("3128");
    s.FTPRetries = 50;
    s.HTTPTimeOut = 10;
    s.ShowHints = false;
    s.ResetToNoPost = true;
    s.FTPPassiveMode = true;
    return s;
}

} // namespace

// Loading with no file leaves every default in place and must not create the file, as the
// existence check confirms.
TEST_F(ProgramSettingsTest, MissingFileGivesTheDefaultsAndCreatesNothing)
{
    ProgramSettings s;
    store.LoadSettings(s);
    EXPECT_EQ(s.PORT, QStringLiteral("80"));
    EXPECT_EQ(s.FTPRetries, 3);
    EXPECT_EQ(s.HTTPTimeOut, 60);
    EXPECT_TRUE(s.ShowHints);
    EXPECT_TRUE(s.ResetToNoPost);
    EXPECT_FALSE(s.FTPPassiveMode);
    EXPECT_FALSE(s.UseGridLines);
    EXPECT_TRUE(s.LastAppLoaded.isEmpty());
    EXPECT_TRUE(s.SMTP.isEmpty() && s.EMAIL.isEmpty() && s.NAME.isEmpty());
    EXPECT_TRUE(s.PROXY.isEmpty() && s.PROXYUSERNAME.isEmpty() && s.PROXYPASSWORD.isEmpty());
    EXPECT_FALSE(root.readBytes(QStringLiteral("settings.dat")).size());
    EXPECT_FALSE(QFileInfo::exists(root.file(QStringLiteral("settings.dat"))));
}

// The section name and the LastAppLoaded key are written in lower case, and the SMTP value has
// surrounding spaces, so this shows both case-insensitive matching and trimming of values.
TEST_F(ProgramSettingsTest, LoadReadsEveryKeyWithoutRegardToCase)
{
    writeFile("[settings]\r\nlastapploaded=Widget Pro\r\nSMTP= smtp.isp.net \r\nEMAIL=a@b.c\r\nNAME=Ann\r\n"
              "PROXY=px\r\nPROXYUSERNAME=ann\r\nPORT=8080\r\nFTPRetries=7\r\nHTTPTimeOut=25\r\n"
              "UseGridLines=1\r\nShowHints=0\r\nResetToNoPost=0\r\nFTPPassiveMode=1\r\n");
    credentials.write(QStringLiteral("PROXYPASSWORD"), QStringLiteral("pw"));
    ProgramSettings s;
    store.LoadSettings(s);
    ProgramSettings expected;
    expected.LastAppLoaded = QStringLiteral("Widget Pro");
    expected.SMTP = QStringLiteral("smtp.isp.net");
    expected.EMAIL = QStringLiteral("a@b.c");
    expected.NAME = QStringLiteral("Ann");
    expected.PROXY = QStringLiteral("px");
    expected.PROXYUSERNAME = QStringLiteral("ann");
    expected.PORT = QStringLiteral("8080");
    expected.FTPRetries = 7;
    expected.HTTPTimeOut = 25;
    expected.UseGridLines = true;
    expected.ShowHints = false;
    expected.ResetToNoPost = false;
    expected.FTPPassiveMode = true;
    // The whole-struct comparison passes with an empty expected password, so LoadSettings did not
    // take the password from the credential store.
    EXPECT_TRUE(s == expected);

    // The password comes from the credential store when it is needed.
    EXPECT_FALSE(store.ReadDialogSettings(s));
    // A falsy notice means nothing needs telling; the password arrives only through the dialog
    // read.
    EXPECT_EQ(s.PROXYPASSWORD, QStringLiteral("pw"));
}

TEST_F(ProgramSettingsTest, NumbersThatDoNotParseReadAsTheirDefaults)
{
    // Each row puts the same text into two numeric keys and two boolean keys, so one value shows
    // how both kinds parse.
    struct Case
    {
        const char *value;
        int retries;      // default 3
        int timeout;      // default 60
        bool showHints;   // default on
        bool passiveMode; // default off
    };
    // A value must parse whole: "12abc" falls back like "abc" and the empty string. "0x1F" reads
    // as 31, so a hex prefix is accepted. Booleans are numbers too: 0 is false and any other
    // number that parses, even -4 or 2, is true.
    const Case cases[] = {
        {"abc", 3, 60, true, false},  {"", 3, 60, true, false},  {"12abc", 3, 60, true, false},
        {"0x1F", 31, 31, true, true}, {"0", 0, 0, false, false}, {"2", 2, 2, true, true},
        {"-4", -4, -4, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        const QByteArray v(c.value);
        // The section header is upper case here while the test above used lower case; both are
        // found.
        writeFile("[SETTINGS]\r\nFTPRetries=" + v + "\r\nHTTPTimeOut=" + v + "\r\nShowHints=" + v +
                  "\r\nFTPPassiveMode=" + v + "\r\n");
        ProgramSettings s;
        store.LoadSettings(s);
        EXPECT_EQ(s.FTPRetries, c.retries);
        EXPECT_EQ(s.HTTPTimeOut, c.timeout);
        EXPECT_EQ(s.ShowHints, c.showHints);
        EXPECT_EQ(s.FTPPassiveMode, c.passiveMode);
    }
}

// Loading keeps 75 retries and a 5 second timeout as they stand rather than pulling them into any
// range.
TEST_F(ProgramSettingsTest, MemoryKeepsValuesOutsideTheDialogLimitsUntilStored)
{
    writeFile("[SETTINGS]\r\nFTPRetries=75\r\nHTTPTimeOut=5\r\n");
    const QByteArray before = fileBytes();
    ProgramSettings s;
    store.LoadSettings(s);
    EXPECT_EQ(s.FTPRetries, 75);
    EXPECT_EQ(s.HTTPTimeOut, 5);

    // Opening the dialog reads the file again; cancelling it stores nothing.
    store.ReadDialogSettings(s);
    EXPECT_EQ(s.FTPRetries, 75);
    EXPECT_EQ(fileBytes(), before);
}

// The dialog read overwrites every one of the twelve dialog fields from the file, falling back to
// defaults for missing keys (EMAIL empty, PORT "80"), while LastAppLoaded and UseGridLines keep
// their in-memory values despite differing keys on disk.
TEST_F(ProgramSettingsTest, DialogReadReplacesItsTwelveValuesOnly)
{
    writeFile(
        "[SETTINGS]\r\nLastAppLoaded=OnDisk\r\nUseGridLines=1\r\nSMTP=disk.smtp\r\nPROXYUSERNAME=ann\r\n");
    ProgramSettings s = dialogValues();
    s.LastAppLoaded = QStringLiteral("InMemory");
    s.UseGridLines = false;
    credentials.write(QStringLiteral("PROXYPASSWORD"), QStringLiteral("stored"));

    EXPECT_FALSE(store.ReadDialogSettings(s));
    EXPECT_EQ(s.LastAppLoaded, QStringLiteral("InMemory"));
    EXPECT_FALSE(s.UseGridLines);
    EXPECT_EQ(s.SMTP, QStringLiteral("disk.smtp"));
    EXPECT_TRUE(s.EMAIL.isEmpty());
    EXPECT_EQ(s.PROXYUSERNAME, QStringLiteral("ann"));
    // The password comes from the credential store because the file holds a proxy user name.
    EXPECT_EQ(s.PROXYPASSWORD, QStringLiteral("stored"));
    EXPECT_EQ(s.PORT, QStringLiteral("80"));
    EXPECT_EQ(s.FTPRetries, 3);
    EXPECT_EQ(s.HTTPTimeOut, 60);
    EXPECT_TRUE(s.ShowHints);
    EXPECT_TRUE(s.ResetToNoPost);
    EXPECT_FALSE(s.FTPPassiveMode);
}

// On a missing file the store creates a [SETTINGS] section and writes the eleven keys in this
// fixed order with CRLF endings and booleans as 0 or 1; the password appears only among the
// secrets.
TEST_F(ProgramSettingsTest, StoringWritesTheElevenKeysInOrderAndThePasswordElsewhere)
{
    EXPECT_FALSE(store.StoreDialogSettings(dialogValues()));
    EXPECT_EQ(fileBytes(), QByteArray("[SETTINGS]\r\n"
                                      "SMTP=mail.example.com\r\n"
                                      "EMAIL=me@example.com\r\n"
                                      "NAME=Jo Author\r\n"
                                      "PROXY=proxy.lan\r\n"
                                      "PROXYUSERNAME=jo\r\n"
                                      "PORT=3128\r\n"
                                      "FTPRetries=50\r\n"
                                      "HTTPTimeOut=10\r\n"
                                      "ShowHints=0\r\n"
                                      "ResetToNoPost=1\r\n"
                                      "FTPPassiveMode=1\r\n"));
    EXPECT_EQ(credentials.secrets().value(QStringLiteral("PROXYPASSWORD")), QStringLiteral("s3cret!"));

    ProgramSettings back;
    store.LoadSettings(back);
    ProgramSettings expected = dialogValues();
    EXPECT_TRUE(back == expected);
}

// Keys already present keep their line and position (FTPRetries stays between LastAppLoaded and
// UseGridLines). The missing keys follow in the fixed order after the section's last key and
// before the blank line. The comment line, LastAppLoaded, UseGridLines and the [Other] section are
// kept byte for byte.
TEST_F(ProgramSettingsTest, StoringReplacesValuesInPlaceAndKeepsOtherLines)
{
    writeFile("; kept\r\n[SETTINGS]\r\nLastAppLoaded=Widget\r\nFTPRetries=75\r\nUseGridLines=1\r\n"
              "SMTP=old\r\n\r\n[Other]\r\nx=1\r\n");
    EXPECT_FALSE(store.StoreDialogSettings(dialogValues()));
    EXPECT_EQ(fileBytes(),
              QByteArray("; kept\r\n[SETTINGS]\r\nLastAppLoaded=Widget\r\nFTPRetries=50\r\n"
                         "UseGridLines=1\r\nSMTP=mail.example.com\r\nEMAIL=me@example.com\r\n"
                         "NAME=Jo Author\r\nPROXY=proxy.lan\r\nPROXYUSERNAME=jo\r\nPORT=3128\r\n"
                         "HTTPTimeOut=10\r\nShowHints=0\r\nResetToNoPost=1\r\nFTPPassiveMode=1\r\n"
                         "\r\n[Other]\r\nx=1\r\n"));
}

// A clear-text password left in an older file is moved to the credential store lazily rather than
// on load.
TEST_F(ProgramSettingsTest, PasswordFoundInTheFileMovesToTheCredentialStore)
{
    const QByteArray original(
        "[SETTINGS]\r\nPROXY=proxy.lan\r\nPROXYUSERNAME=jo\r\nPROXYPASSWORD=old secret\r\n"
        "PORT=3128\r\n");
    writeFile(original);
    ProgramSettings s;
    // The first display uses it as it is; the move waits until the store is needed.
    store.LoadSettings(s);
    EXPECT_EQ(s.PROXYPASSWORD, QStringLiteral("old secret"));
    EXPECT_EQ(fileBytes(), original);
    // Providing the password performs the move: the value goes to the store, its line leaves the
    // file and memory keeps the same value.
    EXPECT_FALSE(store.ProvideProxyPassword(s));
    EXPECT_EQ(s.PROXYPASSWORD, QStringLiteral("old secret"));
    EXPECT_EQ(credentials.secrets().value(QStringLiteral("PROXYPASSWORD")), QStringLiteral("old secret"));
    EXPECT_EQ(fileBytes(), QByteArray("[SETTINGS]\r\nPROXY=proxy.lan\r\nPROXYUSERNAME=jo\r\nPORT=3128\r\n"));

    // The dialog's read migrates the same way.
    writeFile("[SETTINGS]\r\nproxypassword=newer\r\n");
    EXPECT_FALSE(store.ReadDialogSettings(s));
    EXPECT_EQ(s.PROXYPASSWORD, QStringLiteral("newer"));
    EXPECT_EQ(credentials.secrets().value(QStringLiteral("PROXYPASSWORD")), QStringLiteral("newer"));
    EXPECT_EQ(fileBytes(), QByteArray("[SETTINGS]\r\n"));
}

// An empty PROXYPASSWORD line is dropped from the file but does not overwrite the stored secret
// with an empty one.
TEST_F(ProgramSettingsTest, EmptyPasswordKeyInTheFileLeavesTheStoredOne)
{
    writeFile("[SETTINGS]\r\nPROXYUSERNAME=jo\r\nPROXYPASSWORD=\r\n");
    credentials.write(QStringLiteral("PROXYPASSWORD"), QStringLiteral("kept"));
    ProgramSettings s;
    EXPECT_FALSE(store.ReadDialogSettings(s));
    EXPECT_EQ(s.PROXYPASSWORD, QStringLiteral("kept"));
    EXPECT_EQ(fileBytes(), QByteArray("[SETTINGS]\r\nPROXYUSERNAME=jo\r\n"));
}

// When the store cannot take the password, the NotMoved notice is returned, memory keeps the
// password and the file keeps its line, so nothing is lost before the move succeeds.
TEST_F(ProgramSettingsTest, FailedMoveKeepsThePasswordForTheRunAndTheFileAsItWas)
{
    const QByteArray original("[SETTINGS]\r\nPROXYUSERNAME=jo\r\nPROXYPASSWORD=old secret\r\n");
    writeFile(original);
    credentials.setAvailable(false);
    ProgramSettings s;
    const PasswordNotice notice = store.ReadDialogSettings(s);
    EXPECT_EQ(notice.kind, PasswordNotice::NotMoved);
    EXPECT_EQ(notice.message(),
              QStringLiteral("The desktop key ring is locked or not available; the proxy password "
                             "stays in \"settings.dat\" until it can be moved to the key ring."));
    EXPECT_EQ(s.PROXYPASSWORD, QStringLiteral("old secret"));
    EXPECT_EQ(fileBytes(), original);

    // Once the store is back, the next start completes the move.
    credentials.setAvailable(true);
    // A new store object stands for the next start; with the store available again its dialog read
    // completes the move and returns no notice.
    SettingsStore nextStart(root.file(QStringLiteral("settings.dat")), credentials);
    EXPECT_FALSE(nextStart.ReadDialogSettings(s));
    EXPECT_EQ(credentials.secrets().value(QStringLiteral("PROXYPASSWORD")), QStringLiteral("old secret"));
    EXPECT_FALSE(fileBytes().contains("old secret"));
}

// An unavailable store during a save returns NotStored; every other key is still written, and the
// password is neither written to the file nor kept under its key there.
TEST_F(ProgramSettingsTest, UnavailableStoreKeepsTheDialogPasswordForThisRunOnly)
{
    credentials.setAvailable(false);
    ProgramSettings s = dialogValues();
    const PasswordNotice stored = store.StoreDialogSettings(s);
    EXPECT_EQ(stored.kind, PasswordNotice::NotStored);
    EXPECT_EQ(stored.message(),
              QStringLiteral("The desktop key ring is locked or not available; the proxy password "
                             "is kept until Sendora closes."));
    // Everything else reached the file; the password did not.
    EXPECT_TRUE(fileBytes().contains("SMTP=mail.example.com\r\n"));
    EXPECT_FALSE(fileBytes().contains("s3cret"));
    EXPECT_FALSE(fileBytes().contains("PROXYPASSWORD"));

    // Opening the dialog again keeps the password of this run in memory,
    // without asking the store or telling the user again.
    const int calls = credentials.calls();
    EXPECT_FALSE(store.ReadDialogSettings(s));
    EXPECT_EQ(s.PROXYPASSWORD, QStringLiteral("s3cret!"));
    EXPECT_EQ(credentials.calls(), calls);

    // Without a proxy user name no password is in use: nothing to tell.
    s.PROXYUSERNAME.clear();
    // With the user name cleared and a file holding no user name, no password is in use, so no
    // notice is returned.
    writeFile("[SETTINGS]\r\n");
    EXPECT_FALSE(store.ReadDialogSettings(s));
}

TEST_F(ProgramSettingsTest, ConfirmedPasswordRemovesAnOldClearTextCopy)
{
    // Each row starts from a clear-text password "old" in the file and "older" in the store, then
    // saves the dialog with a new or cleared password while the store is available or not.
    struct Case
    {
        const char *name;
        QString password;
        bool storeAvailable;
        bool keyLeft;
    };
    // Traced: with the store available the file line goes and the store holds the new value or
    // nothing; a cleared password removes the line even without a store; a new password without a
    // store leaves the old line, since the store did not confirm the new one.
    const Case cases[] = {
        {"new password stored", QStringLiteral("new"), true, false},
        {"password cleared", QString(), true, false},
        {"password cleared, no store", QString(), false, false},
        {"new password, no store", QStringLiteral("new"), false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile("[SETTINGS]\r\nPROXYPASSWORD=old\r\n");
        // The store is made available only to seed "older", then set to the row's state before the
        // save.
        credentials.setAvailable(true);
        credentials.write(QStringLiteral("PROXYPASSWORD"), QStringLiteral("older"));
        credentials.setAvailable(c.storeAvailable);
        ProgramSettings s = dialogValues();
        s.PROXYPASSWORD = c.password;
        store.StoreDialogSettings(s);
        EXPECT_EQ(fileBytes().contains("PROXYPASSWORD"), c.keyLeft);
        EXPECT_FALSE(fileBytes().contains("new"));
        credentials.setAvailable(true);
        if (c.storeAvailable) {
            // "none" is the fallback when the key is absent, so a cleared password must delete the
            // stored secret rather than store an empty one.
            EXPECT_EQ(credentials.secrets().value(QStringLiteral("PROXYPASSWORD"), QStringLiteral("none")),
                      c.password.isEmpty() ? QStringLiteral("none") : c.password);
        }
    }
}

// SaveSettings touches only LastAppLoaded, replacing it in place; the dialog values and
// UseGridLines in memory are not written and no secret is stored.
TEST_F(ProgramSettingsTest, SaveSettingsWritesOnlyTheLastApplication)
{
    writeFile("[SETTINGS]\r\nSMTP=disk\r\nLastAppLoaded=Old\r\n");
    ProgramSettings s = dialogValues();
    s.LastAppLoaded = QStringLiteral("Widget Pro");
    s.UseGridLines = true;
    store.SaveSettings(s);
    EXPECT_EQ(fileBytes(), QByteArray("[SETTINGS]\r\nSMTP=disk\r\nLastAppLoaded=Widget Pro\r\n"));
    EXPECT_TRUE(credentials.secrets().isEmpty());
}

// SetUseGridLines is static and takes the path directly, updating both the struct and the file at
// once, creating the section when the file is absent.
TEST_F(ProgramSettingsTest, GridLinesAreWrittenAtOnce)
{
    ProgramSettings s;
    SettingsStore::SetUseGridLines(s, root.file(QStringLiteral("settings.dat")), true);
    EXPECT_TRUE(s.UseGridLines);
    EXPECT_EQ(fileBytes(), QByteArray("[SETTINGS]\r\nUseGridLines=1\r\n"));
    SettingsStore::SetUseGridLines(s, root.file(QStringLiteral("settings.dat")), false);
    EXPECT_FALSE(s.UseGridLines);
    EXPECT_EQ(fileBytes(), QByteArray("[SETTINGS]\r\nUseGridLines=0\r\n"));
}

// Writing the file fails with FileError whose message names the path, and the failure comes before
// the password reaches the credential store.
TEST_F(ProgramSettingsTest, UnwritableFileStopsBeforeThePasswordIsStored)
{
    // A plain file where the data root's directory should be.
    root.writeBytes(QStringLiteral("blocked"), "x");
    const QString path = root.file(QStringLiteral("blocked/settings.dat"));
    SettingsStore blocked(path, credentials);
    try {
        blocked.StoreDialogSettings(dialogValues());
        FAIL() << "no error";
    } catch (const FileError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Unable to write to ") + path);
    }
    EXPECT_TRUE(credentials.secrets().isEmpty());

    ProgramSettings s;
    // The static setter also throws, yet the struct already holds the new value, as the next check
    // expects.
    EXPECT_THROW(SettingsStore::SetUseGridLines(s, path, true), FileError);
    EXPECT_TRUE(s.UseGridLines);
}

// At start-up LoadSettings and SaveSettings make no store call in any row, even with a proxy user
// name or an unavailable store; only a clear-text password in the file reaches memory, unchanged,
// and the file is not rewritten.
TEST_F(ProgramSettingsTest, FirstDisplayLeavesTheCredentialStoreAlone)
{
    struct Case
    {
        const char *name;
        QByteArray file;
        bool storeAvailable;
        const char *password;
    };
    const Case cases[] = {
        {"no proxy user", "[SETTINGS]\r\nPROXY=proxy.lan\r\n", true, ""},
        {"proxy user", "[SETTINGS]\r\nPROXY=proxy.lan\r\nPROXYUSERNAME=jo\r\n", true, ""},
        {"proxy user, no store", "[SETTINGS]\r\nPROXY=proxy.lan\r\nPROXYUSERNAME=jo\r\n", false, ""},
        {"password in the file", "[SETTINGS]\r\nPROXYUSERNAME=jo\r\nPROXYPASSWORD=old\r\n", true, "old"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A separate credential store per row keeps call counts independent; it is seeded with
        // "stored" so any read would show up in the password.
        MemoryCredentialStore fresh;
        fresh.write(QStringLiteral("PROXYPASSWORD"), QStringLiteral("stored"));
        fresh.setAvailable(c.storeAvailable);
        const int before = fresh.calls();
        writeFile(c.file);
        SettingsStore startUp(root.file(QStringLiteral("settings.dat")), fresh);
        ProgramSettings s;
        startUp.LoadSettings(s);
        EXPECT_EQ(fresh.calls(), before);
        EXPECT_EQ(s.PROXYPASSWORD, QString::fromLatin1(c.password));
        EXPECT_EQ(fileBytes(), c.file);
        // Closing writes the last application only: no store either.
        startUp.SaveSettings(s);
        EXPECT_EQ(fresh.calls(), before);
    }
}

// Rows share one store object, so the cached password from the fourth row explains why the fifth
// makes no new call.
TEST_F(ProgramSettingsTest, PasswordIsReadOnceWhenAProxyWithAUserNameNeedsIt)
{
    credentials.write(QStringLiteral("PROXYPASSWORD"), QStringLiteral("pw"));
    const int before = credentials.calls();
    struct Case
    {
        const char *name;
        const char *proxy;
        const char *user;
        const char *password;
        int readsSoFar;
    };
    // In order, on one store: a row finds what the rows before it left.
    const Case cases[] = {
        {"no proxy", "", "jo", "", 0},
        {"proxy of three characters", "px1", "jo", "", 0},
        {"proxy without a user name", "proxy.lan", "", "", 0},
        {"proxy with a user name", "proxy.lan", "jo", "pw", 1},
        {"again, known in this run", "proxy.lan", "jo", "pw", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProgramSettings s;
        s.PROXY = QString::fromLatin1(c.proxy);
        s.PROXYUSERNAME = QString::fromLatin1(c.user);
        EXPECT_FALSE(store.ProvideProxyPassword(s));
        EXPECT_EQ(s.PROXYPASSWORD, QString::fromLatin1(c.password));
        EXPECT_EQ(credentials.calls(), before + c.readsSoFar);
    }

    // The dialog of a run that knows no user name does not ask the store.
    writeFile("[SETTINGS]\r\nPROXY=proxy.lan\r\n");
    // A fresh store whose file has no user name clears a leftover password in memory on the dialog
    // read without any call, keeping the count at one read.
    SettingsStore noUser(root.file(QStringLiteral("settings.dat")), credentials);
    ProgramSettings s;
    s.PROXYPASSWORD = QStringLiteral("left over");
    EXPECT_FALSE(noUser.ReadDialogSettings(s));
    EXPECT_TRUE(s.PROXYPASSWORD.isEmpty());
    EXPECT_EQ(credentials.calls(), before + 1);
}

// After the dialog read supplied "pw", confirming the unchanged password makes no call; a changed
// one costs exactly one write.
TEST_F(ProgramSettingsTest, ConfirmingTheDialogAsksTheStoreOnlyForAChange)
{
    writeFile("[SETTINGS]\r\nPROXYUSERNAME=jo\r\n");
    credentials.write(QStringLiteral("PROXYPASSWORD"), QStringLiteral("pw"));
    ProgramSettings s;
    store.ReadDialogSettings(s);
    int calls = credentials.calls();
    EXPECT_FALSE(store.StoreDialogSettings(s));
    EXPECT_EQ(credentials.calls(), calls);

    s.PROXYPASSWORD = QStringLiteral("new");
    EXPECT_FALSE(store.StoreDialogSettings(s));
    EXPECT_EQ(credentials.calls(), ++calls);
    EXPECT_EQ(credentials.secrets().value(QStringLiteral("PROXYPASSWORD")), QStringLiteral("new"));

    // A run that never read the password, without a user name or password,
    // has nothing to store or forget.
    SettingsStore noProxy(root.file(QStringLiteral("settings.dat")), credentials);
    ProgramSettings empty;
    EXPECT_FALSE(noProxy.StoreDialogSettings(empty));
    EXPECT_EQ(credentials.calls(), calls);
    EXPECT_EQ(credentials.secrets().value(QStringLiteral("PROXYPASSWORD")), QStringLiteral("new"));
}

// The NotRead notice comes once per store object: later reads and saves still try the store but
// return no notice. A typed password stays in memory only, never in the file, and a new store
// object tells again.
TEST_F(ProgramSettingsTest, TroubleWithTheStoreIsToldOncePerRun)
{
    writeFile("[SETTINGS]\r\nPROXY=proxy.lan\r\nPROXYUSERNAME=jo\r\n");
    credentials.setAvailable(false);
    const QString sentence = QStringLiteral(
        "The desktop key ring is locked or not available; the proxy password is kept until Sendora closes.");
    ProgramSettings s;
    const PasswordNotice first = store.ReadDialogSettings(s);
    EXPECT_EQ(first.kind, PasswordNotice::NotRead);
    EXPECT_EQ(first.message(), sentence);
    // Each later need still tries the store, which may have been unlocked meanwhile, but tells nothing.
    EXPECT_FALSE(store.ProvideProxyPassword(s));
    EXPECT_FALSE(store.ReadDialogSettings(s));
    s.PROXYPASSWORD = QStringLiteral("typed");
    EXPECT_FALSE(store.StoreDialogSettings(s));
    EXPECT_EQ(s.PROXYPASSWORD, QStringLiteral("typed"));
    EXPECT_FALSE(store.ProvideProxyPassword(s));
    EXPECT_EQ(s.PROXYPASSWORD, QStringLiteral("typed"));
    EXPECT_FALSE(fileBytes().contains("typed"));

    // The next start tells again.
    SettingsStore nextStart(root.file(QStringLiteral("settings.dat")), credentials);
    EXPECT_EQ(nextStart.ReadDialogSettings(s).message(), sentence);
}

// LoadSettings on a missing file leaves FTPTLS off; storing with it off adds no key.
TEST_F(ProgramSettingsTest, FtpTlsIsOffUntilChosenAndItsKeyIsWrittenOnceChosen)
{
    ProgramSettings s = dialogValues();
    store.LoadSettings(s);
    EXPECT_FALSE(s.FTPTLS);
    // A file without the key keeps without it while TLS stays off.
    store.StoreDialogSettings(s);
    EXPECT_FALSE(fileBytes().contains("FTPTLS"));

    s.FTPTLS = true;
    // Once on, the key is appended at the end and reads back true.
    store.StoreDialogSettings(s);
    EXPECT_TRUE(fileBytes().endsWith("\r\nFTPTLS=1\r\n")) << fileBytes().constData();
    ProgramSettings back;
    store.LoadSettings(back);
    EXPECT_TRUE(back.FTPTLS);

    s.FTPTLS = false;
    // Turning it off again writes "FTPTLS=0" rather than removing the key, unlike the transfer
    // limits below.
    store.StoreDialogSettings(s);
    EXPECT_TRUE(fileBytes().endsWith("FTPTLS=0\r\n"));
    store.LoadSettings(back);
    EXPECT_FALSE(back.FTPTLS);
}

// The mail server password follows the proxy password's rules with its own key and user name.
TEST_F(ProgramSettingsTest, MailServerPasswordIsKeptLikeTheProxyPassword)
{
    // An older file with the password in the clear and no mail login: the
    // first display takes it into memory without asking the store.
    writeFile("[SETTINGS]\r\nSMTP=mail.lan\r\nSMTPPORT=587\r\nSMTPSECURITY=9\r\nSMTPPASSWORD=old m41l\r\n");
    ProgramSettings s;
    store.LoadSettings(s);
    EXPECT_EQ(s.SMTPPORT, 587);
    // SMTPSECURITY keeps 9 as read; loading applies no range to it.
    EXPECT_EQ(s.SMTPSECURITY, 9); // as the file says; the client takes an unknown number as the default
    EXPECT_EQ(s.SMTPPASSWORD, QStringLiteral("old m41l"));
    EXPECT_EQ(credentials.calls(), 0);
    // Without a mail server user name nothing needs it.
    EXPECT_FALSE(store.ProvideSmtpPassword(s));
    EXPECT_EQ(credentials.calls(), 0);

    // The dialog moves it to the store and out of the file.
    EXPECT_FALSE(store.ReadDialogSettings(s));
    EXPECT_EQ(credentials.secrets().value(QStringLiteral("SMTPPASSWORD")), QStringLiteral("old m41l"));
    EXPECT_FALSE(fileBytes().contains("m41l"));

    // A later run with a login reads it from the store when a message goes out.
    s.SMTPUSERNAME = QStringLiteral("jo");
    // Storing the user name lets a later store object read the password once a message needs it;
    // LoadSettings alone leaves it empty.
    EXPECT_FALSE(store.StoreDialogSettings(s));
    SettingsStore later(root.file(QStringLiteral("settings.dat")), credentials);
    ProgramSettings next;
    later.LoadSettings(next);
    EXPECT_TRUE(next.SMTPPASSWORD.isEmpty());
    EXPECT_EQ(next.SMTPUSERNAME, QStringLiteral("jo"));
    EXPECT_FALSE(later.ProvideSmtpPassword(next));
    EXPECT_EQ(next.SMTPPASSWORD, QStringLiteral("old m41l"));

    // A store that cannot take a new one: kept in memory, told as the mail server's.
    credentials.setAvailable(false);
    next.SMTPPASSWORD = QStringLiteral("new one");
    // The NotStored notice names the mail server password rather than the proxy one, and the new
    // value stays out of the file.
    const PasswordNotice notice = later.StoreDialogSettings(next);
    EXPECT_EQ(notice.kind, PasswordNotice::NotStored);
    EXPECT_TRUE(notice.message().contains(QStringLiteral("the mail server password")))
        << notice.message().toStdString();
    EXPECT_FALSE(fileBytes().contains("new one"));
}

// Defaults are 60 seconds, 60 seconds and 64 << 20 bytes (67108864); each key is written only
// while its value differs and removed when it returns to the default.
TEST_F(ProgramSettingsTest, TransferLimitsAreWrittenOnlyWhenTheyDifferFromTheirDefaults)
{
    ProgramSettings s = dialogValues();
    store.LoadSettings(s);
    EXPECT_EQ(s.FTPTimeOut, 60);
    EXPECT_EQ(s.SMTPTimeOut, 60);
    EXPECT_EQ(s.UPDATEMAXBYTES, 64 << 20);
    store.StoreDialogSettings(s);
    for (const char *key : {"FTPTimeOut", "SMTPTimeOut", "UPDATEMAXBYTES"})
        EXPECT_FALSE(fileBytes().contains(key)) << key;

    s.FTPTimeOut = 15;
    s.SMTPTimeOut = 120;
    // 5 << 30 is 5368709120, past 32 bits, so writing and reading must keep the full 64-bit size.
    s.UPDATEMAXBYTES = qint64(5) << 30; // beyond 32 bits
    store.StoreDialogSettings(s);
    EXPECT_TRUE(fileBytes().endsWith("FTPTimeOut=15\r\nSMTPTimeOut=120\r\nUPDATEMAXBYTES=5368709120\r\n"))
        << fileBytes().constData();
    ProgramSettings back;
    store.LoadSettings(back);
    EXPECT_EQ(back.FTPTimeOut, 15);
    EXPECT_EQ(back.SMTPTimeOut, 120);
    EXPECT_EQ(back.UPDATEMAXBYTES, qint64(5) << 30);

    // Back at the defaults the keys leave the file; a size that is no
    // positive number reads as the default.
    back.FTPTimeOut = back.SMTPTimeOut = 60;
    back.UPDATEMAXBYTES = ProgramSettings::DefaultUPDATEMAXBYTES;
    store.StoreDialogSettings(back);
    for (const char *key : {"FTPTimeOut", "SMTPTimeOut", "UPDATEMAXBYTES"})
        EXPECT_FALSE(fileBytes().contains(key)) << fileBytes().constData();
    // A size that is negative, zero or not a number reads as DefaultUPDATEMAXBYTES.
    for (const char *size : {"-5", "lots", "0"}) {
        writeFile(QByteArray("[SETTINGS]\r\nUPDATEMAXBYTES=") + size + "\r\n");
        store.LoadSettings(back);
        EXPECT_EQ(back.UPDATEMAXBYTES, ProgramSettings::DefaultUPDATEMAXBYTES) << size;
    }
}

// SitesAtOnce defaults to 1 and is written only when it differs; setting it back to 1 removes the
// key so the file matches the earlier snapshot exactly.
TEST_F(ProgramSettingsTest, SitesAtOnceIsWrittenOnlyWhenNotOneAndReadWithinItsLimits)
{
    ProgramSettings s = dialogValues();
    store.LoadSettings(s);
    EXPECT_EQ(s.SitesAtOnce, 1);
    store.StoreDialogSettings(s);
    const QByteArray untouched = fileBytes();
    EXPECT_FALSE(untouched.contains("SitesAtOnce")) << untouched.constData();

    s.SitesAtOnce = 8;
    store.StoreDialogSettings(s);
    EXPECT_TRUE(fileBytes().endsWith("SitesAtOnce=8\r\n")) << fileBytes().constData();
    ProgramSettings back;
    store.LoadSettings(back);
    EXPECT_EQ(back.SitesAtOnce, 8);

    // Back at one the key leaves the file, which is as it was before.
    back.SitesAtOnce = 1;
    store.StoreDialogSettings(back);
    EXPECT_EQ(fileBytes(), untouched);

    // Reading clamps: zero, negatives and unparsable text give 1, anything above 16 gives 16, and
    // 2 through 16 are kept.
    const struct
    {
        const char *value;
        int read;
    } cases[] = {{"0", 1}, {"-3", 1}, {"16", 16}, {"17", 16}, {"999", 16}, {"lots", 1}, {"2", 2}};
    for (const auto &c : cases) {
        writeFile(QByteArray("[SETTINGS]\r\nSitesAtOnce=") + c.value + "\r\n");
        ProgramSettings read;
        store.LoadSettings(read);
        EXPECT_EQ(read.SitesAtOnce, c.read) << c.value;
    }
}
