/*
 * Builds the "FTP Upload" page of the Site Builder from the helpers of SiteBuilderPage. Every
 * control is created on m_owner and tied to a SiteEngine field through the shared binder. Controls
 * that need more than a plain change report it by signal instead of acting: the "uses FTP" box
 * emits controlToggled, while the zip box and the two added-text choices that put the file in the
 * zip emit zipRuleTouched for the tab to apply the zip rule. The FTP box is then recorded as the
 * switch that enables every other control on the page.
 */
#include "FtpUploadPage.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

FtpUploadPage::FtpUploadPage(FieldBinder<SiteEngine> &binder, QWidget *owner) : SiteBuilderPage(binder, owner)
{
    auto *layout = column(4);
    setPageLayout(layout);

    // Passing true makes a click emit controlToggled, so the tab re-runs the enabling rules; the
    // two other boxes in this row pass false and only change their field.
    QCheckBox *useFtp = bindCheck(QStringLiteral("EB_UseFTPUploadChk"),
                                  QStringLiteral("Site Uses FTP Uploads"), &SiteEngine::USE_FTP_UPLOAD, true);
    // The zip box has its own rule instead of the plain change.
    auto *useZipFile = new QCheckBox(QStringLiteral("Site requires ZIP file"), m_owner);
    useZipFile->setObjectName(QStringLiteral("EB_UseZipFileChk"));
    // The box is bound directly through the binder rather than through bindCheck, so its change
    // step is the zip signal and not the enabling one.
    m_binder.bindCheck(useZipFile, &SiteEngine::USE_ZIP_FILE, [this] { emit zipRuleTouched(); });
    QCheckBox *use8x3 =
        bindCheck(QStringLiteral("EB_Use8x3FileName"), QStringLiteral("Site Requires 8 + 3 Filename"),
                  &SiteEngine::USE_8X3_FILENAME, false);
    auto *checks = row(14);
    checks->addWidget(useFtp);
    checks->addWidget(useZipFile);
    checks->addWidget(use8x3);
    checks->addStretch();
    layout->addLayout(checks);

    // The server edit passes false and so stays out of variableFields; the path, login and
    // password edits get the Variable List in their context menu.
    QLineEdit *server = bindText(QStringLiteral("EB_FTPServerEdit"), &SiteEngine::FTP_SERVER, false);
    QLineEdit *remotePath = bindText(QStringLiteral("EB_RemotePathEdit"), &SiteEngine::REMOTE_PATH, true);
    QLineEdit *loginName = bindText(QStringLiteral("EB_LoginNameEdit"), &SiteEngine::LOGIN_NAME, true);
    QLineEdit *loginPassword =
        bindText(QStringLiteral("EB_LoginPasswordEdit"), &SiteEngine::LOGIN_PASSWORD, true);
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    grid->addWidget(new QLabel(QStringLiteral("FTP Server:"), m_owner), 0, 0);
    grid->addWidget(server, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Remote Path:"), m_owner), 0, 2);
    grid->addWidget(remotePath, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Login name:"), m_owner), 1, 0);
    grid->addWidget(loginName, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Login Password:"), m_owner), 1, 2);
    grid->addWidget(loginPassword, 1, 3);
    layout->addLayout(grid);

    auto *added = new QGroupBox(QStringLiteral("Added Text File:"), m_owner);
    auto *addedLayout = row(10);
    // The group box adds its own frame, so the row inside it takes only small side margins.
    addedLayout->setContentsMargins(6, 0, 6, 0);
    QRadioButton *addToUpload =
        bindAddedText(QStringLiteral("EB_AddFileToUploadChk"), QStringLiteral("Add to Upload"),
                      SiteEngine::AddedText::AddToUpload);
    QRadioButton *includeInZip =
        bindAddedText(QStringLiteral("EB_IncludeInZipChk"), QStringLiteral("Include in Zip"),
                      SiteEngine::AddedText::IncludeInZip);
    QRadioButton *both = bindAddedText(QStringLiteral("EB_AddedTextBoth"), QStringLiteral("Both"),
                                       SiteEngine::AddedText::Both);
    addedLayout->addWidget(addToUpload);
    addedLayout->addWidget(includeInZip);
    addedLayout->addWidget(both);
    added->setLayout(addedLayout);
    // The file name takes the Variable List as well.
    QLineEdit *fileName = bindText(QStringLiteral("EB_FileName"), &SiteEngine::FTP_FILENAME, true);
    auto *addedRow = row();
    addedRow->addWidget(added);
    addedRow->addWidget(new QLabel(QStringLiteral("Filename:"), m_owner));
    addedRow->addWidget(fileName, 1);
    layout->addLayout(addedRow);

    // bindScript always adds the editor to variableFields; the test and default buttons beside it
    // only emit signals, and the tab opens the dialogs.
    QPlainTextEdit *script = bindScript(QStringLiteral("EB_FileScriptMemo"), &SiteEngine::FTP_NEW);
    auto *scriptRow = row();
    scriptRow->addWidget(script, 1);
    auto *buttons = column();
    buttons->addWidget(testButton(QStringLiteral("EB_FTPScriptCheck"), EngineLibrary::Script::FtpNew));
    buttons->addWidget(
        defaultButton(QStringLiteral("Eb_FTPScriptDefaultBtn"), EngineLibrary::DefaultScript::Ftp));
    buttons->addStretch();
    scriptRow->addLayout(buttons);
    // Stretch factor 1 gives the script row all spare height of the page.
    layout->addLayout(scriptRow, 1);

    // Every control on the page except the FTP box itself follows that box, so all of them are
    // disabled while the box is unchecked.
    addEnabling(useFtp, {useZipFile, use8x3, server, loginName, remotePath, loginPassword, addToUpload,
                         includeInZip, both, fileName, script});
}

// Makes one radio button of the added text group; all three write the same engine value,
// SiteEngine::addedText, each with its own choice.
QRadioButton *FtpUploadPage::bindAddedText(const QString &objectName, const QString &caption,
                                           SiteEngine::AddedText choice)
{
    auto *radio = new QRadioButton(caption, m_owner);
    radio->setObjectName(objectName);
    // "Add to Upload" is a plain change; the two that put the file into the
    // zip are subject to the zip rule.
    FieldBinder<SiteEngine>::Step then;
    // An empty Step is left for AddToUpload, so that choice makes only the plain change.
    if (choice != SiteEngine::AddedText::AddToUpload)
        then = [this] { emit zipRuleTouched(); };
    // The predicate checks the button when the engine shows this choice; the setter stores the
    // choice when the button is picked.
    return m_binder.bindOption(
        radio, [choice](const SiteEngine &shown) { return shown.addedText() == choice; },
        [choice](SiteEngine &engine) { engine.setAddedText(choice); }, then);
}
