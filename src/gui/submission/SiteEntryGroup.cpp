/*
 * Builds the editor for one site-list entry and keeps it in step with SiteList both ways.
 * showEntry reads the entry's editor view from the list and fills the radios, the post box and
 * both category selectors while m_showing is set, so the filling itself writes nothing back. The
 * handlers take the row from the callback given at construction, write the change into SiteList
 * and emit entryEdited. clear empties and disables everything when no row is shown.
 */
#include "SiteEntryGroup.h"

#include "CategoryCombo.h"
#include "shell/Dialogs.h"

#include "shell/AppContext.h"
#include "submission/SiteList.h"
#include "submission/SubmissionSession.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

SiteEntryGroup::SiteEntryGroup(AppContext &global, std::function<int()> selectedRow, QWidget *parent)
    : QGroupBox(parent), m_global(global), m_siteList(global.session().siteList),
      m_selectedRow(std::move(selectedRow))
{
    setObjectName(QStringLiteral("SiteEntryGroup"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 6, 6, 6);

    auto *submitColumn = new QVBoxLayout;
    submitColumn->setSpacing(2);
    m_DoPostCheckBox = new QCheckBox(QStringLiteral("Submit to this software site as"), this);
    m_DoPostCheckBox->setObjectName(QStringLiteral("DoPostCheckBox"));
    m_SubmitNewRadio = new QRadioButton(QStringLiteral("a NEW first time submission"), this);
    m_SubmitNewRadio->setObjectName(QStringLiteral("SubmitNewRadio"));
    m_SubmitUpdateRadio = new QRadioButton(QStringLiteral("an UPDATE to an Existing Listing"), this);
    m_SubmitUpdateRadio->setObjectName(QStringLiteral("SubmitUpdateRadio"));
    // The button group makes the two radios exclusive of each other without tying them to the post
    // checkbox above them.
    auto *submitGroup = new QButtonGroup(this);
    submitGroup->addButton(m_SubmitNewRadio);
    submitGroup->addButton(m_SubmitUpdateRadio);
    submitColumn->addWidget(m_DoPostCheckBox);
    for (QRadioButton *radio : {m_SubmitNewRadio, m_SubmitUpdateRadio}) {
        auto *indented = new QHBoxLayout;
        indented->addSpacing(20);
        indented->addWidget(radio);
        submitColumn->addLayout(indented);
    }
    layout->addLayout(submitColumn);
    layout->addSpacing(10);

    auto *categories = new QGridLayout;
    categories->setVerticalSpacing(4);
    m_CatLabel1 = new QLabel(QStringLiteral("Primary Category:"), this);
    m_CatLabel2 = new QLabel(QStringLiteral("Secondary Category:"), this);
    m_CatCombo1 = new CategoryCombo(this);
    m_CatCombo1->setObjectName(QStringLiteral("CatCombo1"));
    m_CatCombo2 = new CategoryCombo(this);
    m_CatCombo2->setObjectName(QStringLiteral("CatCombo2"));
    for (CategoryCombo *combo : {m_CatCombo1, m_CatCombo2}) {
        // Each selector reserves room for 14 characters instead of growing to its longest
        // category, so a long category is shortened by CategoryCombo rather than widening the
        // group.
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
        // The disabled fill is the palette's own disabled window colour, so an unused selector
        // blends with the background.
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
    m_SiteGridUpBtn = new QToolButton(this);
    m_SiteGridUpBtn->setObjectName(QStringLiteral("SiteGridUpBtn"));
    m_SiteGridUpBtn->setArrowType(Qt::UpArrow);
    m_SiteGridUpBtn->setToolTip(QStringLiteral("Previous site"));
    m_SiteGridDownBtn = new QToolButton(this);
    m_SiteGridDownBtn->setObjectName(QStringLiteral("SiteGridDownBtn"));
    m_SiteGridDownBtn->setArrowType(Qt::DownArrow);
    m_SiteGridDownBtn->setToolTip(QStringLiteral("Next site"));
    stepping->addWidget(m_SiteGridUpBtn);
    stepping->addWidget(m_SiteGridDownBtn);
    layout->addLayout(stepping);

    connect(m_SubmitNewRadio, &QRadioButton::clicked, this, &SiteEntryGroup::SubmitNewRadioClick);
    // Both radios go to one handler, which reads only whether NEW is checked.
    connect(m_SubmitUpdateRadio, &QRadioButton::clicked, this, &SiteEntryGroup::SubmitNewRadioClick);
    connect(m_DoPostCheckBox, &QCheckBox::clicked, this, &SiteEntryGroup::DoPostCheckBoxClick);
    // activated is emitted only on a user's choice, not when setCategories or clear change the
    // items, so filling the selectors calls no handler.
    connect(m_CatCombo1, &QComboBox::activated, this, &SiteEntryGroup::CatCombo1Change);
    connect(m_CatCombo2, &QComboBox::activated, this, &SiteEntryGroup::CatCombo2Change);
}

void SiteEntryGroup::clear()
{
    // m_showing is raised around the whole reset so the setChecked and clear calls below write
    // nothing into the list.
    m_showing = true;
    m_SubmitNewRadio->setChecked(true);
    m_DoPostCheckBox->setChecked(false);
    for (CategoryCombo *combo : {m_CatCombo1, m_CatCombo2}) {
        combo->clear();
        combo->setEnabled(false);
    }
    m_CatLabel1->setEnabled(false);
    m_CatLabel2->setEnabled(false);
    // Disabling the group box also disables every control inside it, the step buttons included.
    setEnabled(false);
    m_showing = false;
}

void SiteEntryGroup::showEntry(int row)
{
    if (row < 0) {
        clear();
        return;
    }
    // The entry's whole view, including which category selectors the site uses, comes as one value
    // from SiteList, so this method only copies it onto the controls.
    const SiteEntryEditor shown = m_siteList.entryEditor(m_global.engineLibrary(), row);
    m_showing = true;
    setEnabled(true);
    (shown.submitNew ? m_SubmitNewRadio : m_SubmitUpdateRadio)->setChecked(true);
    // The small table lets one loop fill both selector rows alike; selector refers into shown,
    // which lives until the method returns.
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

void SiteEntryGroup::SubmitNewRadioClick()
{
    const int row = m_selectedRow();
    // With no row selected, or while the editor is being filled, there is nothing to write.
    if (row < 0 || m_showing)
        return;
    m_siteList.SetSubmitType(row, m_SubmitNewRadio->isChecked());
    emit entryEdited();
}

void SiteEntryGroup::DoPostCheckBoxClick()
{
    const int row = m_selectedRow();
    if (row < 0 || m_showing)
        return;
    // SiteList may refuse to set the post flag; after the message the box is unticked again so it
    // matches the entry, and entryEdited is still emitted so the list takes the focus back.
    if (m_siteList.SetPostFlag(row, m_DoPostCheckBox->isChecked()) == SiteList::PostChange::Refused) {
        Dialogs::ShowMessageBox(Dialogs::MessageKind::Error, SiteList::postRefusedText());
        m_DoPostCheckBox->setChecked(false);
    }
    emit entryEdited();
}

void SiteEntryGroup::SiteGridCatChange(int which, CategoryCombo *combo)
{
    if (m_showing)
        return;
    // which is 1 or 2 from the two handlers below; a selector with no items passes an empty
    // QString as the choice.
    m_siteList.ChooseCategory(m_selectedRow(), which, combo->count() > 0 ? combo->currentText() : QString());
    emit entryEdited();
}

void SiteEntryGroup::CatCombo1Change()
{
    SiteGridCatChange(1, m_CatCombo1);
}

void SiteEntryGroup::CatCombo2Change()
{
    SiteGridCatChange(2, m_CatCombo2);
}
