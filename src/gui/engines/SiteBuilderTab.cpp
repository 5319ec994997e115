#include "SiteBuilderTab.h"

#include "DefaultScriptDialog.h"
#include "EmailPage.h"
#include "EngineCheckDialog.h"
#include "FieldTranslationsDialog.h"
#include "FtpUploadPage.h"
#include "HttpPostPage.h"
#include "KeySwallower.h"
#include "ScriptCheckDialog.h"
#include "SiteDetailsPage.h"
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

QHBoxLayout *row(int spacing = 6)
{
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

SiteBuilderTab::SiteBuilderTab(AppContext &global, QWidget *parent)
    : QWidget(parent), m_global(global),
      m_binder(
          this, [this]() -> SiteEngine & { return engine(); }, [this] { EngineInfoChanged(); })
{
    setObjectName(QStringLiteral("SiteBuilderTab"));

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
    addPage(new SiteDetailsPage(m_binder, this), QStringLiteral("Details"));
    auto *http = new HttpPostPage(m_binder, this);
    connect(http, &HttpPostPage::fieldTranslationsRequested, this, &SiteBuilderTab::EB_MatchUpFieldsClick);
    addPage(http, QStringLiteral("HTTP Post"));
    addPage(new FtpUploadPage(m_binder, this), QStringLiteral("FTP Upload"));
    addPage(new EmailPage(m_binder, this), QStringLiteral("E-mail"));
    for (QWidget *field : std::as_const(m_variableFields))
        offerVariableList(field);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_emptyState = new EmptyStateLabel(this);
    layout->addWidget(m_emptyState);
    layout->addWidget(createTopRow());
    layout->addWidget(m_pages, 1);
    layout->addWidget(createByteFormat());

    showEngine();
}

SiteBuilderTab::~SiteBuilderTab()
{
    delete m_varsFrm;
}

// --- Building the controls

void SiteBuilderTab::addPage(SiteBuilderPage *page, const QString &title)
{
    m_sitePages.append(page);
    m_variableFields.append(page->variableFields());
    connect(page, &SiteBuilderPage::controlToggled, this, &SiteBuilderTab::EB_ReactFromCheckBox);
    connect(page, &SiteBuilderPage::zipRuleTouched, this, &SiteBuilderTab::EB_IncludeInZipChkClick);
    connect(page, &SiteBuilderPage::scriptTestRequested, this, &SiteBuilderTab::ScriptCheckClick);
    connect(page, &SiteBuilderPage::defaultScriptRequested, this, &SiteBuilderTab::Eb_ScriptDefaultBtnClick);
    m_pages->addTab(page, title);
}

void SiteBuilderTab::offerVariableList(QWidget *field)
{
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
        m_variableMenu->clear();
        m_variableMenu->addAction(m_variableListAction);
        if (m_editMenu) {
            m_editMenu->setParent(m_variableMenu, m_editMenu->windowFlags());
            m_variableMenu->addSeparator();
            m_variableMenu->addActions(m_editMenu->actions());
        }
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
    m_siteNameCombo->installEventFilter(new KeySwallower(KeySwallower::Typing, this));
    auto *label = new QLabel(QStringLiteral("Site Name:"), this);
    label->setBuddy(m_siteNameCombo);
    layout->addWidget(label);
    layout->addWidget(m_siteNameCombo, 1);
    connect(m_siteNameCombo, &QComboBox::activated, this, &SiteBuilderTab::EB_SiteNameComboChange);
    return top;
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
    const struct
    {
        const char *name;
        const char *caption;
        int value;
    } formats[] = {
        {"EB_BytesRadio", "Bytes", SiteEngine::Bytes},
        {"EB_KBytesRadio", "Kbytes", SiteEngine::Kilobytes},
        {"EB_MBytesRadio", "Mbytes", SiteEngine::Megabytes},
    };
    for (const auto &format : formats) {
        auto *radio = new QRadioButton(QLatin1String(format.caption), this);
        radio->setObjectName(QLatin1String(format.name));
        radios->addWidget(m_binder.bindChoice(radio, &SiteEngine::BYTE_FORMAT, format.value));
    }
    m_byteFormat->setLayout(radios);
    m_byteFormatMenu = new QMenu(this);
    m_byteFormatMenu->setObjectName(QStringLiteral("ByteFormatPopup"));
    QAction *contribute = m_byteFormatMenu->addAction(QStringLiteral("Contribute Site To Delmora HQ"));
    contribute->setObjectName(QStringLiteral("ContributeSite1"));
    connect(contribute, &QAction::triggered, this, &SiteBuilderTab::contributeRequested);
    m_byteFormat->setContextMenuPolicy(Qt::CustomContextMenu);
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
    m_contributeBtn->hide();
    m_addNewSiteBtn = button(QStringLiteral("EB_AddNewSiteBtn"), QStringLiteral("New Site"));
    m_updateSiteBtn = button(QStringLiteral("EB_UpdateSiteBtn"), QStringLiteral("Save Site"));
    m_deleteSiteBtn = button(QStringLiteral("EB_DeleteSiteBtn"), QStringLiteral("Delete Site"));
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
    EngineLibrary &builder = *m_global.engineLibrary();
    if (!m_attached) {
        // The builder exists from the start-up on, after this tab was made.
        m_attached = true;
        QPointer<SiteBuilderTab> self(this);
        builder.addEngineListener([self](EngineLibrary::EngineChange change) {
            if (self)
                self->engineChanged(change);
        });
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
    return builder && !builder->engine().Name.isEmpty();
}

void SiteBuilderTab::engineChanged(EngineLibrary::EngineChange change)
{
    if (change == EngineLibrary::EngineChange::Selected)
        m_contributeBtn->hide();
    showEngine();
}

void SiteBuilderTab::ShowSiteList()
{
    if (!m_global.engineLibrary())
        return;
    engines(); // follows the engine from now on
    showEngine();
}

void SiteBuilderTab::showEngine()
{
    const EngineLibrary *builder = m_global.engineLibrary();
    const SiteEngine shown = builder ? builder->engine() : SiteEngine{};
    const bool on = editable();
    {
        const FieldBinder<SiteEngine>::Loading loading(m_binder);

        // The selector is filled again only when the list changed: a run selects
        // every site in turn.
        const QStringList listed = builder ? builder->allSites() : QStringList();
        if (listed != m_listed || m_siteNameCombo->count() != listed.size()) {
            m_siteNameCombo->clear();
            m_siteNameCombo->addItems(listed);
            m_listed = listed;
        }
        m_siteNameCombo->setCurrentIndex(shown.Name.isEmpty() ? -1 : int(listed.indexOf(shown.Name)));
        m_binder.fill(shown);
        showAddedText();

        m_emptyState->showLine(
            EmptyState::line(EmptyState::Page::SiteBuilder, m_global.workspace(), builder));
        // Without a site there is nothing to edit, save or delete.
        m_pages->setEnabled(on);
        m_byteFormat->setEnabled(on);
        m_updateSiteBtn->setEnabled(on);
        m_deleteSiteBtn->setEnabled(on);
        for (SiteBuilderPage *page : std::as_const(m_sitePages))
            page->applyEnabling();
    }

    // The hooks see the engine as loaded; loading changes nothing of it.
    if (on)
        runEngineChangeHooks();
}

void SiteBuilderTab::showAddedText()
{
    // Without an engine no added text choice is shown.
    SiteEngine none;
    none.setAddedText(SiteEngine::AddedText::None);
    m_binder.fillOptions(m_global.engineLibrary() ? engine() : none);
}

void SiteBuilderTab::runEngineChangeHooks()
{
    for (const std::function<void()> &hook : std::as_const(m_engineChangeHooks))
        Dialogs::Guarded(hook);
}

void SiteBuilderTab::addEngineChangeHook(std::function<void()> hook)
{
    m_engineChangeHooks.append(std::move(hook));
}

void SiteBuilderTab::EngineInfoChanged()
{
    if (m_binder.loading() || !editable())
        return;
    runEngineChangeHooks();
    engines().setEngineSaved(false);
}

void SiteBuilderTab::EB_ReactFromCheckBox()
{
    for (SiteBuilderPage *page : std::as_const(m_sitePages))
        page->applyEnabling();
    EngineInfoChanged();
}

void SiteBuilderTab::EB_UseZipFileChkClick()
{
    if (m_binder.loading() || !editable())
        return;
    engine().applyZipRule();
    showAddedText();
    EngineInfoChanged();
}

void SiteBuilderTab::EB_IncludeInZipChkClick()
{
    if (m_binder.loading() || !editable())
        return;
    engine().applyZipRule();
    showAddedText();
    EngineInfoChanged();
}

// --- Selecting, adding, saving and deleting

bool SiteBuilderTab::EngineLeaveQuery()
{
    if (!m_global.engineLibrary())
        return true;
    return (!m_global.engineLibrary() || m_global.engineEdits().offerSave(WindowQuestions::instance()));
}

void SiteBuilderTab::EB_SiteNameComboChange(int index)
{
    if (index < 0 || index >= m_siteNameCombo->count())
        return;
    const QString name = m_siteNameCombo->itemText(index);
    if (!EngineLeaveQuery()) {
        showEngine(); // the selector shows the current site again
        return;
    }
    m_contributeBtn->hide();
    Dialogs::GuardedWithWaitCursor([&] { engines().SelectSite(name); });
    // A file that could not be read leaves what was read; the selection stands.
    engines().setEngineSaved(true);
}

void SiteBuilderTab::TabEntered()
{
    if (m_siteNameCombo->count() > 0 && m_siteNameCombo->currentIndex() < 0)
        EB_SiteNameComboChange(0);
}

void SiteBuilderTab::EB_AddNewSiteBtnClick()
{
    if (!m_global.engineLibrary() || !EngineLeaveQuery())
        return;
    for (;;) {
        const Dialogs::NameEntry entry = Dialogs::ShowNameEntry(QStringLiteral("New Site Name:"));
        if (!entry.confirmed || entry.name.isEmpty())
            return;
        bool added = false;
        const bool written =
            Dialogs::GuardedWithWaitCursor([&] { added = m_global.engineEdits().addSite(entry.name); });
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
            remotePath->setText(remotePath->text() + QLatin1Char('/'));
            break;
        }
        case Dialogs::Answer::No:
            break;
        default:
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
    showEngine();
}

// --- Dialogs of the Site Builder

void SiteBuilderTab::EB_MatchUpFieldsClick()
{
    if (!editable())
        return;
    FieldTranslations &translations = m_global.fieldTranslations();
    FieldTranslationsDialog dialog(window());
    dialog.setTranslations(translations);
    dialog.exec();
    // However the dialog was closed, its fields are the translations now.
    const FieldTranslations edited = dialog.translations();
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
    QPlainTextEdit *editor = findChild<QPlainTextEdit *>(
        script == EngineLibrary::DefaultScript::Ftp ? QStringLiteral("EB_FileScriptMemo")
        : script == EngineLibrary::DefaultScript::EmailNew
            ? QStringLiteral("EB_Email_NewSubmissionScriptMemo")
            : QStringLiteral("EB_Email_UpdateSubmissionScriptMemo"));
    editor->clear();
    Dialogs::Guarded([&] {
        const std::optional<QString> text = engines().ReadDefaultScript(script);
        if (!text)
            throw FileError::cannotOpen(engines().defaultScriptFile(script));
        QString shown = *text;
        shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        editor->setPlainText(shown);
    });
}

void SiteBuilderTab::ScriptCheckClick(EngineLibrary::Script script)
{
    if (!m_global.engineLibrary())
        return;
    const SiteEngine &e = engine();
    const QString *texts[] = {&e.HTTP_NEW, &e.HTTP_UPDATE, &e.FTP_NEW, &e.EMAIL_NEW, &e.EMAIL_UPDATE};
    const QString expanded = engines().ExpandScript(*texts[int(script)], ExpandMode::Check);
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
        action->setEnabled(true);
    }
}

VariableListWindow *SiteBuilderTab::varsFrm() const
{
    return m_varsFrm;
}

void SiteBuilderTab::Mnu_ScriptClick()
{
    if (!m_varsFrm)
        m_varsFrm = new VariableListWindow(window());
    m_varsFrm->ShowList();
}

void SiteBuilderTab::GoMassChangeClick()
{
    if (!m_global.engineLibrary())
        return;
    EngineCheckDialog dialog(engines(), window());
    dialog.exec();
}
