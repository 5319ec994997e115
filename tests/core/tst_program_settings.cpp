#include "TempDataRoot.h"
#include "platform/CredentialStore.h"
#include "platform/FileError.h"
#include "store/SettingsStore.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

class ProgramSettingsTest : public ::testing::Test
{
protected:
    QByteArray fileBytes() const { return root.readBytes(QStringLiteral("settings.dat")); }
    void writeFile(const QByteArray &bytes) const { root.writeBytes(QStringLiteral("settings.dat"), bytes); }

    TempDataRoot root;
    MemoryCredentialStore credentials;
    SettingsStore store{root.file(QStringLiteral("settings.dat")), credentials};
};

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

TEST_F(ProgramSettingsTest, MissingFileGivesTheDefaultsAndCreatesNothing)
{
    ProgramSettings s;
    EXPECT_FALSE(store.LoadSettings(s));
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

TEST_F(ProgramSettingsTest, LoadReadsEveryKeyWithoutRegardToCase)
{
    writeFile("[settings]\r\nlastapploaded=Widget Pro\r\nSMTP= smtp.isp.net \r\nEMAIL=a@b.c\r\nNAME=Ann\r\n"
              "PROXY=px\r\nPROXYUSERNAME=ann\r\nPORT=8080\r\nFTPRetries=7\r\nHTTPTimeOut=25\r\n"
              "UseGridLines=1\r\nShowHints=0\r\nResetToNoPost=0\r\nFTPPassiveMode=1\r\n");
    credentials.write(QStringLiteral("PROXYPASSWORD"), QStringLiteral("pw"));
    ProgramSettings s;
    EXPECT_FALSE(store.LoadSettings(s));
    ProgramSettings expected;
    expected.LastAppLoaded = QStringLiteral("Widget Pro");
    expected.SMTP = QStringLiteral("smtp.isp.net");
    expected.EMAIL = QStringLiteral("a@b.c");
    expected.NAME = QStringLiteral("Ann");
    expected.PROXY = QStringLiteral("px");
    expected.PROXYUSERNAME = QStringLiteral("ann");
    expected.PROXYPASSWORD = QStringLiteral("pw");
    expected.PORT = QStringLiteral("8080");
    expected.FTPRetries = 7;
    expected.HTTPTimeOut = 25;
    expected.UseGridLines = true;
    expected.ShowHints = false;
    expected.ResetToNoPost = false;
    expected.FTPPassiveMode = true;
    EXPECT_TRUE(s == expected);
}

TEST_F(ProgramSettingsTest, NumbersThatDoNotParseReadAsTheirDefaults)
{
    struct Case
    {
        const char *value;
        int retries;      // default 3
        int timeout;      // default 60
        bool showHints;   // default on
        bool passiveMode; // default off
    };
    const Case cases[] = {
        {"abc", 3, 60, true, false},
        {"", 3, 60, true, false},
        {"12abc", 3, 60, true, false},
        {"0x1F", 31, 31, true, true},
        {"0", 0, 0, false, false},
        {"2", 2, 2, true, true},
        {"-4", -4, -4, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        const QByteArray v(c.value);
        writeFile("[SETTINGS]\r\nFTPRetries=" + v + "\r\nHTTPTimeOut=" + v + "\r\nShowHints=" + v
                  + "\r\nFTPPassiveMode=" + v + "\r\n");
        ProgramSettings s;
        store.LoadSettings(s);
        EXPECT_EQ(s.FTPRetries, c.retries);
        EXPECT_EQ(s.HTTPTimeOut, c.timeout);
        EXPECT_EQ(s.ShowHints, c.showHints);
        EXPECT_EQ(s.FTPPassiveMode, c.passiveMode);
    }
}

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

TEST_F(ProgramSettingsTest, DialogReadReplacesItsTwelveValuesOnly)
{
    writeFile("[SETTINGS]\r\nLastAppLoaded=OnDisk\r\nUseGridLines=1\r\nSMTP=disk.smtp\r\n");
    ProgramSettings s = dialogValues();
    s.LastAppLoaded = QStringLiteral("InMemory");
    s.UseGridLines = false;
    credentials.write(QStringLiteral("PROXYPASSWORD"), QStringLiteral("stored"));

    EXPECT_FALSE(store.ReadDialogSettings(s));
    EXPECT_EQ(s.LastAppLoaded, QStringLiteral("InMemory"));
    EXPECT_FALSE(s.UseGridLines);
    EXPECT_EQ(s.SMTP, QStringLiteral("disk.smtp"));
    EXPECT_TRUE(s.EMAIL.isEmpty());
    EXPECT_TRUE(s.PROXYUSERNAME.isEmpty());
    EXPECT_EQ(s.PROXYPASSWORD, QStringLiteral("stored"));
    EXPECT_EQ(s.PORT, QStringLiteral("80"));
    EXPECT_EQ(s.FTPRetries, 3);
    EXPECT_EQ(s.HTTPTimeOut, 60);
    EXPECT_TRUE(s.ShowHints);
    EXPECT_TRUE(s.ResetToNoPost);
    EXPECT_FALSE(s.FTPPassiveMode);
}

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

TEST_F(ProgramSettingsTest, StoringReplacesValuesInPlaceAndKeepsOtherLines)
{
    writeFile("; kept\r\n[SETTINGS]\r\nLastAppLoaded=Widget\r\nFTPRetries=75\r\nUseGridLines=1\r\n"
              "SMTP=old\r\n\r\n[Other]\r\nx=1\r\n");
    EXPECT_FALSE(store.StoreDialogSettings(dialogValues()));
    EXPECT_EQ(fileBytes(), QByteArray("; kept\r\n[SETTINGS]\r\nLastAppLoaded=Widget\r\nFTPRetries=50\r\n"
                                      "UseGridLines=1\r\nSMTP=mail.example.com\r\nEMAIL=me@example.com\r\n"
                                      "NAME=Jo Author\r\nPROXY=proxy.lan\r\nPROXYUSERNAME=jo\r\nPORT=3128\r\n"
                                      "HTTPTimeOut=10\r\nShowHints=0\r\nResetToNoPost=1\r\nFTPPassiveMode=1\r\n"
                                      "\r\n[Other]\r\nx=1\r\n"));
}

TEST_F(ProgramSettingsTest, PasswordFoundInTheFileMovesToTheCredentialStore)
{
    writeFile("[SETTINGS]\r\nPROXY=proxy.lan\r\nPROXYUSERNAME=jo\r\nPROXYPASSWORD=old secret\r\nPORT=3128\r\n");
    ProgramSettings s;
    EXPECT_FALSE(store.LoadSettings(s));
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

TEST_F(ProgramSettingsTest, EmptyPasswordKeyInTheFileLeavesTheStoredOne)
{
    writeFile("[SETTINGS]\r\nPROXYUSERNAME=jo\r\nPROXYPASSWORD=\r\n");
    credentials.write(QStringLiteral("PROXYPASSWORD"), QStringLiteral("kept"));
    ProgramSettings s;
    EXPECT_FALSE(store.LoadSettings(s));
    EXPECT_EQ(s.PROXYPASSWORD, QStringLiteral("kept"));
    EXPECT_EQ(fileBytes(), QByteArray("[SETTINGS]\r\nPROXYUSERNAME=jo\r\n"));
}

TEST_F(ProgramSettingsTest, FailedMoveKeepsThePasswordForTheRunAndTheFileAsItWas)
{
    const QByteArray original("[SETTINGS]\r\nPROXYUSERNAME=jo\r\nPROXYPASSWORD=old secret\r\n");
    writeFile(original);
    credentials.setAvailable(false);
    ProgramSettings s;
    const PasswordNotice notice = store.LoadSettings(s);
    EXPECT_EQ(notice.kind, PasswordNotice::NotMoved);
    EXPECT_FALSE(notice.message().isEmpty());
    EXPECT_EQ(s.PROXYPASSWORD, QStringLiteral("old secret"));
    EXPECT_EQ(fileBytes(), original);

    // Once the store is back, the next start completes the move.
    credentials.setAvailable(true);
    EXPECT_FALSE(store.LoadSettings(s));
    EXPECT_EQ(credentials.secrets().value(QStringLiteral("PROXYPASSWORD")), QStringLiteral("old secret"));
    EXPECT_FALSE(fileBytes().contains("old secret"));
}

TEST_F(ProgramSettingsTest, UnavailableStoreKeepsTheDialogPasswordForThisRunOnly)
{
    credentials.setAvailable(false);
    ProgramSettings s = dialogValues();
    const PasswordNotice stored = store.StoreDialogSettings(s);
    EXPECT_EQ(stored.kind, PasswordNotice::NotStored);
    EXPECT_TRUE(stored.message().contains(QStringLiteral("this session only")));
    // Everything else reached the file; the password did not.
    EXPECT_TRUE(fileBytes().contains("SMTP=mail.example.com\r\n"));
    EXPECT_FALSE(fileBytes().contains("s3cret"));
    EXPECT_FALSE(fileBytes().contains("PROXYPASSWORD"));

    // Opening the dialog again keeps the password of this run in memory.
    const PasswordNotice reread = store.ReadDialogSettings(s);
    EXPECT_EQ(reread.kind, PasswordNotice::NotRead);
    EXPECT_EQ(s.PROXYPASSWORD, QStringLiteral("s3cret!"));

    // Without a proxy user name no password is in use: nothing to tell.
    s.PROXYUSERNAME.clear();
    writeFile("[SETTINGS]\r\n");
    EXPECT_FALSE(store.ReadDialogSettings(s));
}

TEST_F(ProgramSettingsTest, ConfirmedPasswordRemovesAnOldClearTextCopy)
{
    struct Case
    {
        const char *name;
        QString password;
        bool storeAvailable;
        bool keyLeft;
    };
    const Case cases[] = {
        {"new password stored", QStringLiteral("new"), true, false},
        {"password cleared", QString(), true, false},
        {"password cleared, no store", QString(), false, false},
        {"new password, no store", QStringLiteral("new"), false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile("[SETTINGS]\r\nPROXYPASSWORD=old\r\n");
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
            EXPECT_EQ(credentials.secrets().value(QStringLiteral("PROXYPASSWORD"), QStringLiteral("none")),
                      c.password.isEmpty() ? QStringLiteral("none") : c.password);
        }
    }
}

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
    EXPECT_THROW(SettingsStore::SetUseGridLines(s, path, true), FileError);
    EXPECT_TRUE(s.UseGridLines);
}
