/*
 * Builds the Site Builder tab: a site selector, four inner pages of controls bound to the current
 * SiteEngine, and a strip with the byte format and the site buttons. Each bind helper records its
 * control in a binding list and connects a change handler that writes the engine field unless
 * m_loading is set, then calls EngineInfoChanged, which runs the change hooks and marks the engine
 * unsaved. showEngine works the other way: it sets m_loading, copies the engine into every
 * recorded control, applies the enabling rules and clears the flag. It runs whenever the library
 * reports a change, and engines() attaches that listener on first use. Selecting, adding, saving
 * and deleting sites go through the shared engine edits, with message boxes and guarded calls.
 */
#include "SiteBuilderTab.h"

#include "DefaultScriptDialog.h"
#include "EngineCheckDialog.h"
#include "FieldTranslationsDialog.h"
#include "ScriptCheckDialog.h"
#include "VariableListWindow.h"
#include "shell/Dialogs.h"
#include "shell/EmptyStateLabel.h"
#include "shell/WindowQuestions.h"

#include "platform/FileError.h"
#include "shell/AppContext.h"
#include "submission/EngineEdits.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// An editor's text as the engine holds a script: lines divided by CR LF.
QString scriptText(const QPlainTextEdit *editor)
{
    // QPlainTextEdit separates lines with a bare LF, so "a\nb" is stored as "a\r\nb"; showEngine
    // turns CR LF back into LF when it fills the editor.
    QString text = editor->toPlainText();
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

// An editor's lines as a category list: a line end after the last line adds
// no empty category.
QStringList categoryLines(const QPlainTextEdit *editor)
{
    const QString text = editor->toPlainText();
    // Splitting an empty text would give one empty line, so an empty editor means no categories at
    // all.
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    // For example "a\nb\n" splits into "a", "b" and "" and ends as "a" and "b", while a text of
    // just "\n" splits into two empty lines and keeps one of them.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QPlainTextEdit *plainEditor(const QString &objectName, QWidget *parent)
{
    auto *editor = new QPlainTextEdit(parent);
    editor->setObjectName(objectName);
    editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab moves on to the next control instead of typing a tab into the text.
    editor->setTabChangesFocus(true);
    return editor;
}

QVBoxLayout *column(int spacing = 3)
{
    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QHBoxLayout *row(int spacing = 6)
{
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// A page of the inner tabs; its layout gets the page's margins.
QWidget *pageWidget(QLayout *layout)
{
    // The page has no parent yet; QTabWidget::addTab takes it in.
    auto *page = new QWidget;
    layout->setContentsMargins(6, 6, 6, 6);
    page->setLayout(layout);
    return page;
}

/// Swallows the Enter key: the HTTP scripts are sent as one line per field,
/// and the selector takes no typing.
class KeySwallower : public QObject
{
public:
    enum Keys
    {
        EnterOnly,
        Typing
    };
    KeySwallower(Keys keys, QObject *parent) : QObject(parent), m_keys(keys) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (m_keys == EnterOnly && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter))
                return true;
            // Returning true drops the key press; in Typing mode only keys whose text starts with
            // a printable character are dropped, so arrows and Tab still work in the selector.
            if (m_keys == Typing && !key->text().isEmpty() && key->text().at(0).isPrint())
                return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    Keys m_keys;
};

} // namespace

SiteBuilderTab::SiteBuilderTab(AppContext &global, QWidget *parent) : QWidget(parent), m_global(global)
{
    setObjectName(QStringLiteral("SiteBuilderTab"));

    // One menu serves every field that offers the Variable List; it is refilled each time it is
    // requested.
    m_variableMenu = new QMenu(this);
    m_variableMenu->setObjectName(QStringLiteral("VariablePopup"));
    // Owned by the tab: the menu is filled afresh for each field.
    auto *variableList = m_variableListAction = new QAction(QStringLiteral("Variable List"), this);
    m_variableMenu->addAction(variableList);
    variableList->setObjectName(QStringLiteral("Mnu_Script"));
    connect(variableList, &QAction::triggered, this, &SiteBuilderTab::Mnu_ScriptClick);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("EB_PageControl"));
    m_pages->setUsesScrollButtons(false);
    // The tabs are added in this order: Details, HTTP Post, FTP Upload and E-mail. Each create
    // function appends its controls to the binding lists that showEngine walks.
    m_pages->addTab(createDetailsPage(), QStringLiteral("Details"));
    m_pages->addTab(createHttpPage(), QStringLiteral("HTTP Post"));
    m_pages->addTab(createFtpPage(), QStringLiteral("FTP Upload"));
    m_pages->addTab(createEmailPage(), QStringLiteral("E-mail"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_emptyState = new EmptyStateLabel(this);
    layout->addWidget(m_emptyState);
    layout->addWidget(createTopRow());
    layout->addWidget(m_pages, 1);
    layout->addWidget(createByteFormat());

    // The first fill shows the current engine, or empty controls and the empty-state line when
    // there is no library yet.
    showEngine();
}

SiteBuilderTab::~SiteBuilderTab()
{
    // The variable list window is created with the top-level window as parent, not the tab, so the
    // tab deletes it explicitly.
    delete m_varsFrm;
}

// --- Building the controls

QLineEdit *SiteBuilderTab::bindText(const QString &objectName, QString SiteEngine::*field, bool variables)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(objectName);
    m_texts.append({edit, field});
    // textChanged also fires when showEngine calls setText; the m_loading check keeps that from
    // being written back and counted as an edit.
    connect(edit, &QLineEdit::textChanged, this, [this, field](const QString &text) {
        if (m_loading)
            return;
        engine().*field = text;
        EngineInfoChanged();
    });
    if (variables)
        offerVariableList(edit);
    return edit;
}

QCheckBox *SiteBuilderTab::bindCheck(const QString &objectName, const QString &caption,
                                      bool SiteEngine::*field, bool controlling)
{
    auto *box = new QCheckBox(caption, this);
    box->setObjectName(objectName);
    m_checks.append({box, field, controlling});
    // toggled also fires when showEngine calls setChecked, hence the same guard. A controlling box
    // first re-runs the enabling rules through EB_ReactFromCheckBox, which then calls
    // EngineInfoChanged.
    connect(box, &QCheckBox::toggled, this, [this, field, controlling](bool checked) {
        if (m_loading)
            return;
        engine().*field = checked;
        if (controlling)
            EB_ReactFromCheckBox();
        else
            EngineInfoChanged();
    });
    return box;
}

QPlainTextEdit *SiteBuilderTab::bindScript(const QString &objectName, QString SiteEngine::*field)
{
    QPlainTextEdit *editor = plainEditor(objectName, this);
    m_scripts.append({editor, field});
    connect(editor, &QPlainTextEdit::textChanged, this, [this, editor, field] {
        if (m_loading)
            return;
        // The editor's LF lines are stored as CR LF through scriptText.
        engine().*field = scriptText(editor);
        EngineInfoChanged();
    });
    offerVariableList(editor);
    return editor;
}

QPlainTextEdit *SiteBuilderTab::bindCategories(const QString &objectName, QStringList SiteEngine::*field)
{
    QPlainTextEdit *editor = plainEditor(objectName, this);
    m_categories.append({editor, field});
    connect(editor, &QPlainTextEdit::textChanged, this, [this, editor, field] {
        if (m_loading)
            return;
        engine().*field = categoryLines(editor);
        EngineInfoChanged();
    });
    return editor;
}

QRadioButton *SiteBuilderTab::bindChoice(const QString &objectName, const QString &caption,
                                          int SiteEngine::*field, int value)
{
    auto *radio = new QRadioButton(caption, this);
    radio->setObjectName(objectName);
    m_choices.append({radio, field, value});
    // toggled fires both for the button being cleared and for the one being checked; only the
    // checked one writes, so each change is stored once.
    connect(radio, &QRadioButton::toggled, this, [this, field, value](bool checked) {
        if (m_loading || !checked)
            return;
        engine().*field = value;
        EngineInfoChanged();
    });
    return radio;
}

QRadioButton *SiteBuilderTab::bindAddedText(const QString &objectName, const QString &caption,
                                             SiteEngine::AddedText choice)
{
    auto *radio = new QRadioButton(caption, this);
    radio->setObjectName(objectName);
    m_addedText.append({radio, choice});
    // clicked fires only on a user click, never on the setChecked calls in showAddedText.
    // AddToUpload is a plain change; the other choices go through the zip rule.
    connect(radio, &QRadioButton::clicked, this, [this, choice] {
        if (m_loading)
            return;
        engine().setAddedText(choice);
        if (choice == SiteEngine::AddedText::AddToUpload)
            EngineInfoChanged();
        else
            EB_IncludeInZipChkClick();
    });
    return radio;
}

QPushButton *SiteBuilderTab::testButton(const QString &objectName, EngineLibrary::Script script)
{
    auto *button = new QPushButton(QStringLiteral("Test Script"), this);
    button->setObjectName(objectName);
    connect(button, &QPushButton::clicked, this, [this, script] { ScriptCheckClick(script); });
    return button;
}

QPushButton *SiteBuilderTab::defaultButton(const QString &objectName, EngineLibrary::DefaultScript script)
{
    auto *button = new QPushButton(QStringLiteral("Default Script"), this);
    button->setObjectName(objectName);
    connect(button, &QPushButton::clicked, this, [this, script] { Eb_ScriptDefaultBtnClick(script); });
    return button;
}

void SiteBuilderTab::offerVariableList(QWidget *field)
{
    // The field is recorded before its context menu is replaced, so the list keeps the order in
    // which fields were bound.
    m_variableFields.append(field);
    field->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(field, &QWidget::customContextMenuRequested, this, [this, field](const QPoint &at) {
        // The variable goes where the user asked for the list.
        field->setFocus(Qt::MouseFocusReason);
        // Below the Variable List come the field's own editing entries (Undo,
        // Cut, Copy, Paste, Select All), made afresh for its state now.
        delete m_editMenu;
        if (auto *edit = qobject_cast<QLineEdit *>(field))
            m_editMenu = edit->createStandardContextMenu();
        else if (auto *editor = qobject_cast<QPlainTextEdit *>(field))
            m_editMenu = editor->createStandardContextMenu();
        // QMenu::clear deletes only the actions the menu owns. The Variable List action belongs to
        // the tab and the edit entries to m_editMenu, so both survive; the previous field's edit
        // entries were removed by the delete above.
        m_variableMenu->clear();
        m_variableMenu->addAction(m_variableListAction);
        if (m_editMenu) {
            // The standard menu is reparented into the shared menu so it is freed with it, and it
            // keeps its window flags so it stays a popup. It must live while its actions are
            // shown.
            m_editMenu->setParent(m_variableMenu, m_editMenu->windowFlags());
            m_variableMenu->addSeparator();
            m_variableMenu->addActions(m_editMenu->actions());
        }
        // popup() returns at once, so m_editMenu stays alive until the next request or until the
        // menu is deleted.
        m_variableMenu->popup(field->mapToGlobal(at));
    });
}

QWidget *SiteBuilderTab::createTopRow()
{
    auto *top = new QWidget(this);
    auto *layout = row();
    top->setLayout(layout);
    m_siteNameCombo = new QComboBox(this);
    m_siteNameCombo->setObjectName(QStringLiteral("EB_SiteNameCombo"));
    m_siteNameCombo->setMaxVisibleItems(20);
    // The filter is parented to the tab; the combo takes no typing, so a site can only be picked
    // from the list.
    m_siteNameCombo->installEventFilter(new KeySwallower(KeySwallower::Typing, this));
    auto *label = new QLabel(QStringLiteral("Site Name:"), this);
    label->setBuddy(m_siteNameCombo);
    layout->addWidget(label);
    layout->addWidget(m_siteNameCombo, 1);
    // activated fires only on a user choice, not when showEngine calls setCurrentIndex, so filling
    // the selector never selects a site.
    connect(m_siteNameCombo, &QComboBox::activated, this, &SiteBuilderTab::EB_SiteNameComboChange);
    return top;
}

QWidget *SiteBuilderTab::createDetailsPage()
{
    auto *layout = column(4);
    QWidget *page = pageWidget(layout);

    auto *web = row();
    web->addWidget(new QLabel(QStringLiteral("Site's Web Page:"), this));
    web->addWidget(bindText(QStringLiteral("EB_SitesWebUrlEdit"), &SiteEngine::SITES_WEB_URL, false), 1);
    layout->addLayout(web);

    auto *categories = row();
    QPlainTextEdit *memo1 = bindCategories(QStringLiteral("EB_CatagoriesMemo1"), &SiteEngine::Categories1);
    QPlainTextEdit *memo2 = bindCategories(QStringLiteral("EB_CatagoriesMemo2"), &SiteEngine::Categories2);
    QCheckBox *use1 =
        bindCheck(QStringLiteral("EB_UseCatagory1"), QStringLiteral("Use Primary Category Selections"),
                  &SiteEngine::USE_CAT1, true);
    QCheckBox *use2 =
        bindCheck(QStringLiteral("EB_UseCatagory2"), QStringLiteral("Use Secondary Category Selections"),
                  &SiteEngine::USE_CAT2, true);
    auto *left = column();
    left->addWidget(use1);
    left->addWidget(memo1);
    auto *right = column();
    right->addWidget(use2);
    right->addWidget(memo2);
    categories->addLayout(left);
    categories->addLayout(right);
    layout->addLayout(categories, 1);
    // Each category editor is enabled only while its "Use ... Selections" box is checked.
    m_enabling.append({use1, {memo1}});
    m_enabling.append({use2, {memo2}});

    auto *groups = row();
    auto *type = new QGroupBox(QStringLiteral("Site Accepts:"), this);
    // Both groups share one line of the page: the radio buttons sit close.
    auto *typeLayout = row(4);
    typeLayout->setContentsMargins(4, 2, 4, 2);
    // Both buttons of a group write SITE_TYPE, each with its own value; showEngine checks the one
    // whose value equals the engine's field.
    typeLayout->addWidget(bindChoice(QStringLiteral("EB_TypeFreeRadio"), QStringLiteral("Freeware Only"),
                                     &SiteEngine::SITE_TYPE, SiteEngine::FreewareOnly));
    typeLayout->addWidget(bindChoice(QStringLiteral("EB_TypeShareRadio"),
                                     QStringLiteral("Freeware && Shareware"), &SiteEngine::SITE_TYPE,
                                     SiteEngine::FreewareAndShareware));
    type->setLayout(typeLayout);
    auto *system = new QGroupBox(QStringLiteral("Site Accepts Operating Systems of:"), this);
    auto *systemLayout = row(4);
    systemLayout->setContentsMargins(4, 2, 4, 2);
    systemLayout->addWidget(bindChoice(QStringLiteral("EB_32BitOnly"), QStringLiteral("32 Bit Only"),
                                       &SiteEngine::SITE_SYSTEM, SiteEngine::Only32Bit));
    systemLayout->addWidget(bindChoice(QStringLiteral("EB_16BitOnly"), QStringLiteral("16 Bit Only"),
                                       &SiteEngine::SITE_SYSTEM, SiteEngine::Only16Bit));
    systemLayout->addWidget(bindChoice(QStringLiteral("EB_3216Bit"), QStringLiteral("Both"),
                                       &SiteEngine::SITE_SYSTEM, SiteEngine::Both16And32Bit));
    system->setLayout(systemLayout);
    groups->addWidget(type);
    groups->addWidget(system);
    groups->addStretch();
    layout->addLayout(groups);
    return page;
}

QWidget *SiteBuilderTab::createHttpPage()
{
    auto *layout = column(4);
    QWidget *page = pageWidget(layout);

    auto *top = row();
    QCheckBox *useHttp = bindCheck(QStringLiteral("EB_UseHTTPPostChk"), QStringLiteral("Site Uses HTTP"),
                                   &SiteEngine::USE_HTTP_POST, true);
    top->addWidget(useHttp);
    top->addSpacing(12);
    auto *method = new QGroupBox(QStringLiteral("Method:"), this);
    auto *methodLayout = row(10);
    methodLayout->setContentsMargins(6, 0, 6, 0);
    methodLayout->addWidget(bindChoice(QStringLiteral("EB_PostType_POST"), QStringLiteral("Post"),
                                       &SiteEngine::HTTP_POST_TYPE, SiteEngine::Post));
    m_postTypeGet = bindChoice(QStringLiteral("EB_PostType_GET"), QStringLiteral("Get"),
                               &SiteEngine::HTTP_POST_TYPE, SiteEngine::Get);
    // In a click toggled comes before clicked, so the binding has already stored Get when the zip
    // rule runs.
    connect(m_postTypeGet, &QRadioButton::clicked, this, &SiteBuilderTab::EB_IncludeInZipChkClick);
    methodLayout->addWidget(m_postTypeGet);
    method->setLayout(methodLayout);
    top->addWidget(method);
    top->addStretch();
    auto *matchUp = new QPushButton(QStringLiteral("Field Translations"), this);
    matchUp->setObjectName(QStringLiteral("EB_MatchUpFields"));
    connect(matchUp, &QPushButton::clicked, this, &SiteBuilderTab::EB_MatchUpFieldsClick);
    top->addWidget(matchUp);
    layout->addLayout(top);

    // Builds one half of the script area. The URL row is placed above the heading row even though
    // the heading is made first.
    const auto scriptColumn = [this](const QString &caption, QLineEdit *url, QPlainTextEdit *editor,
                                     QPushButton *test) {
        auto *box = column();
        auto *heading = row();
        heading->addWidget(new QLabel(caption, this));
        heading->addStretch();
        heading->addWidget(test);
        auto *urlRow = row();
        urlRow->addWidget(new QLabel(QStringLiteral("Post URL:"), this));
        urlRow->addWidget(url, 1);
        box->addLayout(urlRow);
        box->addLayout(heading);
        box->addWidget(editor, 1);
        // The filter has the editor as its parent and goes with it.
        editor->installEventFilter(new KeySwallower(KeySwallower::EnterOnly, editor));
        return box;
    };
    m_newSubmissionMemo = bindScript(QStringLiteral("EB_NewSubmissionMemo"), &SiteEngine::HTTP_NEW);
    m_updateSubmissionMemo = bindScript(QStringLiteral("EB_UpdateSubmissionMemo"), &SiteEngine::HTTP_UPDATE);
    auto *scripts = row(10);
    scripts->addLayout(scriptColumn(
        QStringLiteral("New Script:"),
        bindText(QStringLiteral("EB_HTTP_NewScriptURLEdit"), &SiteEngine::HTTP_NEW_SCRIPT_URL, true),
        m_newSubmissionMemo,
        testButton(QStringLiteral("EB_HTTPNew_ScriptCheck"), EngineLibrary::Script::HttpNew)));
    scripts->addLayout(scriptColumn(
        QStringLiteral("Update Script:"),
        bindText(QStringLiteral("EB_HTTP_UpdateScriptURLEdit"), &SiteEngine::HTTP_UPDATE_SCRIPT_URL, true),
        m_updateSubmissionMemo,
        testButton(QStringLiteral("EB_HTTPUpdate_ScriptCheck"), EngineLibrary::Script::HttpUpdate)));
    layout->addLayout(scripts, 1);
    // Only the two scripts follow "Site Uses HTTP"; the URLs, the method and the buttons stay
    // enabled.
    m_enabling.append({useHttp, {m_newSubmissionMemo, m_updateSubmissionMemo}});
    return page;
}

QWidget *SiteBuilderTab::createFtpPage()
{
    auto *layout = column(4);
    QWidget *page = pageWidget(layout);

    QCheckBox *useFtp = bindCheck(QStringLiteral("EB_UseFTPUploadChk"),
                                  QStringLiteral("Site Uses FTP Uploads"), &SiteEngine::USE_FTP_UPLOAD, true);
    m_useZipFile = bindCheck(QStringLiteral("EB_UseZipFileChk"), QStringLiteral("Site requires ZIP file"),
                             &SiteEngine::USE_ZIP_FILE, false);
    // The zip box has its own rule instead of the plain change.
    QObject::disconnect(m_useZipFile, nullptr, this, nullptr);
    // The disconnect above removes the handler bindCheck connected, since its context is this tab,
    // so only this handler runs. The box stays in m_checks, so showEngine still fills it.
    connect(m_useZipFile, &QCheckBox::toggled, this, [this](bool checked) {
        if (m_loading)
            return;
        engine().USE_ZIP_FILE = checked;
        // EB_UseZipFileChkClick applies the zip rule and shows the added text choice again.
        EB_UseZipFileChkClick();
    });
    QCheckBox *use8x3 =
        bindCheck(QStringLiteral("EB_Use8x3FileName"), QStringLiteral("Site Requires 8 + 3 Filename"),
                  &SiteEngine::USE_8X3_FILENAME, false);
    auto *checks = row(14);
    checks->addWidget(useFtp);
    checks->addWidget(m_useZipFile);
    checks->addWidget(use8x3);
    checks->addStretch();
    layout->addLayout(checks);

    // The server edit does not offer the Variable List; the path and login edits do.
    QLineEdit *server = bindText(QStringLiteral("EB_FTPServerEdit"), &SiteEngine::FTP_SERVER, false);
    QLineEdit *remotePath = bindText(QStringLiteral("EB_RemotePathEdit"), &SiteEngine::REMOTE_PATH, true);
    QLineEdit *loginName = bindText(QStringLiteral("EB_LoginNameEdit"), &SiteEngine::LOGIN_NAME, true);
    QLineEdit *loginPassword =
        bindText(QStringLiteral("EB_LoginPasswordEdit"), &SiteEngine::LOGIN_PASSWORD, true);
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    grid->addWidget(new QLabel(QStringLiteral("FTP Server:"), this), 0, 0);
    grid->addWidget(server, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Remote Path:"), this), 0, 2);
    grid->addWidget(remotePath, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Login name:"), this), 1, 0);
    grid->addWidget(loginName, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Login Password:"), this), 1, 2);
    grid->addWidget(loginPassword, 1, 3);
    layout->addLayout(grid);

    auto *added = new QGroupBox(QStringLiteral("Added Text File:"), this);
    auto *addedLayout = row(10);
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
    QLineEdit *fileName = bindText(QStringLiteral("EB_FileName"), &SiteEngine::FTP_FILENAME, true);
    auto *addedRow = row();
    addedRow->addWidget(added);
    addedRow->addWidget(new QLabel(QStringLiteral("Filename:"), this));
    addedRow->addWidget(fileName, 1);
    layout->addLayout(addedRow);

    // The FTP script is the only one on this page; the default button replaces its text through
    // Eb_ScriptDefaultBtnClick.
    QPlainTextEdit *script = bindScript(QStringLiteral("EB_FileScriptMemo"), &SiteEngine::FTP_NEW);
    auto *scriptRow = row();
    scriptRow->addWidget(script, 1);
    auto *buttons = column();
    buttons->addWidget(testButton(QStringLiteral("EB_FTPScriptCheck"), EngineLibrary::Script::FtpNew));
    buttons->addWidget(
        defaultButton(QStringLiteral("Eb_FTPScriptDefaultBtn"), EngineLibrary::DefaultScript::Ftp));
    buttons->addStretch();
    scriptRow->addLayout(buttons);
    layout->addLayout(scriptRow, 1);

    // Every control on the page except the FTP box follows that box.
    m_enabling.append({useFtp,
                       {m_useZipFile, use8x3, server, loginName, remotePath, loginPassword, addToUpload,
                        includeInZip, both, fileName, script}});
    return page;
}

QWidget *SiteBuilderTab::createEmailPage()
{
    auto *layout = row(6);
    QWidget *page = pageWidget(layout);

    QCheckBox *useEmail = bindCheck(QStringLiteral("EB_UseEmail"), QStringLiteral("Use E-Mail Submission"),
                                    &SiteEngine::USE_EMAIL, true);
    QList<QWidget *> controlled;
    // Builds one mail column: the address edit (without the Variable List), the subject and the
    // script (with it), and the test and default buttons. It adds the three bound controls to
    // `controlled` through the captured reference.
    const auto mailColumn = [&](const QString &toCaption, const QString &toName, QString SiteEngine::*to,
                                const QString &subjectName, QString SiteEngine::*subject,
                                const QString &memoName, QString SiteEngine::*script, QPushButton *test,
                                QPushButton *defaults) {
        auto *box = column();
        QLineEdit *toEdit = bindText(toName, to, false);
        QLineEdit *subjectEdit = bindText(subjectName, subject, true);
        QPlainTextEdit *editor = bindScript(memoName, script);
        box->addWidget(new QLabel(toCaption, this));
        box->addWidget(toEdit);
        box->addWidget(new QLabel(QStringLiteral("Subject:"), this));
        box->addWidget(subjectEdit);
        box->addWidget(editor, 1);
        // One above the other: side by side they would leave the attachment
        // captions too little room.
        box->addWidget(test);
        box->addWidget(defaults);
        // The test and default buttons are not added, so they stay enabled when e-mail is off.
        controlled << toEdit << subjectEdit << editor;
        return box;
    };
    layout->addLayout(
        mailColumn(
            QStringLiteral("E-Mail New Submissions to:"), QStringLiteral("EB_EmailToEdit"),
            &SiteEngine::EMAIL_TONAME, QStringLiteral("EB_EmailSubjectEdit"), &SiteEngine::EMAIL_SUBJECT,
            QStringLiteral("EB_Email_NewSubmissionScriptMemo"), &SiteEngine::EMAIL_NEW,
            testButton(QStringLiteral("EB_EMailNew_ScriptCheck"), EngineLibrary::Script::EmailNew),
            defaultButton(QStringLiteral("Eb_MailNewScriptDefaultBtn"), EngineLibrary::DefaultScript::EmailNew)),
        1);
    layout->addLayout(
        mailColumn(QStringLiteral("E-Mail Updates to:"), QStringLiteral("EB_EmailToEdit_Update"),
                   &SiteEngine::EMAIL_TONAME_UPDATE, QStringLiteral("EB_EmailSubjectEdit_Update"),
                   &SiteEngine::EMAIL_SUBJECT_UPDATE, QStringLiteral("EB_Email_UpdateSubmissionScriptMemo"),
                   &SiteEngine::EMAIL_UPDATE,
                   testButton(QStringLiteral("EB_EMailUpdate_ScriptCheck"), EngineLibrary::Script::EmailUpdate),
                   defaultButton(QStringLiteral("Eb_MailUpdateScriptDefaultBtn"),
                                 EngineLibrary::DefaultScript::EmailUpdate)),
        1);

    auto *options = column(4);
    options->addWidget(useEmail);
    options->addSpacing(6);
    const struct
    {
        const char *name;
        const char *caption;
        bool SiteEngine::*field;
    } attachments[] = {
        {"EB_AttachIco", "Attach .Ico", &SiteEngine::EMAIL_ATTACH_ICO},
        {"EB_AttachGif", "Attach .Gif", &SiteEngine::EMAIL_ATTACH_GIF},
        {"EB_AttachScreenShot", "Attach Screen Shot", &SiteEngine::EMAIL_ATTACH_SCREEN},
        {"EB_AttachOther", "Attach Other File", &SiteEngine::EMAIL_ATTACH_OTHER},
        {"EB_AttachAppToEmail", "Attach Application", &SiteEngine::EMAIL_ATTACH_APPLICATION},
        {"EB_SendEmailCopy", "Send Copy To Company Contact", &SiteEngine::EMAIL_SEND_COPY},
        {"EB_AttachScript", "Send Script As Attachment", &SiteEngine::EMAIL_ATTACH_SCRIPT},
    };
    for (const auto &attachment : attachments) {
        // Each attachment box passes true, so clicking one re-runs the enabling rules before the
        // change is recorded, even though none of them enables other controls.
        QCheckBox *box = bindCheck(QLatin1String(attachment.name), QLatin1String(attachment.caption),
                                   attachment.field, true);
        options->addWidget(box);
        controlled << box;
    }
    options->addStretch();
    layout->addLayout(options);
    // The e-mail box enables the six fields of both columns and the seven option boxes, 13
    // controls in all.
    m_enabling.append({useEmail, controlled});
    return page;
}

QWidget *SiteBuilderTab::createByteFormat()
{
    auto *strip = new QWidget(this);
    auto *layout = row(6);
    strip->setLayout(layout);

    m_byteFormat = new QGroupBox(QStringLiteral("Byte Format"), this);
    m_byteFormat->setObjectName(QStringLiteral("EB_ByteFormat"));
    auto *radios = row(10);
    radios->setContentsMargins(6, 0, 6, 0);
    radios->addWidget(bindChoice(QStringLiteral("EB_BytesRadio"), QStringLiteral("Bytes"),
                                 &SiteEngine::BYTE_FORMAT, SiteEngine::Bytes));
    radios->addWidget(bindChoice(QStringLiteral("EB_KBytesRadio"), QStringLiteral("Kbytes"),
                                 &SiteEngine::BYTE_FORMAT, SiteEngine::Kilobytes));
    radios->addWidget(bindChoice(QStringLiteral("EB_MBytesRadio"), QStringLiteral("Mbytes"),
                                 &SiteEngine::BYTE_FORMAT, SiteEngine::Megabytes));
    m_byteFormat->setLayout(radios);
    m_byteFormatMenu = new QMenu(this);
    m_byteFormatMenu->setObjectName(QStringLiteral("ByteFormatPopup"));
    QAction *contribute = m_byteFormatMenu->addAction(QStringLiteral("Contribute Site To Delmora HQ"));
    contribute->setObjectName(QStringLiteral("ContributeSite1"));
    connect(contribute, &QAction::triggered, this, &SiteBuilderTab::contributeRequested);
    m_byteFormat->setContextMenuPolicy(Qt::CustomContextMenu);
    // The context menu is reached only by a right click on the Byte Format group.
    connect(m_byteFormat, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_byteFormatMenu->popup(m_byteFormat->mapToGlobal(at)); });
    layout->addWidget(m_byteFormat);
    layout->addStretch();

    const auto button = [this](const QString &objectName, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(objectName);
        b->setAutoDefault(false);
        return b;
    };
    m_contributeBtn = button(QStringLiteral("ContributeBtn"), QStringLiteral("Contribute!"));
    // The contribute button starts hidden; it is shown after a new site is added and hidden again
    // when a site is selected.
    m_contributeBtn->hide();
    m_addNewSiteBtn = button(QStringLiteral("EB_AddNewSiteBtn"), QStringLiteral("New Site"));
    m_updateSiteBtn = button(QStringLiteral("EB_UpdateSiteBtn"), QStringLiteral("Save Site"));
    m_deleteSiteBtn = button(QStringLiteral("EB_DeleteSiteBtn"), QStringLiteral("Delete Site"));
    // The buttons align to the bottom so they line up with the bottom edge of the group box beside
    // them.
    for (QPushButton *b : {m_contributeBtn, m_addNewSiteBtn, m_updateSiteBtn, m_deleteSiteBtn})
        layout->addWidget(b, 0, Qt::AlignBottom);
    connect(m_contributeBtn, &QPushButton::clicked, this, &SiteBuilderTab::contributeRequested);
    connect(m_addNewSiteBtn, &QPushButton::clicked, this, &SiteBuilderTab::EB_AddNewSiteBtnClick);
    connect(m_updateSiteBtn, &QPushButton::clicked, this, &SiteBuilderTab::EB_UpdateSiteBtnClick);
    connect(m_deleteSiteBtn, &QPushButton::clicked, this, &SiteBuilderTab::EB_DeleteSiteBtnClick);
    return strip;
}

// --- The engine and the controls

EngineLibrary &SiteBuilderTab::engines()
{
    // Callers must make sure the library exists; this dereferences it without a check.
    EngineLibrary &builder = *m_global.engineLibrary();
    if (!m_attached) {
        // The builder exists from the start-up on, after this tab was made.
        m_attached = true;
        // The QPointer lets the listener notice that the tab has been destroyed, so it never calls
        // into a deleted tab.
        QPointer<SiteBuilderTab> self(this);
        builder.addEngineListener([self](EngineLibrary::EngineChange change) {
            if (self)
                self->engineChanged(change);
        });
        // The library asks this question before it writes a script file that has changed since the
        // site was loaded; only Yes lets it overwrite the file.
        builder.setMendedScriptQuestion([](const QString &path) {
            return Dialogs::ShowMessageBox(
                       Dialogs::MessageKind::Confirmation,
                       QStringLiteral(
                           "The script file %1 was changed by the Engine Checker after this site was "
                           "loaded.\nWrite the Site Builder's script over it?")
                           .arg(path),
                       Dialogs::Buttons::YesNo) == Dialogs::Answer::Yes;
        });
    }
    return builder;
}

bool SiteBuilderTab::editable() const
{
    const EngineLibrary *builder = m_global.engineLibrary();
    // No site is loaded while the engine has an empty Name; nothing can then be edited, saved or
    // deleted.
    return builder && !builder->engine().Name.isEmpty();
}

void SiteBuilderTab::engineChanged(EngineLibrary::EngineChange change)
{
    // Only a new selection hides the contribute button; other changes keep it as it is.
    if (change == EngineLibrary::EngineChange::Selected)
        m_contributeBtn->hide();
    showEngine();
}

void SiteBuilderTab::ShowSiteList()
{
    if (!m_global.engineLibrary())
        return;
    // Calling engines() attaches the listener on first use; its result is not needed here.
    engines(); // follows the engine from now on
    showEngine();
}

void SiteBuilderTab::showEngine()
{
    const EngineLibrary *builder = m_global.engineLibrary();
    // shown is a copy, so the binding handlers, which write to engine(), cannot change what is
    // being displayed.
    const SiteEngine shown = builder ? builder->engine() : SiteEngine{};
    m_loading = true;

    // The selector is filled again only when the list changed: a run selects
    // every site in turn.
    const QStringList listed = builder ? builder->allSites() : QStringList();
    // The count is compared too, so a selector that no longer matches m_listed is refilled even
    // when the list itself is the same.
    if (listed != m_listed || m_siteNameCombo->count() != listed.size()) {
        m_siteNameCombo->clear();
        m_siteNameCombo->addItems(listed);
        m_listed = listed;
    }
    // -1 clears the selection when no site is loaded, and indexOf also gives -1 for a name that is
    // not listed.
    m_siteNameCombo->setCurrentIndex(shown.Name.isEmpty() ? -1 : int(listed.indexOf(shown.Name)));
    for (const TextBinding &b : std::as_const(m_texts)) {
        b.edit->setText(shown.*b.field);
        // Long values show from their start, not from the cursor's end position that setText
        // leaves.
        b.edit->setCursorPosition(0);
    }
    for (const CheckBinding &b : std::as_const(m_checks))
        b.box->setChecked(shown.*b.field);
    for (const ScriptBinding &b : std::as_const(m_scripts)) {
        QString text = shown.*b.field;
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        b.editor->setPlainText(text);
    }
    for (const CategoryBinding &b : std::as_const(m_categories))
        b.editor->setPlainText((shown.*b.field).join(QLatin1Char('\n')));
    for (const ChoiceBinding &b : std::as_const(m_choices))
        b.radio->setChecked(shown.*b.field == b.value);
    // showAddedText saves and restores m_loading, so the flag is still set here when it returns.
    showAddedText();

    m_emptyState->showLine(EmptyState::line(EmptyState::Page::SiteBuilder, m_global.workspace(), builder));
    // Without a site there is nothing to edit, save or delete.
    const bool on = editable();
    m_pages->setEnabled(on);
    m_byteFormat->setEnabled(on);
    m_updateSiteBtn->setEnabled(on);
    m_deleteSiteBtn->setEnabled(on);
    // The enabling rules run after the pages themselves are enabled or disabled; with no site the
    // whole page control is disabled anyway.
    for (const auto &[box, controls] : std::as_const(m_enabling)) {
        for (QWidget *control : controls)
            control->setEnabled(box->isChecked());
    }
    m_loading = false;

    // The hooks see the engine as loaded; loading changes nothing of it.
    if (on)
        runEngineChangeHooks();
}

void SiteBuilderTab::showAddedText()
{
    const bool before = m_loading;
    m_loading = true;
    const SiteEngine::AddedText choice =
        m_global.engineLibrary() ? engine().addedText() : SiteEngine::AddedText::None;
    for (const AddedTextBinding &b : std::as_const(m_addedText)) {
        // Radio buttons of one group are cleared all at once only this way.
        b.radio->setAutoExclusive(false);
        b.radio->setChecked(b.choice == choice);
        b.radio->setAutoExclusive(true);
    }
    // The earlier value is restored, so a call from inside showEngine leaves loading on, while a
    // call after a click leaves it off.
    m_loading = before;
}

void SiteBuilderTab::runEngineChangeHooks()
{
    // The hooks run in the order they were added, each through Dialogs::Guarded.
    for (const std::function<void()> &hook : std::as_const(m_engineChangeHooks))
        Dialogs::Guarded(hook);
}

void SiteBuilderTab::addEngineChangeHook(std::function<void()> hook)
{
    m_engineChangeHooks.append(std::move(hook));
}

void SiteBuilderTab::EngineInfoChanged()
{
    // Loading writes nothing and nothing is edited without a site, so neither case marks the
    // engine unsaved.
    if (m_loading || !editable())
        return;
    runEngineChangeHooks();
    engines().setEngineSaved(false);
}

void SiteBuilderTab::EB_ReactFromCheckBox()
{
    // Each control is enabled exactly while its box is checked, as showEngine does.
    for (const auto &[box, controls] : std::as_const(m_enabling)) {
        for (QWidget *control : controls)
            control->setEnabled(box->isChecked());
    }
    EngineInfoChanged();
}

void SiteBuilderTab::EB_UseZipFileChkClick()
{
    if (m_loading || !editable())
        return;
    // The zip rule works on the engine itself; the radio buttons are then shown again from the
    // engine's added text choice.
    engine().applyZipRule();
    showAddedText();
    EngineInfoChanged();
}

void SiteBuilderTab::EB_IncludeInZipChkClick()
{
    if (m_loading || !editable())
        return;
    // This runs after an "Include in Zip", "Both" or "Get" click, with that value already stored.
    engine().applyZipRule();
    showAddedText();
    EngineInfoChanged();
}

// --- Selecting, adding, saving and deleting

bool SiteBuilderTab::EngineLeaveQuery()
{
    if (!m_global.engineLibrary())
        return true;
    // Leaving is allowed without a library; otherwise the engine edits' offerSave decides, through
    // the window's questions.
    return (!m_global.engineLibrary() || m_global.engineEdits().offerSave(WindowQuestions::instance()));
}

void SiteBuilderTab::EB_SiteNameComboChange(int index)
{
    if (index < 0 || index >= m_siteNameCombo->count())
        return;
    const QString name = m_siteNameCombo->itemText(index);
    if (!EngineLeaveQuery()) {
        // On a refusal, the selector goes back to the current site.
        showEngine(); // the selector shows the current site again
        return;
    }
    m_contributeBtn->hide();
    // The selection runs under a wait cursor; the listener then refills the controls through
    // engineChanged.
    Dialogs::GuardedWithWaitCursor([&] { engines().SelectSite(name); });
    // A file that could not be read leaves what was read; the selection stands.
    engines().setEngineSaved(true);
}

void SiteBuilderTab::TabEntered()
{
    // When the tab is entered with sites listed but none shown, the first site is selected, and
    // that goes through the same leave question.
    if (m_siteNameCombo->count() > 0 && m_siteNameCombo->currentIndex() < 0)
        EB_SiteNameComboChange(0);
}

void SiteBuilderTab::EB_AddNewSiteBtnClick()
{
    // Like a selection, a new site first lets the current one be saved.
    if (!m_global.engineLibrary() || !EngineLeaveQuery())
        return;
    for (;;) {
        const Dialogs::NameEntry entry = Dialogs::ShowNameEntry(QStringLiteral("New Site Name:"));
        // Cancelling or giving an empty name ends the loop without adding anything.
        if (!entry.confirmed || entry.name.isEmpty())
            return;
        bool added = false;
        const bool written =
            Dialogs::GuardedWithWaitCursor([&] { added = m_global.engineEdits().addSite(entry.name); });
        // If the guarded call returns true but no site is added, the name is asked for again; it
        // ends on an added site or when the call returns false. Only an added site shows the
        // contribute button.
        if (!written || added) {
            showEngine();
            if (written)
                m_contributeBtn->show();
            return;
        }
    }
}

void SiteBuilderTab::EB_UpdateSiteBtnClick()
{
    if (!editable())
        return;
    // A remote path that does not end in "/" is offered its "/" first; the
    // engine keeps what the user chooses, as engines may rely on it.
    if (const QString question = EngineEdits::remotePathQuestion(engine()); !question.isEmpty()) {
        switch (Dialogs::ShowMessageBox(Dialogs::MessageKind::Confirmation, question,
                                        Dialogs::Buttons::YesNoCancel)) {
        case Dialogs::Answer::Yes: {
            QLineEdit *remotePath = findChild<QLineEdit *>(QStringLiteral("EB_RemotePathEdit"));
            // The text is set through the edit, so its binding writes the new path into the engine
            // before the save below.
            remotePath->setText(remotePath->text() + QLatin1Char('/'));
            break;
        }
        case Dialogs::Answer::No:
            break;
        default:
            // Cancel, or any other answer, leaves without saving.
            return;
        }
    }
    Dialogs::GuardedWithWaitCursor([this] { m_global.engineEdits().saveSite(); });
}

void SiteBuilderTab::EB_DeleteSiteBtnClick()
{
    if (!editable())
        return;
    if (Dialogs::ShowMessageBox(Dialogs::MessageKind::Confirmation, QStringLiteral("Delete This Site?"),
                                Dialogs::Buttons::YesNo) != Dialogs::Answer::Yes)
        return;
    Dialogs::GuardedWithWaitCursor([this] { m_global.engineEdits().deleteSite(); });
    // The controls are refilled after the delete so they show whatever the library now holds.
    showEngine();
}

// --- Dialogs of the Site Builder

void SiteBuilderTab::EB_MatchUpFieldsClick()
{
    if (!editable())
        return;
    // The translations are shared by the whole application, not held by the site, and are edited
    // in place.
    FieldTranslations &translations = m_global.fieldTranslations();
    FieldTranslationsDialog dialog(window());
    dialog.setTranslations(translations);
    dialog.exec();
    // However the dialog was closed, its fields are the translations now.
    const FieldTranslations edited = dialog.translations();
    // Nothing is marked unsaved when the fields match what was there, for example when the dialog
    // was only opened and closed.
    if (edited == translations)
        return;
    translations = edited;
    EngineInfoChanged();
}

void SiteBuilderTab::Eb_ScriptDefaultBtnClick(EngineLibrary::DefaultScript script)
{
    if (!editable())
        return;
    if (Dialogs::ShowMessageBox(Dialogs::MessageKind::Confirmation,
                                QStringLiteral("Sure you want to do this?"),
                                Dialogs::Buttons::YesNo) != Dialogs::Answer::Yes)
        return;
    // Any choice other than Ftp or EmailNew picks the e-mail update editor.
    QPlainTextEdit *editor = findChild<QPlainTextEdit *>(
        script == EngineLibrary::DefaultScript::Ftp ? QStringLiteral("EB_FileScriptMemo")
        : script == EngineLibrary::DefaultScript::EmailNew
            ? QStringLiteral("EB_Email_NewSubmissionScriptMemo")
            : QStringLiteral("EB_Email_UpdateSubmissionScriptMemo"));
    // Clearing fires the editor's binding, so the engine's script is empty before the file is read
    // and stays empty if reading fails.
    editor->clear();
    Dialogs::Guarded([&] {
        const std::optional<QString> text = engines().ReadDefaultScript(script);
        // An unread file throws inside Guarded, and the editor stays cleared.
        if (!text)
            throw FileError::cannotOpen(engines().defaultScriptFile(script));
        QString shown = *text;
        shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        // Setting the text writes the script back to the engine as CR LF through the editor's
        // binding.
        editor->setPlainText(shown);
    });
}

void SiteBuilderTab::ScriptCheckClick(EngineLibrary::Script script)
{
    if (!m_global.engineLibrary())
        return;
    const SiteEngine &e = engine();
    // int(script) indexes this array, so its order must match the values of EngineLibrary::Script;
    // HttpNew, for example, must map to HTTP_NEW.
    const QString *texts[] = {&e.HTTP_NEW, &e.HTTP_UPDATE, &e.FTP_NEW, &e.EMAIL_NEW, &e.EMAIL_UPDATE};
    const QString expanded = engines().ExpandScript(*texts[int(script)], ExpandMode::Check);
    // The error flag is read after the expansion, so it reports on this script; the text is shown
    // with LF line ends.
    const QString shown =
        engines().ScriptError()
            ? QStringLiteral("Script Error! -> [") + engines().ScriptErrorText() + QLatin1Char(']')
            : QString(expanded).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    ScriptCheckDialog dialog(shown, window());
    dialog.exec();
}

void SiteBuilderTab::Mnu_DefaultScriptClick(EngineLibrary::DefaultScript script)
{
    if (!m_global.engineLibrary())
        return;
    // The dialog works on the library directly and is loaded before it is shown.
    DefaultScriptDialog dialog(engines(), script, window());
    dialog.LoadScript();
    dialog.exec();
}

void SiteBuilderTab::connectDefaultScriptMenu(QAction *ftp, QAction *newEmail, QAction *updateEmail)
{
    const std::pair<QAction *, EngineLibrary::DefaultScript> items[] = {
        {ftp, EngineLibrary::DefaultScript::Ftp},
        {newEmail, EngineLibrary::DefaultScript::EmailNew},
        {updateEmail, EngineLibrary::DefaultScript::EmailUpdate},
    };
    for (const auto &[action, script] : items) {
        connect(action, &QAction::triggered, this,
                [this, script = script] { Mnu_DefaultScriptClick(script); });
        // The menu entries are enabled only once they are connected here.
        action->setEnabled(true);
    }
}

VariableListWindow *SiteBuilderTab::varsFrm() const
{
    return m_varsFrm;
}

void SiteBuilderTab::Mnu_ScriptClick()
{
    // The window is made on first use, with the top-level window as parent, and is reused on later
    // calls; the destructor deletes it.
    if (!m_varsFrm)
        m_varsFrm = new VariableListWindow(window());
    m_varsFrm->ShowList();
}

void SiteBuilderTab::GoMassChangeClick()
{
    if (!m_global.engineLibrary())
        return;
    // The Engine Checker dialog works on the library directly; nothing in this tab is refreshed
    // here, since the library's listener does that.
    EngineCheckDialog dialog(engines(), window());
    dialog.exec();
}
