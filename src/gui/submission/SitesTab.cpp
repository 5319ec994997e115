/*
 * Builds the "Sites" tab: a read-only table over the session's site list, two counters above it,
 * an entry editor below it, a row of buttons and a pop-up menu. User actions reach handlers that
 * take the current row from `selectedRow()` and call the site list, which makes every change; the
 * list's `rebuilt`, `entryChanged` and `entriesChanged` signals and the run's `countersChanged`
 * signal come back here to refill the counters and the editor. `m_showing` is true while
 * `ShowSiteEntry` or `clearEditor` fills the editor, so a handler reached during that filling
 * returns without writing to the list. An event filter on the table and its viewport handles
 * Enter, the context menu and the column fitting on resize. The health check opens a separate
 * window that writes into `m_siteHealth`, the same record the model reads for its row tooltips.
 */
#include "SitesTab.h"

#include "CategoryCombo.h"
#include "SiteHealthDialog.h"
#include "SiteListModel.h"
#include "shell/Dialogs.h"
#include "shell/EmptyStateLabel.h"

#include "health/HealthPlan.h"
#include "shell/AppContext.h"
#include "store/SettingsStore.h"
#include "store/Workspace.h"
#include "submission/SubmissionRun.h"
#include "submission/SubmissionSession.h"
#include "store/DataTree.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Makes one bold counter: a sunken panel with centred text that starts at "0". It is created
// without a parent; the layout it is added to reparents it. The minimum width of 42 keeps a
// one-digit count from shrinking the panel.
QLabel *counterLabel(const QString &objectName)
{
    auto *label = new QLabel(QStringLiteral("0"));
    label->setObjectName(objectName);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumWidth(42);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

// The references to the workspace and the site list are taken once here, so the `AppContext` must
// outlive the tab. The signal connections are made after every widget exists, and the closing
// calls fill the counters and the editor from the list's present state, because no signal has
// fired yet.
SitesTab::SitesTab(AppContext &global, QWidget *parent)
    : QWidget(parent), m_global(global), m_workspace(global.workspace()),
      m_siteList(global.session().siteList)
{
    setObjectName(QStringLiteral("SitesTab"));

    m_model = new SiteListModel(m_siteList, this);
    // `m_siteHealth` is a member of this tab, so the model reads the same record the health window
    // updates.
    m_model->setHealthRecord(&m_siteHealth);
    m_SiteGrid = new QTableView(this);
    m_SiteGrid->setObjectName(QStringLiteral("SiteGrid"));
    m_SiteGrid->setModel(m_model);
    m_SiteGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows may be selected for "Check Sites Online..."; the entry
    // editor shows the current one.
    m_SiteGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_SiteGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_SiteGrid->setAlternatingRowColors(true);
    m_SiteGrid->setWordWrap(false);
    m_SiteGrid->setTextElideMode(Qt::ElideRight);
    m_SiteGrid->setShowGrid(false);
    m_SiteGrid->setContextMenuPolicy(Qt::DefaultContextMenu);
    // The columns keep their fixed pixel widths; a slightly smaller face lets
    // the usual values ("Update", "Free 16-32") fit them.
    QFont gridFont = m_SiteGrid->font();
    // Example: a 9-point font becomes 8 points for both the cells and the header.
    gridFont.setPointSizeF(gridFont.pointSizeF() - 1);
    m_SiteGrid->setFont(gridFont);
    m_SiteGrid->horizontalHeader()->setFont(gridFont);
    m_SiteGrid->verticalHeader()->hide();
    // Every row is the font height plus 4 pixels, and the Fixed mode keeps the user from resizing
    // rows.
    m_SiteGrid->verticalHeader()->setDefaultSectionSize(m_SiteGrid->fontMetrics().height() + 4);
    m_SiteGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView *header = m_SiteGrid->horizontalHeader();
    header->setHighlightSections(false);
    header->setSectionsClickable(false);
    header->setMinimumSectionSize(16);
    // Column c of the header takes the design width of entry c from `SiteListEntry::columns()`, so
    // that table must list the columns in the model's order.
    const auto &columns = SiteListEntry::columns();
    for (int c = 0; c < int(columns.size()); ++c)
        header->resizeSection(c, columns[size_t(c)].width);
    // Key presses and the keyboard's context-menu event reach the view itself, while mouse context
    // menus and resizes reach its viewport, so both need the filter.
    m_SiteGrid->installEventFilter(this);
    m_SiteGrid->viewport()->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    m_emptyState = new EmptyStateLabel(this);
    layout->addWidget(m_emptyState);
    layout->addWidget(createCounters());
    // The stretch factor of 1 lets the grid take all the height the other rows leave.
    layout->addWidget(m_SiteGrid, 1);
    layout->addWidget(createEditor());
    layout->addWidget(createButtons());
    createPopupMenu();

    connect(m_SiteGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &SitesTab::SiteGridChange);
    // A double click does what the "Web" button does for the current row.
    connect(m_SiteGrid, &QTableView::doubleClicked, this, &SitesTab::AppSiteGoUrlBtnClick);
    connect(&m_siteList, &SiteList::rebuilt, this, &SitesTab::siteListRebuilt);
    // The entry shown follows changes made elsewhere (pop-up menu, the run).
    connect(&m_siteList, &SiteList::entryChanged, this, [this](int row) {
        // While the list is building, the refresh is skipped; `siteListRebuilt` fills the editor
        // once the rebuild is done.
        if (row == selectedRow() && !m_siteList.building())
            ShowSiteEntry();
    });
    connect(&m_siteList, &SiteList::entriesChanged, this, &SitesTab::ShowSiteEntry);
    connect(&m_global.session().run, &SubmissionRun::countersChanged, this, &SitesTab::showTally);

    // Selects row 0 (when there is one) and fills the counters and the editor for the list as it
    // is now.
    siteListRebuilt();
    showTally();
}

// Example: design widths that sum to 600 in a viewport 700 wide leave 100 extra pixels, so the
// site column grows by 40 and each category column by 30. With 7 extra pixels, integer division
// gives 2, 2 and 2, and one pixel stays unused.
void SitesTab::fitColumns()
{
    // The columns keep their design widths; room beyond them goes to the
    // texts that get cut: the site name and the two categories.
    const auto &columns = SiteListEntry::columns();
    int designed = 0;
    for (const SiteListEntry::Column &column : columns)
        designed += column.width;
    // A viewport narrower than the design widths gives 0, so the columns fall back to their design
    // widths and never shrink below them.
    const int extra = std::max(0, m_SiteGrid->viewport()->width() - designed);
    const struct
    {
        int column;
        int share; // in tenths of the extra room
    } growing[] = {{SiteColumn, 4}, {Category1Column, 3}, {Category2Column, 3}};
    QHeaderView *header = m_SiteGrid->horizontalHeader();
    for (const auto &g : growing)
        header->resizeSection(g.column, columns[size_t(g.column)].width + extra * g.share / 10);
}

QWidget *SitesTab::createCounters()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    m_SiteGridCountLbl = counterLabel(QStringLiteral("SiteGridCountLbl"));
    m_TotalToPostLbl = counterLabel(QStringLiteral("TotalToPostLbl"));
    layout->addWidget(new QLabel(QStringLiteral("Current Available Sites:"), row));
    layout->addWidget(m_SiteGridCountLbl);
    layout->addSpacing(18);
    layout->addWidget(new QLabel(QStringLiteral("Total To Post:"), row));
    layout->addWidget(m_TotalToPostLbl);
    layout->addStretch(1);
    m_UseGridLinesChk = new QCheckBox(QStringLiteral("Use Grid Lines"), row);
    m_UseGridLinesChk->setObjectName(QStringLiteral("UseGridLinesChk"));
    layout->addWidget(m_UseGridLinesChk);
    connect(m_UseGridLinesChk, &QCheckBox::clicked, this, &SitesTab::UseGridLinesChkClick);
    return row;
}

QWidget *SitesTab::createEditor()
{
    auto *group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("SiteEntryGroup"));
    m_editor = group;
    auto *layout = new QHBoxLayout(group);
    layout->setContentsMargins(8, 6, 6, 6);

    auto *submitColumn = new QVBoxLayout;
    submitColumn->setSpacing(2);
    m_DoPostCheckBox = new QCheckBox(QStringLiteral("Submit to this software site as"), group);
    m_DoPostCheckBox->setObjectName(QStringLiteral("DoPostCheckBox"));
    m_SubmitNewRadio = new QRadioButton(QStringLiteral("a NEW first time submission"), group);
    m_SubmitNewRadio->setObjectName(QStringLiteral("SubmitNewRadio"));
    m_SubmitUpdateRadio = new QRadioButton(QStringLiteral("an UPDATE to an Existing Listing"), group);
    m_SubmitUpdateRadio->setObjectName(QStringLiteral("SubmitUpdateRadio"));
    // The button group is exclusive, so checking one radio unchecks the other.
    auto *submitGroup = new QButtonGroup(group);
    submitGroup->addButton(m_SubmitNewRadio);
    submitGroup->addButton(m_SubmitUpdateRadio);
    submitColumn->addWidget(m_DoPostCheckBox);
    for (QRadioButton *radio : {m_SubmitNewRadio, m_SubmitUpdateRadio}) {
        auto *indented = new QHBoxLayout;
        // The 20-pixel spacing indents each radio under the check box.
        indented->addSpacing(20);
        indented->addWidget(radio);
        submitColumn->addLayout(indented);
    }
    layout->addLayout(submitColumn);
    layout->addSpacing(10);

    auto *categories = new QGridLayout;
    categories->setVerticalSpacing(4);
    m_CatLabel1 = new QLabel(QStringLiteral("Primary Category:"), group);
    m_CatLabel2 = new QLabel(QStringLiteral("Secondary Category:"), group);
    m_CatCombo1 = new CategoryCombo(group);
    m_CatCombo1->setObjectName(QStringLiteral("CatCombo1"));
    m_CatCombo2 = new CategoryCombo(group);
    m_CatCombo2->setObjectName(QStringLiteral("CatCombo2"));
    for (CategoryCombo *combo : {m_CatCombo1, m_CatCombo2}) {
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(14);
        combo->setMaxVisibleItems(20);
        // A selector that can be used is white; one that cannot is grey, so
        // the user sees at once which categories the site asks for.
        QPalette palette = combo->palette();
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            palette.setColor(group, QPalette::Button, Qt::white);
            palette.setColor(group, QPalette::Base, Qt::white);
        }
        // A disabled selector takes the window colour of the disabled group, so it matches the
        // panel behind it.
        const QColor grey = palette.color(QPalette::Disabled, QPalette::Window);
        palette.setColor(QPalette::Disabled, QPalette::Button, grey);
        palette.setColor(QPalette::Disabled, QPalette::Base, grey);
        combo->setPalette(palette);
    }
    categories->addWidget(m_CatLabel1, 0, 0);
    categories->addWidget(m_CatCombo1, 0, 1);
    categories->addWidget(m_CatLabel2, 1, 0);
    categories->addWidget(m_CatCombo2, 1, 1);
    categories->setColumnStretch(1, 1);
    layout->addLayout(categories, 1);

    auto *stepping = new QVBoxLayout;
    stepping->setSpacing(2);
    m_SiteGridUpBtn = new QToolButton(group);
    m_SiteGridUpBtn->setObjectName(QStringLiteral("SiteGridUpBtn"));
    m_SiteGridUpBtn->setArrowType(Qt::UpArrow);
    m_SiteGridUpBtn->setToolTip(QStringLiteral("Previous site"));
    m_SiteGridDownBtn = new QToolButton(group);
    m_SiteGridDownBtn->setObjectName(QStringLiteral("SiteGridDownBtn"));
    m_SiteGridDownBtn->setArrowType(Qt::DownArrow);
    m_SiteGridDownBtn->setToolTip(QStringLiteral("Next site"));
    stepping->addWidget(m_SiteGridUpBtn);
    stepping->addWidget(m_SiteGridDownBtn);
    layout->addLayout(stepping);

    connect(m_SubmitNewRadio, &QRadioButton::clicked, this, &SitesTab::SubmitNewRadioClick);
    // Both radios share one handler, which reads only whether "NEW" is checked.
    connect(m_SubmitUpdateRadio, &QRadioButton::clicked, this, &SitesTab::SubmitNewRadioClick);
    connect(m_DoPostCheckBox, &QCheckBox::clicked, this, &SitesTab::DoPostCheckBoxClick);
    // `activated` fires only when the user picks an item, even the one already chosen, and never
    // when `ShowSiteEntry` sets the index.
    connect(m_CatCombo1, &QComboBox::activated, this, &SitesTab::CatCombo1Change);
    connect(m_CatCombo2, &QComboBox::activated, this, &SitesTab::CatCombo2Change);
    connect(m_SiteGridUpBtn, &QToolButton::clicked, this, &SitesTab::SiteGridUpBtnClick);
    connect(m_SiteGridDownBtn, &QToolButton::clicked, this, &SitesTab::SiteGridDownBtnClick);
    return group;
}

QWidget *SitesTab::createButtons()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    // `handler` may be a member-function pointer or a lambda. Turning auto-default off keeps each
    // button from taking the default-button role.
    auto add = [&](const QString &objectName, const QString &text, auto handler) {
        auto *button = new QPushButton(text, row);
        button->setObjectName(objectName);
        button->setAutoDefault(false);
        layout->addWidget(button);
        connect(button, &QPushButton::clicked, this, handler);
        return button;
    };
    add(QStringLiteral("AppSiteChangeBtn"), QStringLiteral("Save"), &SitesTab::AppSiteChangeBtnClick)
        ->setToolTip(QStringLiteral("Save the site list of this application"));
    add(QStringLiteral("AppSiteGoUrlBtn"), QStringLiteral("Web"), &SitesTab::AppSiteGoUrlBtnClick)
        ->setToolTip(QStringLiteral("Open the selected site's web page"));
    add(QStringLiteral("CheckSitesBtn"), QStringLiteral("Check Sites Online\u2026"),
        &SitesTab::CheckSitesBtnClick)
        ->setToolTip(QStringLiteral("Check the sites to post for dead addresses, servers and changed forms, "
                                    "without submitting anything"));
    layout->addSpacing(3);
    const struct
    {
        const char *objectName;
        SiteList::AllEntries action;
    } allButtons[] = {
        {"AllToNewBtn", SiteList::AllEntries::New},       {"AllToPostBtn", SiteList::AllEntries::Post},
        {"AllToUpdateBtn", SiteList::AllEntries::Update}, {"AllToNoPostBtn", SiteList::AllEntries::NoPost},
        {"ftponly", SiteList::AllEntries::FtpOnly},
    };
    for (const auto &b : allButtons) {
        // The action is copied into the lambda on each pass, so each of the five buttons keeps its
        // own value.
        const SiteList::AllEntries action = b.action;
        add(QString::fromLatin1(b.objectName), SiteList::allEntriesCaption(action),
            [this, action] { GridAllBtnsClick(action); });
    }
    return row;
}

void SitesTab::createPopupMenu()
{
    m_SiteGridPopupMenu = new QMenu(this);
    m_SiteGridPopupMenu->setObjectName(QStringLiteral("SiteGridPopupMenu"));
    // Each handler is a member that takes no arguments; the `bool` carried by `triggered` is
    // dropped by the connection.
    auto add = [this](const QString &objectName, const QString &text, void (SitesTab::*handler)()) {
        QAction *action = m_SiteGridPopupMenu->addAction(text);
        action->setObjectName(objectName);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    m_SG_PopUp_ToPost = add(QStringLiteral("SG_PopUp_ToPost"), QStringLiteral("Set Post To YES"),
                            &SitesTab::SG_PopUp_ToPostClick);
    m_SG_PopUp_AsPost = add(QStringLiteral("SG_PopUp_AsPost"), QStringLiteral("Set as Post NEW"),
                            &SitesTab::SG_PopUp_AsPostClick);
    m_SG_PopUp_ChangePostDate =
        add(QStringLiteral("SG_PopUp_ChangePostDate"), QStringLiteral("Set Last Post Date To NOW"),
            &SitesTab::SG_PopUp_ChangePostDateClick);
    m_SiteGridPopupMenu->addSeparator();
    m_SG_PopUp_GoToSiteBuilder =
        add(QStringLiteral("SG_PopUp_GoToSiteBuilder"), QStringLiteral("View in Site Builder"),
            &SitesTab::SG_PopUp_GoToSiteBuilderClick);
    m_SG_PopUp_GoToURL = add(QStringLiteral("SG_PopUp_GoToURL"), QStringLiteral("Go To Site's URL"),
                             &SitesTab::SG_PopUp_GoToURLClick);
    m_SiteGridPopupMenu->addSeparator();
    m_SG_PopUp_CheckSites =
        add(QStringLiteral("SG_PopUp_CheckSites"), QStringLiteral("Check Sites Online\u2026"),
            &SitesTab::SG_PopUp_CheckSitesClick);
    // The captions and enabled states are worked out again each time, just before the menu
    // appears.
    connect(m_SiteGridPopupMenu, &QMenu::aboutToShow, this, &SitesTab::SiteGridPopupMenuPopup);
}

// --- Selection and the editor.

int SitesTab::selectedRow() const
{
    // Only the current index counts here, not the selection. A current row the list no longer
    // holds, such as row 5 in a list of 3, gives -1.
    const QModelIndex current = m_SiteGrid->selectionModel()->currentIndex();
    return current.isValid() && m_siteList.isRow(current.row()) ? current.row() : -1;
}

void SitesTab::selectRow(int row)
{
    // A row outside the list is ignored. Setting the current index fires `currentRowChanged`,
    // which refills the editor through `SiteGridChange`.
    if (!m_siteList.isRow(row))
        return;
    const QModelIndex index = m_model->index(row, 0);
    // ClearAndSelect together with Rows drops any extended selection and selects the whole row.
    m_SiteGrid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
    m_SiteGrid->scrollTo(index);
    focusList();
}

void SitesTab::focusList()
{
    // The grid takes the focus only when it is visible and has entries.
    if (!m_siteList.isEmpty() && m_SiteGrid->isVisible())
        m_SiteGrid->setFocus(Qt::OtherFocusReason);
}

void SitesTab::showEmptyState()
{
    m_emptyState->showLine(EmptyState::line(EmptyState::Page::Sites, m_workspace, m_global.engineLibrary()));
}

void SitesTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    showEmptyState();
}

void SitesTab::siteListRebuilt()
{
    showEmptyState();
    m_SiteGridCountLbl->setText(QString::number(m_siteList.count()));
    if (m_siteList.isEmpty()) {
        clearEditor();
        return;
    }
    // When row 0 is already current, `selectRow` fires no `currentRowChanged`, so the editor is
    // refilled explicitly on the next line.
    selectRow(0);
    ShowSiteEntry();
}

void SitesTab::showTally()
{
    // Shows the `total` of the submission run's counts.
    m_TotalToPostLbl->setText(QString::number(m_global.session().run.counts().total));
}

void SitesTab::clearEditor()
{
    // Guards the handlers while the controls are reset. Disabling the group box also disables
    // every control inside it.
    m_showing = true;
    m_SubmitNewRadio->setChecked(true);
    m_DoPostCheckBox->setChecked(false);
    for (CategoryCombo *combo : {m_CatCombo1, m_CatCombo2}) {
        combo->clear();
        combo->setEnabled(false);
    }
    m_CatLabel1->setEnabled(false);
    m_CatLabel2->setEnabled(false);
    m_editor->setEnabled(false);
    m_showing = false;
}

void SitesTab::ShowSiteEntry()
{
    const int row = selectedRow();
    if (row < 0) {
        clearEditor();
        return;
    }
    // The list builds a snapshot of the row for the editor: the submit type, the post flag and,
    // for each category, its items, the chosen index and whether it can be used.
    const SiteEntryEditor shown = m_siteList.entryEditor(m_global.engineLibrary(), row);
    m_showing = true;
    m_editor->setEnabled(true);
    (shown.submitNew ? m_SubmitNewRadio : m_SubmitUpdateRadio)->setChecked(true);
    const struct
    {
        CategoryCombo *combo;
        QLabel *label;
        const SiteEntryEditor::CategorySelector &selector;
    } selectors[] = {{m_CatCombo1, m_CatLabel1, shown.category1},
                     {m_CatCombo2, m_CatLabel2, shown.category2}};
    for (const auto &s : selectors) {
        s.combo->setCategories(s.selector.items, s.selector.index);
        s.combo->setEnabled(s.selector.enabled);
        s.label->setEnabled(s.selector.enabled);
    }
    m_DoPostCheckBox->setChecked(shown.post);
    m_showing = false;
}

void SitesTab::SiteGridChange()
{
    // Row changes that happen during a rebuild are ignored here; `siteListRebuilt` refreshes the
    // editor afterwards.
    if (!m_siteList.building())
        ShowSiteEntry();
}

void SitesTab::step(bool up)
{
    // `SiteList::steppedRow` chooses the new row from the current one, the count and the
    // direction; a negative result leaves the selection as it is.
    const int row = SiteList::steppedRow(selectedRow(), m_siteList.count(), up);
    if (row >= 0)
        selectRow(row);
}

void SitesTab::SiteGridUpBtnClick()
{
    step(true);
}

void SitesTab::SiteGridDownBtnClick()
{
    step(false);
}

void SitesTab::SubmitNewRadioClick()
{
    const int row = selectedRow();
    // Leaves the list untouched while the editor is being filled or when no row is current.
    if (row < 0 || m_showing)
        return;
    m_siteList.SetSubmitType(row, m_SubmitNewRadio->isChecked());
    focusList();
}

void SitesTab::DoPostCheckBoxClick()
{
    const int row = selectedRow();
    if (row < 0 || m_showing)
        return;
    // When the list refuses the post flag, an error box is shown and the check box is unchecked
    // again.
    if (m_siteList.SetPostFlag(row, m_DoPostCheckBox->isChecked()) == SiteList::PostChange::Refused) {
        Dialogs::ShowMessageBox(Dialogs::MessageKind::Error, SiteList::postRefusedText());
        m_DoPostCheckBox->setChecked(false);
    }
    focusList();
}

void SitesTab::SiteGridCatChange(int which, CategoryCombo *combo)
{
    if (m_showing)
        return;
    // `which` is 1 or 2 for the primary or secondary category. An empty selector sends an empty
    // string.
    m_siteList.ChooseCategory(selectedRow(), which, combo->count() > 0 ? combo->currentText() : QString());
    focusList();
}

void SitesTab::CatCombo1Change()
{
    SiteGridCatChange(1, m_CatCombo1);
}

void SitesTab::CatCombo2Change()
{
    SiteGridCatChange(2, m_CatCombo2);
}

// --- Buttons.

void SitesTab::GridAllBtnsClick(SiteList::AllEntries action)
{
    // With no entries, no question is asked.
    if (m_siteList.isEmpty())
        return;
    if (Dialogs::ShowMessageBox(Dialogs::MessageKind::Confirmation, SiteList::allEntriesQuestion(action),
                                Dialogs::Buttons::YesNo) == Dialogs::Answer::Yes) {
        // The wait cursor is shown only while the change is applied to every entry.
        Dialogs::WaitCursorOn();
        m_siteList.SetAllEntries(action);
        Dialogs::WaitCursorOff();
    }
    focusList();
}

void SitesTab::AppSiteChangeBtnClick()
{
    if (m_siteList.isEmpty())
        return;
    // The list is saved into the data tree under the current application's name.
    Dialogs::GuardedWithWaitCursor(
        [this] { m_siteList.SaveSiteList(m_global.tree(), m_workspace.application.name); });
}

void SitesTab::AppSiteGoUrlBtnClick()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    Dialogs::Guarded([this, row] {
        const QString address = m_siteList.SiteWebAddress(m_global.engineLibrary(), row);
        // An entry with no web address gets a plain message; otherwise its address is opened.
        if (address.isEmpty())
            Dialogs::ShowMessageBox(Dialogs::MessageKind::Plain, SiteList::noUrlText(), Dialogs::Buttons::Ok,
                                    false);
        else
            Dialogs::OpenWebAddress(address);
    });
}

void SitesTab::UseGridLinesChkClick()
{
    const bool on = m_UseGridLinesChk->isChecked();
    // The grid changes at once; the setting is then stored both in the settings in memory and in
    // the settings file.
    m_SiteGrid->setShowGrid(on);
    Dialogs::Guarded(
        [this, on] { SettingsStore::SetUseGridLines(m_workspace.settings, m_global.tree().settingsFile(), on); });
}

void SitesTab::applyGridLines()
{
    // `setChecked` does not emit `clicked`, so this does not write the setting back.
    m_UseGridLinesChk->setChecked(m_workspace.settings.UseGridLines);
    m_SiteGrid->setShowGrid(m_workspace.settings.UseGridLines);
}

// --- The pop-up menu.

void SitesTab::SiteGridPopupMenuPopup()
{
    const int row = selectedRow();
    // With no current row, every item is disabled, including the check, and the captions keep
    // their last text.
    for (QAction *action : m_SiteGridPopupMenu->actions())
        action->setEnabled(row >= 0);
    if (row < 0)
        return;
    // The first three items act on the current entry; the check on every selected one.
    const qsizetype selected = selectedRows().size();
    // Example: three selected rows give "Check 3 Sites Online…"; one row gives the plain caption.
    m_SG_PopUp_CheckSites->setText(selected > 1 ? QStringLiteral("Check %1 Sites Online\u2026").arg(selected)
                                                : QStringLiteral("Check Sites Online\u2026"));
    // The three captions come from the list and describe what each toggle would do to the current
    // entry.
    const SitePopupCaptions captions = SiteList::popupCaptions(m_siteList.at(row));
    m_SG_PopUp_ToPost->setText(captions.toPost);
    m_SG_PopUp_AsPost->setText(captions.asPost);
    m_SG_PopUp_ChangePostDate->setText(captions.changePostDate);
}

void SitesTab::SG_PopUp_ToPostClick()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    Dialogs::WaitCursorOn();
    const SiteList::PostChange result = m_siteList.TogglePost(row);
    Dialogs::WaitCursorOff();
    if (result == SiteList::PostChange::Refused)
        Dialogs::ShowMessageBox(Dialogs::MessageKind::Error, SiteList::postRefusedText());
    // The post flag shows in the editor, so the editor is refilled after the toggle, whether it
    // was applied or refused.
    ShowSiteEntry();
}

void SitesTab::SG_PopUp_AsPostClick()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    m_siteList.ToggleSubmitType(row);
    focusList();
}

void SitesTab::SG_PopUp_ChangePostDateClick()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    m_siteList.ToggleLastPostDate(row);
    focusList();
}

void SitesTab::SG_PopUp_GoToSiteBuilderClick()
{
    const int row = selectedRow();
    // With no query set, the entry opens without asking. A query that returns false stops the
    // action before the signal is emitted.
    if (row < 0 || (m_engineLeaveQuery && !m_engineLeaveQuery()))
        return;
    // The signal goes out first so the Site Builder tab is shown before it is loaded. Any
    // exception from loading is swallowed.
    emit siteBuilderRequested();
    try {
        m_siteList.ViewInSiteBuilder(m_global.engineLibrary(), row);
    } catch (...) {
        // The Site Builder shows what could be read; nothing is reported.
    }
}

void SitesTab::SG_PopUp_GoToURLClick()
{
    AppSiteGoUrlBtnClick();
}

// --- Site health.

QList<int> SitesTab::selectedRows() const
{
    QList<int> rows;
    // Entries that fall outside the list are dropped. Sorting gives list order, since the
    // selection model returns rows in the order they were selected: rows chosen as 7 and then 2
    // come back as [2, 7].
    for (const QModelIndex &index : m_SiteGrid->selectionModel()->selectedRows()) {
        if (m_siteList.isRow(index.row()))
            rows.append(index.row());
    }
    std::sort(rows.begin(), rows.end());
    // With nothing selected, the current row alone stands for the selection.
    if (rows.isEmpty() && selectedRow() >= 0)
        rows.append(selectedRow());
    return rows;
}

SiteHealthDialog *SitesTab::siteHealthForm() const
{
    return m_healthForm;
}

void SitesTab::CheckSitesBtnClick()
{
    // With no site marked to post, the check covers every site in the list.
    QStringList sites = HealthPlan::postedSites(m_siteList);
    if (sites.isEmpty()) {
        for (const SiteListEntry &e : m_siteList.entries())
            sites.append(e.Site);
    }
    openSiteHealth(sites);
}

void SitesTab::SG_PopUp_CheckSitesClick()
{
    QStringList sites;
    for (const int row : selectedRows())
        sites.append(m_siteList.at(row).Site);
    openSiteHealth(sites);
}

void SitesTab::openSiteHealth(const QStringList &sites)
{
    // With no sites, no window opens.
    if (sites.isEmpty())
        return;
    // A provider set by the main window takes precedence; otherwise the settings come from the
    // settings in memory.
    const ProbeSettings settings =
        m_probeSettings ? m_probeSettings() : HealthPlan::probeSettings(m_workspace.settings);
    // The dialog is parented to the top-level window but flagged as its own window. Each call
    // makes a new one, and only the newest is tracked; `QPointer` turns null once that dialog is
    // deleted.
    auto *form = new SiteHealthDialog(m_global, m_siteHealth, sites, settings, window());
    form->setWindowFlag(Qt::Window);
    m_healthForm = form;
    form->show();
}

bool SitesTab::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_SiteGrid && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Return and Enter are consumed here, so the view never handles them itself.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // SiteGridKeyDown: Enter opens the entry in the Site Builder.
            SG_PopUp_GoToSiteBuilderClick();
            return true;
        }
    }
    // The resize is not consumed, so the viewport still handles it as usual.
    if (watched == m_SiteGrid->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    if (watched == m_SiteGrid->viewport() && event->type() == QEvent::ContextMenu) {
        const auto *menuEvent = static_cast<QContextMenuEvent *>(event);
        // A right click selects the row under the pointer first.
        const QModelIndex index = m_SiteGrid->indexAt(menuEvent->pos());
        // A right click on a row that is not selected replaces the selection with that row. On a
        // row that is already selected, only the current row moves, so a multiple selection
        // survives for the check. A click below the last row leaves the selection alone and still
        // opens the menu.
        if (index.isValid() && !m_SiteGrid->selectionModel()->isRowSelected(index.row(), {}))
            selectRow(index.row());
        else if (index.isValid())
            m_SiteGrid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        m_SiteGridPopupMenu->popup(menuEvent->globalPos());
        return true;
    }
    if (watched == m_SiteGrid && event->type() == QEvent::ContextMenu) {
        // The menu key (or Shift+F10) opens the menu at the selected row.
        const QRect rowRect = m_SiteGrid->visualRect(m_model->index(std::max(selectedRow(), 0), 0));
        const QPoint at = rowRect.isValid() ? rowRect.bottomLeft() + QPoint(8, 0) : QPoint(8, 8);
        m_SiteGridPopupMenu->popup(m_SiteGrid->viewport()->mapToGlobal(at));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
