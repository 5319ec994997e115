/*
 * Tests SettingsDialog over a SettingsStore that writes settings.dat in a temporary data root and
 * keeps passwords in a MemoryCredentialStore whose availability and call count the tests control.
 * Most tests build the dialog directly, edit its controls, press OK or Cancel, and then compare
 * the file's bytes, the credential store's secrets and the ProgramSettings the dialog was given.
 * The menu tests go through a whole MainWindow built by MainWindowWithMemoryKeyRing instead.
 * HintSwitch holds process-wide state, so init and cleanup switch hints back on, and cleanup fails
 * if any scripted message answer was left unused.
 */
#include "ModalDriver.h"
#include "TempDataRoot.h"

#include "shell/Dialogs.h"
#include "shell/MainWindow.h"
#include "store/HintSwitch.h"
#include "store/SettingsDialog.h"

#include "platform/CredentialStore.h"
#include "platform/FlagStore.h"
#include "shell/AppContext.h"
#include "store/SettingsStore.h"
#include "store/Workspace.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolTip>

#include <memory>

namespace {

// Counts the tooltip requests that reach it.
class TooltipProbe : public QWidget
{
public:
    // Counted before the event goes on, so a request that a filter drops leaves the count
    // unchanged.
    int tooltipEvents = 0;

protected:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::ToolTip)
            ++tooltipEvents;
        // Passes the event on, so the tooltip still shows when hints are on.
        return QWidget::event(e);
    }
};

void requestTooltip(QWidget *widget)
{
    // A help event two pixels into the widget, with the matching screen position for placing the
    // tooltip.
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), widget->mapToGlobal(QPoint(2, 2)));
    // sendEvent delivers at once and through the application's event filters, so the count can be
    // read right after it.
    QApplication::sendEvent(widget, &help);
}

// The main window over a data root, its secrets in a memory store.
struct MainWindowWithMemoryKeyRing
{
    // Members are built in declaration order, so flags and workspace exist before global and
    // window are handed them.
    explicit MainWindowWithMemoryKeyRing(const QString &root)
        : global(workspace, flags, root), window(workspace, global)
    {
        // Ownership passes to the window, while store keeps a pointer that the tests use to read
        // secrets and calls.
        auto credentials = std::make_unique<MemoryCredentialStore>();
        store = credentials.get();
        // Set before the window is first shown, so its first load already sees the memory store.
        window.setCredentialStore(std::move(credentials));
    }

    MemoryFlagStore flags;
    Workspace workspace;
    AppContext global;
    MainWindow window;
    MemoryCredentialStore *store = nullptr;
};

// Told when a password cannot go into the key ring; two tests expect exactly this sentence.
const QString keyRingSentence = QStringLiteral(
    "The desktop key ring is locked or not available; the proxy password is kept until Sendora closes.");

// "Group caption/field caption" of a control of the dialog.
QString labelFor(QWidget *field)
{
    const auto groups = field->window()->findChildren<QGroupBox *>();
    for (QGroupBox *group : groups) {
        // A form layout gives the field's own caption, such as "FTP Settings:/Maximum retries:".
        if (auto *f = qobject_cast<QFormLayout *>(group->layout())) {
            if (auto *label = qobject_cast<QLabel *>(f->labelForField(field)))
                return group->title() + QLatin1Char('/') + label->text();
        }
        // A field with no caption, such as a check box that carries its own text, yields the group
        // title and a bare slash, such as "FTP Settings:/".
        if (group->isAncestorOf(field))
            return group->title() + QLatin1Char('/');
    }
    // Empty when no group box holds the field.
    return {};
}

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void dialogShowsTheDefaultsAndLimits();
    void valuesOutsideTheLimitsStayUntilConfirmed();
    void confirmingStoresTheDialog();
    void cancelWritesNothing();
    void tlsBoxStoresTheFtpTlsKey();
    void sitesAtOnceIsShownAndStoredWhenNotOne();
    void ftpAndMailTimeOutsAreStoredWhenTheyDifferFromTheDefault();
    void proxyPasswordThatCannotBeStoredIsKeptForTheRun();
    void writeErrorIsShownAndKeepsTheDialogOpen();
    void showHintsSwitchesTooltipsAtOnce();
    void fileMenuOpensTheDialogAndMainWindowLoadsSettings();
    void keyRingTroubleIsToldOncePerRun();
    void mailServerLoginIsStoredWithItsPasswordInTheKeyRing();

private:
    QByteArray fileBytes() const { return m_root->readBytes(QStringLiteral("settings.dat")); }

    std::unique_ptr<TempDataRoot> m_root;
    // Declared before m_store, so it is destroyed after the store that was built over it.
    std::unique_ptr<MemoryCredentialStore> m_credentials;
    std::unique_ptr<SettingsStore> m_store;
    // The settings each dialog is given; its fields show what the dialog copied in.
    ProgramSettings m_settings;
};

void TestSettings::init()
{
    // A fresh root per test: there is no settings.dat until a test or the dialog writes one.
    m_root = std::make_unique<TempDataRoot>();
    m_credentials = std::make_unique<MemoryCredentialStore>();
    m_store = std::make_unique<SettingsStore>(m_root->file(QStringLiteral("settings.dat")), *m_credentials);
    m_settings = ProgramSettings();
    // Hints are process-wide; a test that switched them off must not pass that on to the next
    // test.
    HintSwitch::setHintsShown(true);
    DialogScript::begin();
}

void TestSettings::cleanup()
{
    // Every queued answer must have been used; a leftover means an expected message never came.
    QCOMPARE(DialogScript::unanswered(), 0);
    DialogScript::end();
    HintSwitch::setHintsShown(true);
    QVERIFY(!QApplication::activeModalWidget());
}

void TestSettings::dialogShowsTheDefaultsAndLimits()
{
    // Built over default settings and a store with no file, so the controls show the defaults.
    SettingsDialog form(m_settings, *m_store);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QCOMPARE(form.windowTitle(), QStringLiteral("Settings"));
    QVERIFY(form.isModal());
    QCOMPARE(form.PageControl()->count(), 1);
    QCOMPARE(form.PageControl()->tabText(0), QStringLiteral("Settings"));

    // Every control by its name, under its group and caption.
    struct Control
    {
        const char *objectName;
        const char *place;
    };
    // The place reads "group title/caption"; a check box gets only the group and the slash.
    const Control controls[] = {
        {"smtpedit", "Email Settings:/SMTP Server:"},
        {"emailedit", "Email Settings:/Email Address:"},
        {"nameedit", "Email Settings:/Your Name:"},
        {"HTTPproxyServerEdit", "HTTP Proxy Server Info (If any):/Proxy Server:"},
        {"HTTPproxyUserNameEdit", "HTTP Proxy Server Info (If any):/Proxy UserName:"},
        {"HTTPproxyPasswordEdit", "HTTP Proxy Server Info (If any):/Proxy Password:"},
        {"portedit", "HTTP Proxy Server Info (If any):/Proxy Port:"},
        {"PassiveChk", "FTP Settings:/"},
        {"MaxRetrySpin", "FTP Settings:/Maximum retries:"},
        {"HTTPTimeOutSpin", "HTTP Settings:/Time out Seconds:"},
        {"ShowHintsChk", "Misc. Settings:/"},
        {"ResetToNOChk", "Misc. Settings:/"},
    };
    for (const Control &c : controls) {
        auto *w = form.findChild<QWidget *>(QString::fromLatin1(c.objectName));
        QVERIFY2(w, c.objectName);
        QCOMPARE(labelFor(w), QString::fromUtf8(c.place));
        // Every listed control carries a tooltip.
        QVERIFY2(!w->toolTip().isEmpty(), c.objectName);
    }
    QCOMPARE(form.PassiveChk()->text(), QStringLiteral("Passive Mode (Firewalls)"));
    QCOMPARE(form.ShowHintsChk()->text(), QStringLiteral("Show Hints"));
    QCOMPARE(form.ResetToNOChk()->text(),
             QStringLiteral("Reset post to 'N' in site list for successful submissions"));
    QCOMPARE(form.OkBtn()->text(), QStringLiteral("&Ok"));
    QCOMPARE(form.OkBtn()->objectName(), QStringLiteral("OkBtn"));
    QCOMPARE(form.CancelBtn()->text(), QStringLiteral("&Cancel"));
    QCOMPARE(form.CancelBtn()->objectName(), QStringLiteral("CancelBtn"));
    QCOMPARE(form.HTTPproxyPasswordEdit()->echoMode(), QLineEdit::Password);

    // No settings file: the defaults.
    QCOMPARE(form.portedit()->text(), QStringLiteral("80"));
    QCOMPARE(form.MaxRetrySpin()->value(), 3);
    QCOMPARE(form.HTTPTimeOutSpin()->value(), 60);
    QVERIFY(form.ShowHintsChk()->isChecked());
    QVERIFY(form.ResetToNOChk()->isChecked());
    QVERIFY(!form.PassiveChk()->isChecked());
    QVERIFY(form.smtpedit()->text().isEmpty());
    QVERIFY(form.HTTPproxyPasswordEdit()->text().isEmpty());

    // Retries run from 0 to 50 and the HTTP time-out from 10 to 60 seconds, in steps of one; the
    // next test relies on these limits.
    QCOMPARE(form.MaxRetrySpin()->minimum(), 0);
    QCOMPARE(form.MaxRetrySpin()->maximum(), 50);
    QCOMPARE(form.MaxRetrySpin()->singleStep(), 1);
    QCOMPARE(form.HTTPTimeOutSpin()->minimum(), 10);
    QCOMPARE(form.HTTPTimeOutSpin()->maximum(), 60);
    QCOMPARE(form.HTTPTimeOutSpin()->singleStep(), 1);

    // Centred on the screen.
    const QRect screen = form.screen()->availableGeometry();
    // Within 2 pixels of the centre of the available screen area, allowing for rounding of frame
    // sizes.
    QVERIFY(qAbs(form.frameGeometry().center().x() - screen.center().x()) <= 2);
    QVERIFY(qAbs(form.frameGeometry().center().y() - screen.center().y()) <= 2);
}

void TestSettings::valuesOutsideTheLimitsStayUntilConfirmed()
{
    // Both values lie outside the spin limits: 75 retries is above 50, and 5 seconds is below 10.
    m_root->writeBytes(QStringLiteral("settings.dat"), "[SETTINGS]\r\nFTPRetries=75\r\nHTTPTimeOut=5\r\n");
    const QByteArray original = fileBytes();
    m_store->LoadSettings(m_settings);

    {
        SettingsDialog form(m_settings, *m_store);
        // The spins clamp on display: 75 shows as 50, and 5 shows as 10.
        QCOMPARE(form.MaxRetrySpin()->value(), 50);
        QCOMPARE(form.HTTPTimeOutSpin()->value(), 10);
        form.show();
        QTest::mouseClick(form.CancelBtn(), Qt::LeftButton);
        QCOMPARE(form.result(), int(QDialog::Rejected));
    }
    // Cancel leaves the loaded out-of-range values in memory and the file as it was read.
    QCOMPARE(m_settings.FTPRetries, 75);
    QCOMPARE(m_settings.HTTPTimeOut, 5);
    QCOMPARE(fileBytes(), original);

    SettingsDialog form(m_settings, *m_store);
    form.show();
    // OK writes back what the spins show, so the clamped 50 and 10 become the stored values.
    QTest::mouseClick(form.OkBtn(), Qt::LeftButton);
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(m_settings.FTPRetries, 50);
    QCOMPARE(m_settings.HTTPTimeOut, 10);
    // The two keys already in the file stay in front, ahead of SMTP, which follows with an empty
    // value.
    QVERIFY(fileBytes().startsWith("[SETTINGS]\r\nFTPRetries=50\r\nHTTPTimeOut=10\r\nSMTP=\r\n"));
}

void TestSettings::confirmingStoresTheDialog()
{
    // Two fields with no control in the dialog, set beforehand.
    m_settings.LastAppLoaded = QStringLiteral("Widget Pro");
    m_settings.UseGridLines = true;
    SettingsDialog form(m_settings, *m_store);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QTest::keyClicks(form.smtpedit(), QStringLiteral("smtp.example.com"));
    QTest::keyClicks(form.emailedit(), QStringLiteral("jo@example.com"));
    QTest::keyClicks(form.nameedit(), QStringLiteral("Jo Author"));
    QTest::keyClicks(form.HTTPproxyServerEdit(), QStringLiteral("proxy.lan"));
    QTest::keyClicks(form.HTTPproxyUserNameEdit(), QStringLiteral("jo"));
    QTest::keyClicks(form.HTTPproxyPasswordEdit(), QStringLiteral("pa55 word"));
    // The port starts at 80; typing without clearing it first would give 803128.
    form.portedit()->clear();
    QTest::keyClicks(form.portedit(), QStringLiteral("3128"));
    // Clicks toggle: passive mode goes from off to on, and reset-to-N goes from on to off.
    form.PassiveChk()->click();
    // 0 is the lowest retry count allowed.
    form.MaxRetrySpin()->setValue(0);
    form.HTTPTimeOutSpin()->setValue(30);
    form.ResetToNOChk()->click();
    QTest::mouseClick(form.OkBtn(), Qt::LeftButton);

    QCOMPARE(form.result(), int(QDialog::Accepted));
    QVERIFY(!form.isVisible());
    // Keys come in a fixed order, and the password is left out. Keys still at their defaults, such
    // as the FTP and mail time-outs, sites at once and TLS, do not appear.
    QCOMPARE(fileBytes(), QByteArray("[SETTINGS]\r\nSMTP=smtp.example.com\r\nEMAIL=jo@example.com\r\n"
                                     "NAME=Jo Author\r\nPROXY=proxy.lan\r\nPROXYUSERNAME=jo\r\nPORT=3128\r\n"
                                     "FTPRetries=0\r\nHTTPTimeOut=30\r\nShowHints=1\r\nResetToNoPost=0\r\n"
                                     "FTPPassiveMode=1\r\n"));
    // The password goes to the credential store under the same key name.
    QCOMPARE(m_credentials->secrets().value(QStringLiteral("PROXYPASSWORD")), QStringLiteral("pa55 word"));
    QCOMPARE(m_settings.SMTP, QStringLiteral("smtp.example.com"));
    QCOMPARE(m_settings.PROXYPASSWORD, QStringLiteral("pa55 word"));
    QCOMPARE(m_settings.HTTPTimeOut, 30);
    QCOMPARE(m_settings.FTPRetries, 0);
    QVERIFY(m_settings.FTPPassiveMode);
    QVERIFY(!m_settings.ResetToNoPost);
    // The two settings the dialog does not edit stay as they were.
    QCOMPARE(m_settings.LastAppLoaded, QStringLiteral("Widget Pro"));
    QVERIFY(m_settings.UseGridLines);

    // Opened again, the dialog shows what was stored.
    ProgramSettings fresh;
    // Given fresh settings, the dialog reads the stored values itself, the password from the
    // credential store included.
    SettingsDialog again(fresh, *m_store);
    QCOMPARE(again.HTTPproxyPasswordEdit()->text(), QStringLiteral("pa55 word"));
    QCOMPARE(again.portedit()->text(), QStringLiteral("3128"));
    QCOMPARE(again.HTTPTimeOutSpin()->value(), 30);
}

void TestSettings::ftpAndMailTimeOutsAreStoredWhenTheyDifferFromTheDefault()
{
    SettingsDialog form(m_settings, *m_store);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Each beside the other settings of its transport.
    QCOMPARE(labelFor(form.FTPTimeOutSpin()), QStringLiteral("FTP Settings:/Time out Seconds:"));
    QCOMPARE(labelFor(form.SMTPTimeOutSpin()), QStringLiteral("Email Settings:/Time out Seconds:"));
    // Both start at 60 and run from 5 to 600 seconds.
    for (QSpinBox *spin : {form.FTPTimeOutSpin(), form.SMTPTimeOutSpin()}) {
        QCOMPARE(spin->value(), 60);
        QCOMPARE(spin->minimum(), 5);
        QCOMPARE(spin->maximum(), 600);
        QVERIFY(!spin->toolTip().isEmpty());
    }
    form.FTPTimeOutSpin()->setValue(15);
    form.SMTPTimeOutSpin()->setValue(120);
    QTest::mouseClick(form.OkBtn(), Qt::LeftButton);
    QCOMPARE(m_settings.FTPTimeOut, 15);
    QCOMPARE(m_settings.SMTPTimeOut, 120);
    // Values other than 60 are appended after FTPPassiveMode, the FTP one first.
    QVERIFY2(fileBytes().endsWith("FTPPassiveMode=0\r\nFTPTimeOut=15\r\nSMTPTimeOut=120\r\n"),
             fileBytes().constData());

    ProgramSettings fresh;
    SettingsDialog again(fresh, *m_store);
    QCOMPARE(again.FTPTimeOutSpin()->value(), 15);
    QCOMPARE(again.SMTPTimeOutSpin()->value(), 120);
    // Set back to the default 60, each key is dropped from the file rather than written as 60.
    again.FTPTimeOutSpin()->setValue(60);
    again.SMTPTimeOutSpin()->setValue(60);
    // This dialog is never shown; clicking OK still stores it.
    again.OkBtn()->click();
    QVERIFY2(!fileBytes().contains("FTPTimeOut") && !fileBytes().contains("SMTPTimeOut"),
             fileBytes().constData());
}

void TestSettings::sitesAtOnceIsShownAndStoredWhenNotOne()
{
    SettingsDialog form(m_settings, *m_store);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QSpinBox *spin = form.SitesAtOnceEdit();
    QCOMPARE(spin->objectName(), QStringLiteral("SitesAtOnceEdit"));
    // Captioned, among the other settings of a run.
    QCOMPARE(spin->parentWidget(), form.ResetToNOChk()->parentWidget());
    // The caption is found through its buddy; if several labels named the spin, the last one found
    // would win.
    QLabel *caption = nullptr;
    for (QLabel *label : form.findChildren<QLabel *>()) {
        if (label->buddy() == spin)
            caption = label;
    }
    QVERIFY(caption);
    QCOMPARE(caption->text(), QStringLiteral("Sites at once:"));
    QVERIFY(caption->isVisible() && spin->isVisible());
    QVERIFY(spin->toolTip().contains(QStringLiteral("never run together")));
    // Default 1, range 1 to 16.
    QCOMPARE(spin->value(), 1);
    QCOMPARE(spin->minimum(), 1);
    QCOMPARE(spin->maximum(), 16);

    spin->setValue(4);
    QTest::mouseClick(form.OkBtn(), Qt::LeftButton);
    QCOMPARE(m_settings.SitesAtOnce, 4);
    // 4 differs from the default, so the key is written at the end of the file.
    QVERIFY2(fileBytes().endsWith("SitesAtOnce=4\r\n"), fileBytes().constData());

    ProgramSettings fresh;
    SettingsDialog again(fresh, *m_store);
    QCOMPARE(again.SitesAtOnceEdit()->value(), 4);
    // Back to 1, the key leaves the file while the setting reads 1.
    again.SitesAtOnceEdit()->setValue(1);
    again.OkBtn()->click();
    QCOMPARE(fresh.SitesAtOnce, 1);
    QVERIFY2(!fileBytes().contains("SitesAtOnce"), fileBytes().constData());
}

void TestSettings::tlsBoxStoresTheFtpTlsKey()
{
    SettingsDialog form(m_settings, *m_store);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.TlsChk()->text(), QStringLiteral("FTP over TLS"));
    QVERIFY(!form.TlsChk()->isChecked());
    // Beside the passive-mode box, in the FTP group.
    QCOMPARE(form.TlsChk()->parentWidget(), form.PassiveChk()->parentWidget());
    form.TlsChk()->click();
    QTest::mouseClick(form.OkBtn(), Qt::LeftButton);
    QVERIFY(m_settings.FTPTLS);
    // Written only when on, right after the passive-mode key.
    QVERIFY(fileBytes().endsWith("FTPPassiveMode=0\r\nFTPTLS=1\r\n"));

    ProgramSettings fresh;
    SettingsDialog again(fresh, *m_store);
    // The new dialog reads FTPTLS back from the file.
    QVERIFY(again.TlsChk()->isChecked());
}

void TestSettings::cancelWritesNothing()
{
    SettingsDialog form(m_settings, *m_store);
    form.show();
    // Text, password, spin and check box edits alike are dropped by Cancel.
    QTest::keyClicks(form.smtpedit(), QStringLiteral("smtp.example.com"));
    QTest::keyClicks(form.HTTPproxyPasswordEdit(), QStringLiteral("secret"));
    form.MaxRetrySpin()->setValue(9);
    form.ShowHintsChk()->click();
    QTest::mouseClick(form.CancelBtn(), Qt::LeftButton);

    QCOMPARE(form.result(), int(QDialog::Rejected));
    // Not even an empty file is created.
    QVERIFY(!QFileInfo::exists(m_root->file(QStringLiteral("settings.dat"))));
    QVERIFY(m_credentials->secrets().isEmpty());
    QVERIFY(m_settings.SMTP.isEmpty());
    QCOMPARE(m_settings.FTPRetries, 3);
    QVERIFY(m_settings.ShowHints);
    // The hint switch changes only on OK, so the click on Show Hints had no effect.
    QVERIFY(HintSwitch::hintsShown());
}

void TestSettings::proxyPasswordThatCannotBeStoredIsKeptForTheRun()
{
    // The key ring refuses every request, as a locked or missing one would.
    m_credentials->setAvailable(false);
    SettingsDialog form(m_settings, *m_store);
    form.show();
    QTest::keyClicks(form.HTTPproxyUserNameEdit(), QStringLiteral("jo"));
    QTest::keyClicks(form.HTTPproxyPasswordEdit(), QStringLiteral("secret"));
    // The single Ok answers the key ring message raised by OK.
    DialogScript::answerMessage(Dialogs::Answer::Ok);
    QTest::mouseClick(form.OkBtn(), Qt::LeftButton);

    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(DialogScript::asked().size(), 1);
    QCOMPARE(DialogScript::asked().first().text, keyRingSentence);
    // The password lives on in the settings in memory for the rest of the run.
    QCOMPARE(m_settings.PROXYPASSWORD, QStringLiteral("secret"));
    QVERIFY(fileBytes().contains("PROXYUSERNAME=jo\r\n"));
    // The file does not receive the password as a fallback.
    QVERIFY(!fileBytes().contains("secret"));

    // Reopened in the same run, the dialog still has it; the user was told
    // once and is not told again.
    SettingsDialog again(m_settings, *m_store);
    // The reopened dialog takes the password from memory, and no second message is asked.
    QCOMPARE(again.HTTPproxyPasswordEdit()->text(), QStringLiteral("secret"));
    QCOMPARE(DialogScript::asked().size(), 1);
}

void TestSettings::writeErrorIsShownAndKeepsTheDialogOpen()
{
    // A plain file named blocked stands where a folder is needed, so settings.dat cannot be
    // created under it.
    m_root->writeBytes(QStringLiteral("blocked"), "not a directory");
    const QString path = m_root->file(QStringLiteral("blocked/settings.dat"));
    SettingsStore blocked(path, *m_credentials);
    SettingsDialog form(m_settings, blocked);
    form.show();
    QTest::keyClicks(form.smtpedit(), QStringLiteral("smtp.example.com"));
    QTest::keyClicks(form.HTTPproxyPasswordEdit(), QStringLiteral("secret"));
    DialogScript::answerMessage(Dialogs::Answer::Ok);
    QTest::mouseClick(form.OkBtn(), Qt::LeftButton);

    QCOMPARE(DialogScript::asked().size(), 1);
    // The message names the full path that failed.
    QCOMPARE(DialogScript::asked().first().text, QStringLiteral("Unable to write to ") + path);
    // The dialog stays open and is not accepted.
    QVERIFY(form.isVisible());
    QCOMPARE(form.result(), int(QDialog::Rejected));
    // What was copied to memory stays there; the password was not stored.
    QCOMPARE(m_settings.SMTP, QStringLiteral("smtp.example.com"));
    QVERIFY(m_credentials->secrets().isEmpty());
    // Closed explicitly, since the failed OK left it showing.
    form.reject();
}

void TestSettings::showHintsSwitchesTooltipsAtOnce()
{
    // The probe first shows that tooltip requests get through while hints are on.
    TooltipProbe probe;
    probe.setToolTip(QStringLiteral("a hint"));
    probe.resize(80, 30);
    probe.show();
    QVERIFY(QTest::qWaitForWindowExposed(&probe));
    requestTooltip(&probe);
    QCOMPARE(probe.tooltipEvents, 1);
    // QTRY_VERIFY polls, since the tooltip appears through the event loop.
    QTRY_VERIFY(QToolTip::isVisible());

    SettingsDialog form(m_settings, *m_store);
    form.show();
    QVERIFY(form.ShowHintsChk()->isChecked());
    // Unchecking Show Hints and pressing OK applies it at once, with no restart.
    form.ShowHintsChk()->click();
    QTest::mouseClick(form.OkBtn(), Qt::LeftButton);
    QCOMPARE(form.result(), int(QDialog::Accepted));

    // Off: the tooltip on the screen went, and requests reach no widget.
    QVERIFY(!HintSwitch::hintsShown());
    QVERIFY(!QToolTip::isVisible());
    // Requests to the probe and to a dialog field alike stop before they reach the widget.
    requestTooltip(&probe);
    requestTooltip(form.smtpedit());
    QCOMPARE(probe.tooltipEvents, 1);
    QVERIFY(!QToolTip::isVisible());
    QVERIFY(fileBytes().contains("ShowHints=0\r\n"));

    SettingsDialog again(m_settings, *m_store);
    QVERIFY(!again.ShowHintsChk()->isChecked());
    again.show();
    again.ShowHintsChk()->click();
    QTest::mouseClick(again.OkBtn(), Qt::LeftButton);
    QVERIFY(HintSwitch::hintsShown());
    requestTooltip(&probe);
    // Hints are back on, so the next request reaches the probe, making two.
    QCOMPARE(probe.tooltipEvents, 2);
    // Hidden so that the tooltip does not carry over to the next test.
    QToolTip::hideText();
}

void TestSettings::fileMenuOpensTheDialogAndMainWindowLoadsSettings()
{
    // A file that still holds the proxy password in plain text, with hints off.
    m_root->writeBytes(QStringLiteral("settings.dat"),
                       "[SETTINGS]\r\nLastAppLoaded=Widget\r\nUseGridLines=1\r\nShowHints=0\r\n"
                       "PROXYUSERNAME=jo\r\nPROXYPASSWORD=from file\r\n");
    // Constructing the window reads nothing; the file is loaded on the first show.
    MainWindowWithMemoryKeyRing main(m_root->path());
    Workspace &workspace = main.workspace;
    MainWindow &window = main.window;
    MemoryCredentialStore *store = main.store;

    // Nothing is loaded before the window is first shown.
    QVERIFY(workspace.settings == ProgramSettings());
    // Showing the window loads the file, applies ShowHints=0 to the global switch and keeps the
    // file's password.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(workspace.settings.LastAppLoaded, QStringLiteral("Widget"));
    QVERIFY(workspace.settings.UseGridLines);
    QVERIFY(!HintSwitch::hintsShown());
    // The first display leaves the key ring alone: the password of the old
    // file is used from there until the dialog moves it.
    QCOMPARE(workspace.settings.PROXYPASSWORD, QStringLiteral("from file"));
    // The first show makes no key ring call at all.
    QCOMPARE(store->calls(), 0);
    QVERIFY(fileBytes().contains("PROXYPASSWORD=from file"));

    QVERIFY(window.settingsAction()->isEnabled());
    bool timedOut = false;
    bool sawPassword = false;
    // The handler checks the password the dialog shows, changes the SMTP server and accepts.
    onNextModal<SettingsDialog>(
        [&sawPassword](SettingsDialog *form) {
            sawPassword = form->HTTPproxyPasswordEdit()->text() == QStringLiteral("from file");
            form->smtpedit()->setText(QStringLiteral("mail.lan"));
            form->OkBtn()->click();
        },
        &timedOut);
    window.settingsAction()->trigger();
    QVERIFY(!timedOut);
    QVERIFY(sawPassword);
    // Accepting moves the password from the file into the key ring and drops its key from the
    // file.
    QCOMPARE(store->secrets().value(QStringLiteral("PROXYPASSWORD")), QStringLiteral("from file"));
    QVERIFY(!fileBytes().contains("PROXYPASSWORD"));
    QCOMPARE(workspace.settings.SMTP, QStringLiteral("mail.lan"));
    QVERIFY(fileBytes().contains("SMTP=mail.lan\r\n"));
    // The dialog was freed after use.
    QVERIFY(window.findChildren<SettingsDialog *>().isEmpty());

    workspace.settings.LastAppLoaded = QStringLiteral("Gadget");
    // Counted before SaveSettings, to show that saving the window's settings makes no key ring
    // call.
    const int calls = store->calls();
    window.SaveSettings();
    // LastAppLoaded leads the file, as it did in the file that was read.
    QVERIFY(fileBytes().startsWith("[SETTINGS]\r\nLastAppLoaded=Gadget\r\n"));
    QCOMPARE(store->calls(), calls);
}

void TestSettings::keyRingTroubleIsToldOncePerRun()
{
    // A proxy user with no password stored anywhere.
    m_root->writeBytes(QStringLiteral("settings.dat"),
                       "[SETTINGS]\r\nPROXY=proxy.lan\r\nPROXYUSERNAME=jo\r\n");
    MainWindowWithMemoryKeyRing main(m_root->path());
    MainWindow &window = main.window;
    MemoryCredentialStore *store = main.store;
    // Set before the first show, which still makes no key ring call, so nothing is told yet.
    store->setAvailable(false);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(store->calls(), 0);
    QVERIFY(DialogScript::asked().isEmpty());

    // Opened from the menu twice in one run: told the first time only.
    DialogScript::answerMessage(Dialogs::Answer::Ok);
    // Both openings are cancelled; each asks the key ring once, two calls in all, yet the message
    // comes only the first time and uses the one queued Ok.
    for (int open = 0; open < 2; ++open) {
        bool timedOut = false;
        onNextModal<SettingsDialog>([](SettingsDialog *form) { form->CancelBtn()->click(); }, &timedOut);
        window.settingsAction()->trigger();
        QVERIFY(!timedOut);
    }
    QCOMPARE(DialogScript::asked().size(), 1);
    QCOMPARE(DialogScript::asked().first().text, keyRingSentence);
    QCOMPARE(store->calls(), 2);
}

void TestSettings::mailServerLoginIsStoredWithItsPasswordInTheKeyRing()
{
    {
        // Scoped, so this dialog is gone before the file is read back.
        SettingsDialog form(m_settings, *m_store);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // A fresh installation: port 25, STARTTLS if offered, no login; the
        // port cannot leave 1 to 65535.
        QCOMPARE(form.SmtpPortSpin()->value(), 25);
        QCOMPARE(form.SmtpPortSpin()->minimum(), 1);
        QCOMPARE(form.SmtpPortSpin()->maximum(), 65535);
        QCOMPARE(form.SmtpSecurityCombo()->currentText(), QStringLiteral("STARTTLS if offered"));
        QCOMPARE(form.SmtpSecurityCombo()->count(), 4);
        QCOMPARE(form.SmtpPasswordEdit()->echoMode(), QLineEdit::Password);

        QTest::keyClicks(form.smtpedit(), QStringLiteral("mail.example.com"));
        form.SmtpPortSpin()->selectAll();
        // The text is selected first, so the digits replace 25; 99999 is above 65535, so the spin
        // keeps only 9999.
        QTest::keyClicks(form.SmtpPortSpin(), QStringLiteral("99999"));
        QCOMPARE(form.SmtpPortSpin()->value(), 9999); // the fifth digit does not fit
        form.SmtpPortSpin()->setValue(465);
        // Index 3 is stored as the number 3, not as the entry's text.
        form.SmtpSecurityCombo()->setCurrentIndex(3);
        QTest::keyClicks(form.SmtpUserNameEdit(), QStringLiteral("jo"));
        QTest::keyClicks(form.SmtpPasswordEdit(), QStringLiteral("m41l pass"));
        QTest::mouseClick(form.OkBtn(), Qt::LeftButton);
        QCOMPARE(form.result(), int(QDialog::Accepted));
    }
    const QByteArray file = fileBytes();
    // Port, security and user name are written together in this order, and the password is not.
    QVERIFY2(file.contains("\r\nSMTPPORT=465\r\nSMTPSECURITY=3\r\nSMTPUSERNAME=jo\r\n"), file.constData());
    QVERIFY(!file.contains("m41l"));
    QCOMPARE(m_credentials->secrets().value(QStringLiteral("SMTPPASSWORD")), QStringLiteral("m41l pass"));
    // An empty proxy password leaves no entry in the key ring.
    QVERIFY(!m_credentials->secrets().contains(QStringLiteral("PROXYPASSWORD")));

    // Opened again (a new run of the program), the dialog shows what was stored.
    MemoryCredentialStore &credentials = *m_credentials;
    // A new store over the same file and key ring, keeping nothing from the first one.
    SettingsStore fresh(m_root->file(QStringLiteral("settings.dat")), credentials);
    ProgramSettings settings;
    // Fresh settings, so every value shown comes from the file or the key ring.
    SettingsDialog again(settings, fresh);
    QCOMPARE(again.SmtpPortSpin()->value(), 465);
    QCOMPARE(again.SmtpSecurityCombo()->currentIndex(), 3);
    QCOMPARE(again.SmtpUserNameEdit()->text(), QStringLiteral("jo"));
    QCOMPARE(again.SmtpPasswordEdit()->text(), QStringLiteral("m41l pass"));
}

// The moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
