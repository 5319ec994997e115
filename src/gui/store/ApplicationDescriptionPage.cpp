/*
 * Builds the Description page: a one-line short description with a live count of the characters it
 * may still take, then the long description and the reviewer notes in two text boxes that share
 * the page's spare height, and the page's application buttons at the bottom. Each field is bound
 * to its ApplicationProfile member through the base page's helpers. The count label is driven only
 * by the short-description edit's textChanged signal.
 */
#include "ApplicationDescriptionPage.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using KeyFilters::KeyFilter;

ApplicationDescriptionPage::ApplicationDescriptionPage(AppInfoTab &tab,
                                                       FieldBinder<ApplicationProfile> &applicationFields)
    : AppInfoPage(tab, applicationFields)
{
    setObjectName(QStringLiteral("DescriptionSheet"));
    QVBoxLayout *layout = pageLayout(this);

    QGridLayout *top = grid();
    m_shortdesc = applicationEdit(&ApplicationProfile::SHORTDESC,
                                  {"shortdesc", KeyFilter::NoDollarKeyPress, ShortDescriptionLength,
                                   "One line about the application, at most 46 characters"});
    addRow(top, 0, 0, QStringLiteral("Short Description:"), m_shortdesc);
    // The field stops taking characters at its limit: the count says why.
    m_shortdescLeft = new QLabel;
    m_shortdescLeft->setObjectName(QStringLiteral("shortdescLeft"));
    // The constructor never calls showShortDescriptionLeft itself, so the count label stays blank
    // until the field's text first changes, whether by typing or by a later setText.
    connect(m_shortdesc, &QLineEdit::textChanged, this,
            &ApplicationDescriptionPage::showShortDescriptionLeft);
    top->addWidget(m_shortdescLeft, 0, 2);
    // Column 1 holds the edit, so it takes all spare width while the caption in column 0 and the
    // count in column 2 keep their natural size.
    top->setColumnStretch(1, 1);
    layout->addLayout(top);

    m_longdesc = textEdit("longdesc", &ApplicationProfile::longDescription);
    m_longdesc->setToolTip(QStringLiteral("The full description; wrapped to 72 columns when submitted"));
    auto *longLabel = new QLabel(QStringLiteral("Long Description"));
    longLabel->setBuddy(m_longdesc);
    layout->addWidget(longLabel);
    // Extra height is shared 3 to 2 between the long description and the notes box below.
    layout->addWidget(m_longdesc, 3);

    m_NotesToReviewer = textEdit("NotesToReviewer", &ApplicationProfile::notesToReviewer);
    m_NotesToReviewer->setToolTip(
        QStringLiteral("Notes for the site's reviewer; wrapped to 72 columns when submitted"));
    auto *notesLabel = new QLabel(
        QStringLiteral("Notes to reviewer if applicable.  (Reg code offer, Version Update Changes, etc.)"));
    notesLabel->setBuddy(m_NotesToReviewer);
    layout->addWidget(notesLabel);
    layout->addWidget(m_NotesToReviewer, 2);

    layout->addWidget(applicationButtons(3));
}

void ApplicationDescriptionPage::showShortDescriptionLeft()
{
    // The clamp keeps the count at zero or above. With 45 characters, 46 - 45 gives 1 and the
    // singular text "1 character left". With 50 characters, 46 - 50 gives -4, which is shown as "0
    // characters left".
    const qsizetype left = std::max<qsizetype>(0, ShortDescriptionLength - m_shortdesc->text().size());
    m_shortdescLeft->setText(left == 1 ? QStringLiteral("1 character left")
                                       : QStringLiteral("%1 characters left").arg(left));
}
