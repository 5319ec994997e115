/*
 * Builds the General page of the application profile as a four-column grid of caption and field
 * pairs, plus a release-date row and the application buttons. The application selector and the
 * three date fields report to the owning tab, which loads the chosen application and computes the
 * long date. The page then shows that date through showLongDate. Leaving the 8-character field
 * runs ApplicationStore's check on it. A flag keeps the check's own message box from starting the
 * check a second time.
 */
#include "ApplicationGeneralPage.h"

#include "AppInfoTab.h"
#include "TypedKeyFilter.h"
#include "shell/Dialogs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using KeyFilters::KeyFilter;

namespace {

// Returns a width that just fits the given text. It starts from the edit's size hint, then
// subtracts 17 widths of 'x' to keep only the frame and margins, assuming the hint is built that
// way as Qt's line edit does. It adds back the text's own advance and one pixel for the cursor.
int widthShowing(const QLineEdit *edit, const QString &text)
{
    const QFontMetrics metrics = edit->fontMetrics();
    const int cursor = 1;
    return edit->sizeHint().width() - metrics.horizontalAdvance(u'x') * 17 + metrics.horizontalAdvance(text) +
           cursor;
}

} // namespace

ApplicationGeneralPage::ApplicationGeneralPage(AppInfoTab &tab,
                                               FieldBinder<ApplicationProfile> &applicationFields)
    : AppInfoPage(tab, applicationFields)
{
    using A = ApplicationProfile;
    setObjectName(QStringLiteral("GeneralSheet"));
    QVBoxLayout *layout = pageLayout(this);
    QGridLayout *g = grid(4);
    // The page with the most rows (two of them two lines high) sets them a
    // pixel closer to fit the window.
    g->setVerticalSpacing(RowSpacing - 1);
    m_AppName = new QComboBox;
    m_AppName->setObjectName(QStringLiteral("AppName"));
    m_AppName->setToolTip(QStringLiteral("Choose the application to show; \"New Application\" adds one"));
    TypedKeyFilter::install(m_AppName, KeyFilter::NoKeyPress);
    // activated fires only when the user picks an entry, not when the list or its current index is
    // set in code. Refilling the selector therefore does not reload an application.
    connect(m_AppName, &QComboBox::activated, &m_tab, &AppInfoTab::AppNameChange);
    addRow(g, 0, 0, QStringLiteral("Application Name:"), m_AppName, 3);

    // The archive name is as wide as 16 of the widest letter need, so any name
    // shows whole; that is wider than the field column, so the 8-character
    // name goes on the line below it.
    const int filenameLength = 16;
    QLineEdit *filename =
        applicationEdit(&A::FILENAME, {"filename", std::nullopt, filenameLength,
                                       "The file name of the archive, at most 16 characters"});
    // Sixteen 'W's, a wide letter, set the width, so any 16-character name shows in full.
    filename->setFixedWidth(widthShowing(filename, QString(filenameLength, u'W')));
    addRow(g, 1, 0, twoLines(QStringLiteral("Application Archive"), QStringLiteral("Filename:")), filename,
           3);
    // Left alignment keeps the fixed-width edit at the start of its three-column span instead of
    // centring it.
    g->setAlignment(filename, Qt::AlignLeft);
    m_char8name =
        applicationEdit(&A::CHAR8, {"char8name", std::nullopt, 8,
                                    "Letters and digits only, at most 8: the name of uploads to sites "
                                    "that want 8+3 file names"});
    connect(m_char8name, &QLineEdit::editingFinished, this, &ApplicationGeneralPage::char8nameExit);
    addRow(g, 2, 0, QStringLiteral("8 Character Name:"), m_char8name);

    m_month = applicationEdit(&A::MONTH,
                              {"month", KeyFilter::monthKeyPress, 2, "The month of the release, 1 to 12"});
    m_day = applicationEdit(&A::DAY, {"day", KeyFilter::monthKeyPress, 2, "The day of the release"});
    m_year =
        applicationEdit(&A::YEAR, {"year", KeyFilter::monthKeyPress, 2, "The last two digits of the year"});
    m_ldatel = new QLabel;
    m_ldatel->setObjectName(QStringLiteral("ldatel"));
    m_ldatel->setToolTip(QStringLiteral("The release date as sites are sent it"));
    QFont bold = m_ldatel->font();
    bold.setBold(true);
    m_ldatel->setFont(bold);
    auto *date = new QWidget;
    auto *dateRow = new QHBoxLayout(date);
    dateRow->setContentsMargins(0, 0, 0, 0);
    dateRow->setSpacing(4);
    // The month, day and year fields share one setup: a width of "000" in the tab's font plus 12
    // pixels, centred text, and editingFinished wired to the tab's yearExit. Finishing any one of
    // the three refreshes the long date.
    for (QLineEdit *e : {m_month, m_day, m_year}) {
        e->setFixedWidth(m_tab.fontMetrics().horizontalAdvance(QStringLiteral("000")) + 12);
        e->setAlignment(Qt::AlignCenter);
        connect(e, &QLineEdit::editingFinished, &m_tab, &AppInfoTab::yearExit);
    }
    dateRow->addWidget(m_month);
    dateRow->addSpacing(6);
    dateRow->addWidget(new QLabel(QStringLiteral("Day")));
    dateRow->addWidget(m_day);
    dateRow->addSpacing(6);
    dateRow->addWidget(new QLabel(QStringLiteral("Year")));
    dateRow->addWidget(m_year);
    dateRow->addSpacing(12);
    dateRow->addWidget(m_ldatel, 1);
    // The focus proxy sends focus given to the row container, such as from the caption's buddy, to
    // the month field.
    date->setFocusProxy(m_month);
    addRow(g, 3, 0, QStringLiteral("Release Month:"), date, 3);

    addRow(g, 4, 0, QStringLiteral("Version"), applicationEdit(&A::VERSION, {"version"}));
    addRow(g, 4, 2, QStringLiteral("Platform(s)"),
           choiceBox("platforms", &A::PLATFORM, ApplicationStore::platformChoices()));
    addRow(g, 5, 0, QStringLiteral("Submitted By:"),
           choiceBox("diststatus", &A::DSTATUS, ApplicationStore::distStatusChoices()));
    addRow(g, 5, 2, QStringLiteral("Install/Uninstall"),
           choiceBox("installer", &A::installer, ApplicationStore::installerChoices()));

    const char *sizeHint = "Size in bytes";
    // All four size fields share one key filter and one tooltip. The 16-bit sizes use the same
    // filter as the 32-bit ones.
    addRow(g, 6, 0, QStringLiteral("32 Bit File Size"),
           applicationEdit(&A::SIZE32, {"bytesize32", KeyFilter::bytesize32KeyPress, 0, sizeHint}));
    addRow(g, 6, 2, QStringLiteral("Installed Size:"),
           applicationEdit(&A::INSTSIZE32, {"instsize32", KeyFilter::bytesize32KeyPress, 0, sizeHint}));
    addRow(g, 7, 0, QStringLiteral("16 Bit File Size"),
           applicationEdit(&A::SIZE16, {"bytesize16", KeyFilter::bytesize32KeyPress, 0, sizeHint}));
    addRow(g, 7, 2, QStringLiteral("Installed Size:"),
           applicationEdit(&A::INSTSIZE16, {"instsize16", KeyFilter::bytesize32KeyPress, 0, sizeHint}));

    addRow(
        g, 8, 0, QStringLiteral("Price: $"),
        applicationEdit(&A::PRICE, {"price", KeyFilter::priceKeyPress, 0,
                                    "The price in US dollars, without the dollar sign; 0.00 for freeware"}));
    addRow(g, 8, 2, QStringLiteral("Status"),
           choiceBox("status", &A::STATUS, ApplicationStore::statusChoices()));

    addRow(g, 9, 0, QStringLiteral("Evaluation Period"), applicationEdit(&A::EVAL, {"eval"}));
    auto *expires = new QWidget;
    auto *expiresRow = new QHBoxLayout(expires);
    expiresRow->setContentsMargins(0, 0, 0, 0);
    QLineEdit *expireafter = applicationEdit(&A::XDAYS, {"expireafter"});
    expiresRow->addWidget(expireafter, 1);
    expiresRow->addWidget(new QLabel(QStringLiteral("Days")));
    expires->setFocusProxy(expireafter);
    addRow(g, 9, 2, QStringLiteral("Expires After:"), expires);
    QLineEdit *expiredate = applicationEdit(&A::XDATE, {"expiredate"});
    addRow(g, 10, 0, twoLines(QStringLiteral("Expiration Date"), QStringLiteral("(day-month-year):")),
           expiredate);

    QLineEdit *specreq = applicationEdit(
        &A::specialRequirements,
        {"specreq", std::nullopt, 0, "What the program needs to run; kept for this session only"});
    // The last argument spans the edit across three columns, as with the selector and the archive
    // name above.
    addRow(g, 11, 0, QStringLiteral("Special Requirements:"), specreq, 3);

    // Columns 1 and 3 hold the fields and share the extra width. The caption columns 0 and 2 keep
    // their natural size.
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    layout->addLayout(g);
    // The stretch pushes the button row to the bottom of the page.
    layout->addStretch();
    layout->addWidget(applicationButtons(1));
}

void ApplicationGeneralPage::showLongDate(const QString &date)
{
    // The text is computed by the caller; this method only displays it.
    m_ldatel->setText(date);
}

void ApplicationGeneralPage::char8nameExit()
{
    // The message box takes the focus; leaving the field again must not check twice.
    if (m_checkingChar8)
        return;
    m_checkingChar8 = true;
    const ApplicationStore::Char8Check check = ApplicationStore::char8nameExit(m_char8name->text());
    // The field is written only when the check changed its text, so an accepted name is left
    // exactly as typed.
    if (m_char8name->text() != check.text)
        m_char8name->setText(check.text);
    if (check.refused) {
        Dialogs::ShowMessageBox(Dialogs::MessageKind::Plain, ApplicationStore::Char8Message,
                                Dialogs::Buttons::Ok, false);
        // Focus returns to the field after a refused name, so the user stays on it to correct the
        // name.
        m_char8name->setFocus(Qt::OtherFocusReason);
    }
    // Clearing the flag after the box closes lets the next real exit from the field be checked
    // again.
    m_checkingChar8 = false;
}
