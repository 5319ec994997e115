#include "TempDataRoot.h"
#include "platform/CredentialStore.h"
#include "platform/SessionBus.h"
#include "store/SettingsStore.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The real secret service of the session (scripts/test starts one with an
// unlocked key ring). A service name of its own keeps the user's entries safe
// when the tests run on a desktop.
class KeychainCredentialStoreTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "integration_tests";
            static char *argv[] = {name, nullptr};
            s_app = std::make_unique<QCoreApplication>(argc, argv);
        }
    }

    // Gone before main() returns: the D-Bus connection of the key ring jobs
    // must not outlive the application at static destruction.
    static void TearDownTestSuite() { s_app.reset(); }

    void SetUp() override
    {
        const CredentialStore::Result probe = store.write(key, QStringLiteral("probe"));
        if (probe.failed())
            GTEST_SKIP() << "no secret service reachable: " << probe.error.toStdString();
    }

    void TearDown() override { store.remove(key); }

    inline static std::unique_ptr<QCoreApplication> s_app;
    const QString key = QStringLiteral("PROXYPASSWORD");
    KeychainCredentialStore store{QStringLiteral("Sendora-test-%1").arg(QCoreApplication::applicationPid())};
};

} // namespace

TEST_F(KeychainCredentialStoreTest, WritesReadsAndRemovesASecret)
{
    const QString secret = QStringLiteral("p\u00e4ss w\u00f6rd = ;#%");
    ASSERT_TRUE(store.write(key, secret).ok());
    CredentialStore::Result read = store.read(key);
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    EXPECT_EQ(read.secret, secret);

    ASSERT_TRUE(store.write(key, QStringLiteral("second")).ok());
    EXPECT_EQ(store.read(key).secret, QStringLiteral("second"));

    ASSERT_TRUE(store.remove(key).ok());
    EXPECT_EQ(store.read(key).status, CredentialStore::Status::NotFound);
    // Removing what is not there is no failure.
    EXPECT_TRUE(store.remove(key).ok());
}

TEST_F(KeychainCredentialStoreTest, SettingsMoveAClearTextPasswordIntoTheKeyRing)
{
    TempDataRoot root;
    root.writeBytes(QStringLiteral("settings.dat"),
                    "[SETTINGS]\r\nPROXYUSERNAME=jo\r\nPROXYPASSWORD=from file\r\n");
    SettingsStore settingsStore(root.file(QStringLiteral("settings.dat")), store);
    ProgramSettings settings;
    // The move waits for the key ring, so it happens when the Settings dialog opens.
    settingsStore.LoadSettings(settings);
    EXPECT_EQ(settings.PROXYPASSWORD, QStringLiteral("from file"));
    EXPECT_EQ(store.read(key).secret, QStringLiteral("probe"));
    const PasswordNotice notice = settingsStore.ReadDialogSettings(settings);
    EXPECT_FALSE(notice) << notice.message().toStdString();
    EXPECT_EQ(settings.PROXYPASSWORD, QStringLiteral("from file"));
    EXPECT_EQ(store.read(key).secret, QStringLiteral("from file"));
    EXPECT_EQ(root.readBytes(QStringLiteral("settings.dat")), QByteArray("[SETTINGS]\r\nPROXYUSERNAME=jo\r\n"));

    // A later start reads it back from the key ring.
    SettingsStore later(root.file(QStringLiteral("settings.dat")), store);
    ProgramSettings again;
    later.LoadSettings(again);
    EXPECT_TRUE(again.PROXYPASSWORD.isEmpty());
    EXPECT_FALSE(later.ReadDialogSettings(again));
    EXPECT_EQ(again.PROXYPASSWORD, QStringLiteral("from file"));
}

TEST(KeychainCredentialStoreWithoutBusTest, FailsAtOnceInPlainWords)
{
    // The application of the suite above may be gone; the store needs one.
    int argc = 1;
    char name[] = "integration_tests";
    char *argv[] = {name, nullptr};
    std::unique_ptr<QCoreApplication> app;
    if (!QCoreApplication::instance())
        app = std::make_unique<QCoreApplication>(argc, argv);

    const QByteArray saved = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    struct Case
    {
        const char *name;
        QByteArray address;
        QString error;
    };
    const Case cases[] = {
        {"none", SessionBus::Disabled, QStringLiteral("There is no desktop session bus.")},
        {"gone", "unix:path=/nonexistent/bus", QStringLiteral("There is no desktop session bus.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        qputenv("DBUS_SESSION_BUS_ADDRESS", c.address);
        KeychainCredentialStore store(QStringLiteral("Sendora-test"));
        for (const CredentialStore::Result &result :
             {store.read(QStringLiteral("k")), store.write(QStringLiteral("k"), QStringLiteral("s")),
              store.remove(QStringLiteral("k"))}) {
            EXPECT_TRUE(result.failed());
            EXPECT_EQ(result.error, c.error);
        }
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", saved);
}
