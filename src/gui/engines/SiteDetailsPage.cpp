/*
 * Builds the Site Builder's details page as three stacked sections: a labelled web-page field, two
 * category memos side by side each under its own check box, and one row holding two radio groups.
 * Every control comes from the base page's bind helpers together with a SiteEngine member pointer,
 * so the shared binder ties each widget to one engine field and the page keeps no state of its
 * own. Each check box and its memo are then handed to addEnabling as a pair.
 */
#include "SiteDetailsPage.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

SiteDetailsPage::SiteDetailsPage(FieldBinder<SiteEngine> &binder, QWidget *owner)
    : SiteBuilderPage(binder, owner)
{
    auto *layout = column(4);
    setPageLayout(layout);

    auto *web = row();
    web->addWidget(new QLabel(QStringLiteral("Site's Web Page:"), m_owner));
    // Stretch factor 1 lets the edit take all of the row's spare width, while the label keeps its
    // natural size.
    web->addWidget(bindText(QStringLiteral("EB_SitesWebUrlEdit"), &SiteEngine::SITES_WEB_URL, false), 1);
    layout->addLayout(web);

    auto *categories = row();
    // The memos are created before their check boxes, but each column adds its check box first, so
    // the box sits above the memo it goes with.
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
    // Only this row gets a stretch factor, so it takes any extra height of the page; the web row
    // and the radio row keep their own height.
    layout->addLayout(categories, 1);
    addEnabling(use1, {memo1});
    addEnabling(use2, {memo2});

    auto *groups = row();
    auto *type = new QGroupBox(QStringLiteral("Site Accepts:"), m_owner);
    // Both groups share one line of the page: the radio buttons sit close.
    auto *typeLayout = row(4);
    typeLayout->setContentsMargins(4, 2, 4, 2);
    // Both buttons bind the same SITE_TYPE member, each with its own value, so the button that is
    // checked stands for the field's value.
    typeLayout->addWidget(bindChoice(QStringLiteral("EB_TypeFreeRadio"), QStringLiteral("Freeware Only"),
                                     &SiteEngine::SITE_TYPE, SiteEngine::FreewareOnly));
    // A single "&" would mark a keyboard mnemonic in Qt, so "&&" is needed to show one ampersand
    // in the label.
    typeLayout->addWidget(bindChoice(QStringLiteral("EB_TypeShareRadio"),
                                     QStringLiteral("Freeware && Shareware"), &SiteEngine::SITE_TYPE,
                                     SiteEngine::FreewareAndShareware));
    type->setLayout(typeLayout);
    auto *system = new QGroupBox(QStringLiteral("Site Accepts Operating Systems of:"), m_owner);
    auto *systemLayout = row(4);
    systemLayout->setContentsMargins(4, 2, 4, 2);
    // Three choices for SITE_SYSTEM, bound the same way as the SITE_TYPE pair.
    systemLayout->addWidget(bindChoice(QStringLiteral("EB_32BitOnly"), QStringLiteral("32 Bit Only"),
                                       &SiteEngine::SITE_SYSTEM, SiteEngine::Only32Bit));
    systemLayout->addWidget(bindChoice(QStringLiteral("EB_16BitOnly"), QStringLiteral("16 Bit Only"),
                                       &SiteEngine::SITE_SYSTEM, SiteEngine::Only16Bit));
    systemLayout->addWidget(bindChoice(QStringLiteral("EB_3216Bit"), QStringLiteral("Both"),
                                       &SiteEngine::SITE_SYSTEM, SiteEngine::Both16And32Bit));
    system->setLayout(systemLayout);
    groups->addWidget(type);
    groups->addWidget(system);
    // The trailing stretch keeps both groups at their natural width, at the left of the row.
    groups->addStretch();
    layout->addLayout(groups);
}
