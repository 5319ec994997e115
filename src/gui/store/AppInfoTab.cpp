/*
 * Shows the workspace's current company and application on four tabbed pages, and writes each edit
 * to the company or application store as it changes. Building a page records every bound edit,
 * choice box and text editor together with the profile field it shows. The refresh methods run on
 * the workspace's change signals; they walk those records and reload the widgets with signals
 * blocked, so loading never writes back to a store. The selectors load under Dialogs' guarded wait
 * cursor and refresh from the workspace when the load fails, and the buttons save, add and delete
 * under the same guard. An empty-state line above the pages is recomputed after each list rebuild.
 */
#include "AppInfoTab.h"

#include "TypedKeyFilter.h"
#include "shell/Dialogs.h"
#include "shell/EmptyStateLabel.h"

#include "shell/AppContext.h"
#include "store/Workspace.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using KeyFilters::KeyFilter;
using NewName = ProfileNames::NewNameResult;

namespace {

// Pixels between grid rows; the General page uses one less.
constexpr int RowSpacing = 3;

// A caption too long for its column, on two lines so its field lines up with
// the fields above and below it.
QString twoLines(const QString &first, const QString &second)
{
    return first + u'\n' + second;
}

// The width at which `edit` shows `text` without scrolling: the text and the
// cursor after it, plus the frame and margins the style adds around the 17 'x'
// of the edit's own size hint.
int widthShowing(const QLineEdit *edit, const QString &text)
{
    // Example: with a size hint of 170 px and an 'x' of 7 px, the frame and margins come to 170 −
    // 119 = 51 px. A text 100 px wide then needs 51 + 100 + 1 = 152 px.
    const QFontMetrics metrics = edit->fontMetrics();
    const int cursor = 1;
    return edit->sizeHint().width() - metrics.horizontalAdvance(u'x') * 17 + metrics.horizontalAdvance(text) +
           cursor;
}

// The record holds long texts with CR LF between lines, as their side files do.
QString toRecordText(QString text)
{
    // Example: "a\nb" is stored as "a\r\nb".
    return text.replace(u'\n', QLatin1String("\r\n"));
}

QString toEditorText(QString text)
{
    // CR LF pairs are replaced first so each becomes one line break, not two; any lone CR left
    // after that also becomes LF. Example: "a\r\nb\rc" gives "a\nb\nc".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text.replace(u'\r', u'\n');
}

// A loaded value longer than the field's limit is shown whole; the limit
// applies to what is typed.
void setLimitedText(QLineEdit *edit, const QString &text, int maxLength)
{
    // Example: with a limit of 8 and a loaded value of 11 characters, the limit becomes 11 so
    // setText does not cut the value. The textChanged handler in applicationEdit puts 8 back once
    // the user's edits bring the text down to 8 or fewer.
    if (maxLength > 0)
        edit->setMaxLength(std::max<int>(maxLength, text.size()));
    edit->setText(text);
}

QVBoxLayout *pageLayout(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(8, 8, 8, 6);
    layout->setSpacing(4);
    return layout;
}

QGridLayout *grid(int horizontalSpacing = 6)
{
    // The grid has no parent; adding it to a page layout or a group box gives it one.
    auto *layout = new QGridLayout;
    layout->setHorizontalSpacing(horizontalSpacing);
    layout->setVerticalSpacing(RowSpacing);
    return layout;
}

} // namespace

AppInfoTab::AppInfoTab(AppContext &global, QWidget *parent)
    : QWidget(parent), m_global(global), m_workspace(global.workspace()), m_companies(global.companies()),
      m_applications(global.applications())
{
    setObjectName(QStringLiteral("AppInfoTab"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_emptyState = new EmptyStateLabel(this);
    layout->addWidget(m_emptyState);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl2"));
    // With scroll buttons off, the tab bar shows all four tabs rather than arrows.
    m_pages->setUsesScrollButtons(false);
    layout->addWidget(m_pages);

    // All pages are built before the first refresh, so every bound widget is already recorded when
    // the refreshes below fill them.
    m_generalPage = createGeneralPage();
    m_locationsPage = createLocationsPage();
    m_descriptionPage = createDescriptionPage();
    m_companyPage = createCompanyPage();
    m_pages->addTab(m_generalPage, QStringLiteral("General"));
    m_pages->addTab(m_locationsPage, QStringLiteral("Locations"));
    m_pages->addTab(m_descriptionPage, QStringLiteral("Description"));
    m_pages->addTab(m_companyPage, QStringLiteral("Company Information"));
    // The Company Information page is the one shown first.
    m_pages->setCurrentWidget(m_companyPage);

    // The workspace may already hold a company and an application before these connections exist,
    // so the four calls below fill the widgets once now.
    connect(&m_workspace, &Workspace::companyListChanged, this, &AppInfoTab::refreshCompanyList);
    connect(&m_workspace, &Workspace::companyReloaded, this, &AppInfoTab::refreshCompany);
    connect(&m_workspace, &Workspace::applicationListChanged, this, &AppInfoTab::refreshApplicationList);
    connect(&m_workspace, &Workspace::applicationReloaded, this, &AppInfoTab::refreshApplication);
    refreshCompanyList();
    refreshCompany();
    refreshApplicationList();
    refreshApplication();
}

void AppInfoTab::showCompanyPage()
{
    m_pages->setCurrentWidget(m_companyPage);
}

// --- Building the pages

QLabel *AppInfoTab::addRow(QGridLayout *grid, int row, int column, const QString &caption, QWidget *field,
                            int fieldSpan)
{
    // When the field is wrapped with a browse button, its focus proxy is the edit, so the
    // caption's shortcut focuses the edit and not the wrapper.
    auto *label = new QLabel(caption);
    label->setBuddy(field->focusProxy() ? field->focusProxy() : field);
    grid->addWidget(label, row, column);
    grid->addWidget(field, row, column + 1, 1, fieldSpan);
    return label;
}

QLineEdit *AppInfoTab::lineEdit(const EditSetup &setup)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(setup.objectName));
    if (setup.filter)
        TypedKeyFilter::install(edit, *setup.filter);
    // A limit of 0 means none of its own; the edit keeps Qt's default.
    if (setup.maxLength > 0)
        edit->setMaxLength(setup.maxLength);
    // The hint is UTF-8 text shown as the tooltip; a null hint leaves no tooltip.
    if (setup.hint)
        edit->setToolTip(QString::fromUtf8(setup.hint));
    return edit;
}

QLineEdit *AppInfoTab::applicationEdit(QString ApplicationProfile::*field, const EditSetup &setup)
{
    // The record keeps the limit so that refreshApplication can widen it for loaded values longer
    // than the limit.
    QLineEdit *edit = lineEdit(setup);
    const int maxLength = setup.maxLength;
    m_applicationEdits.append({edit, field, maxLength});
    // Every change writes the text straight into the application store. The limit check restores
    // the typed-text limit that setLimitedText raised: with a limit of 8 and a loaded value of 11
    // characters, deleting down to 8 characters brings the limit back to 8.
    connect(edit, &QLineEdit::textChanged, this, [this, edit, field, maxLength](const QString &text) {
        if (maxLength > 0 && text.size() <= maxLength)
            edit->setMaxLength(maxLength);
        m_applications.setField(field, text);
    });
    return edit;
}

QLineEdit *AppInfoTab::companyEdit(QString CompanyProfile::*field, const EditSetup &setup)
{
    // Each change is written to the company store at once; refreshCompany blocks the edit's
    // signals, so loading does not write back.
    QLineEdit *edit = lineEdit(setup);
    m_companyEdits.append({edit, field});
    connect(edit, &QLineEdit::textChanged, this,
            [this, field](const QString &text) { m_companies.setField(field, text); });
    return edit;
}

QComboBox *AppInfoTab::choiceBox(const char *objectName, QString ApplicationProfile::*field,
                                  const QStringList &choices)
{
    auto *combo = new QComboBox;
    combo->setObjectName(QString::fromLatin1(objectName));
    // The items are exactly the choices in order, so an index in the combo matches an index in
    // choices until refreshApplication appends an extra entry.
    combo->addItems(choices);
    TypedKeyFilter::install(combo, KeyFilter::NoKeyPress);
    m_choiceBoxes.append({combo, field, choices});
    // An index of -1, meaning nothing is chosen, writes an empty value.
    connect(combo, &QComboBox::currentIndexChanged, this, [this, combo, field](int index) {
        m_applications.setField(field, index < 0 ? QString() : combo->itemText(index));
    });
    return combo;
}

QPlainTextEdit *AppInfoTab::textEdit(const char *objectName, QString ApplicationProfile::*field)
{
    auto *edit = new QPlainTextEdit;
    edit->setObjectName(QString::fromLatin1(objectName));
    // Tab leaves the editor instead of inserting a tab character.
    edit->setTabChangesFocus(true);
    TypedKeyFilter::install(edit, KeyFilter::NoDollarKeyPress);
    m_textEdits.append({edit, field});
    // The store gets the text with CR LF line ends, as the record holds it.
    connect(edit, &QPlainTextEdit::textChanged, this,
            [this, edit, field] { m_applications.setField(field, toRecordText(edit->toPlainText())); });
    return edit;
}

QPushButton *AppInfoTab::button(const QString &objectName, const QString &text,
                                 void (AppInfoTab::*handler)())
{
    auto *b = new QPushButton(text);
    b->setObjectName(objectName);
    // With auto-default off, Enter in a field does not press this button.
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, handler);
    return b;
}

QWidget *AppInfoTab::withBrowseButton(QLineEdit *edit, const QString &objectName,
                                       void (AppInfoTab::*handler)())
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    auto *browse = new QToolButton;
    browse->setObjectName(objectName);
    browse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    browse->setToolTip(QStringLiteral("Browse for the file"));
    connect(browse, &QToolButton::clicked, this, handler);
    // The edit takes stretch 1; the button keeps only its own width.
    row->addWidget(edit, 1);
    row->addWidget(browse);
    // The focus proxy lets addRow give the caption's shortcut to the edit, and lets focus given to
    // the row land in the edit.
    box->setFocusProxy(edit);
    return box;
}

QWidget *AppInfoTab::applicationButtons(int page)
{
    // The design numbers the copies of a button on further pages.
    const QString suffix = page > 1 ? QString::number(page) : QString();
    // Page 2 gives SaveAppBtn2, NewAppBtn2 and DeleteAppBtn2 and page 1 keeps the bare names; the
    // company page adds its own SaveAppBtn4.
    auto *bar = new QWidget;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    row->addWidget(button(QStringLiteral("SaveAppBtn") + suffix, QStringLiteral("Save Application"),
                          &AppInfoTab::SaveAppBtnClick));
    row->addWidget(button(QStringLiteral("NewAppBtn") + suffix, QStringLiteral("New Application"),
                          &AppInfoTab::NewAppBtnClick));
    row->addWidget(button(QStringLiteral("DeleteAppBtn") + suffix, QStringLiteral("Delete Application"),
                          &AppInfoTab::DeleteAppBtnClick));
    return bar;
}

// Lays out rows 0 to 11 in a four-column grid: captions sit in columns 0 and 2 and fields in
// columns 1 and 3. A field spanning 3 fills columns 1 to 3.
QWidget *AppInfoTab::createGeneralPage()
{
    using A = ApplicationProfile;
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("GeneralSheet"));
    QVBoxLayout *layout = pageLayout(page);
    // Four pixels between the captions and the fields on this page.
    QGridLayout *g = grid(4);
    // The page with the most rows (two of them two lines high) sets them a
    // pixel closer to fit the window.
    g->setVerticalSpacing(RowSpacing - 1);
    m_AppName = new QComboBox;
    m_AppName->setObjectName(QStringLiteral("AppName"));
    m_AppName->setToolTip(QStringLiteral("Choose the application to show; \"New Application\" adds one"));
    // activated fires only on a user's choice, not on the setCurrentIndex calls in
    // refreshApplication, so loading never triggers another load.
    TypedKeyFilter::install(m_AppName, KeyFilter::NoKeyPress);
    connect(m_AppName, &QComboBox::activated, this, &AppInfoTab::AppNameChange);
    // Spans three columns, from the first field column to the end of the row.
    addRow(g, 0, 0, QStringLiteral("Application Name:"), m_AppName, 3);

    // The archive name is as wide as 16 of the widest letter need, so any name
    // shows whole; that is wider than the field column, so the 8-character
    // name goes on the line below it.
    const int filenameLength = 16;
    QLineEdit *filename =
        applicationEdit(&A::FILENAME, {"filename", std::nullopt, filenameLength,
                                       "The file name of the archive, at most 16 characters"});
    // Example: with 'W' at 12 px, 'x' at 7 px and a 170 px size hint, the width is 170 − 119 + 192
    // + 1 = 244 px.
    filename->setFixedWidth(widthShowing(filename, QString(filenameLength, u'W')));
    addRow(g, 1, 0, twoLines(QStringLiteral("Application Archive"), QStringLiteral("Filename:")), filename,
           3);
    // Left-aligned so that the fixed-width edit is not centred in its three columns.
    g->setAlignment(filename, Qt::AlignLeft);
    m_char8name =
        applicationEdit(&A::CHAR8, {"char8name", std::nullopt, 8,
                                    "Letters and digits only, at most 8: the name of uploads to sites "
                                    "that want 8+3 file names"});
    // editingFinished fires on Enter or when focus leaves; char8nameExit then cleans the name and
    // may refuse it.
    connect(m_char8name, &QLineEdit::editingFinished, this, &AppInfoTab::char8nameExit);
    addRow(g, 2, 0, QStringLiteral("8 Character Name:"), m_char8name);

    // Day and year use the month's key filter as well, and all three take at most two characters.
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
    for (QLineEdit *e : {m_month, m_day, m_year}) {
        // The width of three zeros plus 12 px for the frame: one digit wider than the two allowed.
        e->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("000")) + 12);
        e->setAlignment(Qt::AlignCenter);
        // Leaving any of the three refreshes the long date label from the workspace's application.
        connect(e, &QLineEdit::editingFinished, this, &AppInfoTab::yearExit);
    }
    dateRow->addWidget(m_month);
    dateRow->addSpacing(6);
    dateRow->addWidget(new QLabel(QStringLiteral("Day")));
    dateRow->addWidget(m_day);
    dateRow->addSpacing(6);
    dateRow->addWidget(new QLabel(QStringLiteral("Year")));
    dateRow->addWidget(m_year);
    dateRow->addSpacing(12);
    // The date label takes the rest of the row.
    dateRow->addWidget(m_ldatel, 1);
    // The focus proxy sends the caption's shortcut to the month.
    date->setFocusProxy(m_month);
    addRow(g, 3, 0, QStringLiteral("Release Month:"), date, 3);

    addRow(g, 4, 0, QStringLiteral("Version"), applicationEdit(&A::VERSION, {"version"}));
    addRow(g, 4, 2, QStringLiteral("Platform(s)"),
           choiceBox("platforms", &A::PLATFORM, ApplicationStore::platformChoices()));
    addRow(g, 5, 0, QStringLiteral("Submitted By:"),
           choiceBox("diststatus", &A::DSTATUS, ApplicationStore::distStatusChoices()));
    addRow(g, 5, 2, QStringLiteral("Install/Uninstall"),
           choiceBox("installer", &A::installer, ApplicationStore::installerChoices()));

    // The four size fields share one key filter and one hint, and have no length limit.
    const char *sizeHint = "Size in bytes";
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

    m_specreq = applicationEdit(
        &A::specialRequirements,
        {"specreq", std::nullopt, 0, "What the program needs to run; kept for this session only"});
    addRow(g, 11, 0, QStringLiteral("Special Requirements:"), m_specreq, 3);

    // Only the two field columns stretch, so the captions keep their natural width.
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    layout->addLayout(g);
    // The stretch keeps the rows at the top and the buttons at the bottom.
    layout->addStretch();
    layout->addWidget(applicationButtons(1));
    return page;
}

// Lays out the info address at the top, then two side-by-side groups of four download addresses,
// then a row of address fields beside a group of attachment paths, each path with a browse button.
QWidget *AppInfoTab::createLocationsPage()
{
    using A = ApplicationProfile;
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("LocationsSheet"));
    QVBoxLayout *layout = pageLayout(page);
    const KeyFilter noSpace = KeyFilter::NoSpaceKeyPress;

    QGridLayout *top = grid();
    addRow(top, 0, 0, QStringLiteral("Application Info URL"),
           applicationEdit(&A::APPURL, {"appurl", noSpace, 0, "The web page about the application"}));
    layout->addLayout(top);

    // Builds one group of four download addresses; with the suffix "_32" the object names are
    // dl1_32 to dl4_32. The fields array must have exactly four entries.
    auto downloads = [this, noSpace](const QString &title, const char *objectName, const char *suffix,
                                     QString A::*const(&fields)[4]) {
        auto *box = new QGroupBox(title);
        box->setObjectName(QString::fromLatin1(objectName));
        QGridLayout *g = grid();
        g->setContentsMargins(6, 2, 6, 4);
        for (int i = 0; i < 4; ++i) {
            // name must live until lineEdit copies it into the object name, which happens before
            // applicationEdit returns in this pass.
            const QByteArray name = "dl" + QByteArray::number(i + 1) + suffix;
            QLineEdit *edit = applicationEdit(
                fields[i], {name.constData(), noSpace, 0, "An address the archive can be downloaded from"});
            addRow(g, i, 0, QStringLiteral("URL#%1:").arg(i + 1), edit);
        }
        box->setLayout(g);
        return box;
    };
    QString A::*const dl32[4] = {&A::DL1_32, &A::DL2_32, &A::DL3_32, &A::DL4_32};
    QString A::*const dl16[4] = {&A::DL1_16, &A::DL2_16, &A::DL3_16, &A::DL4_16};
    auto *downloadRow = new QHBoxLayout;
    downloadRow->addWidget(downloads(QStringLiteral("32 Bit Download Locations:"), "DL32Group", "_32", dl32));
    downloadRow->addWidget(downloads(QStringLiteral("16 Bit Download Locations:"), "DL16Group", "_16", dl16));
    layout->addLayout(downloadRow);

    auto *lowerRow = new QHBoxLayout;
    QGridLayout *urls = grid();
    addRow(urls, 0, 0, QStringLiteral("URL Location of ScreenShot"),
           applicationEdit(&A::SHOT, {"screenshot", noSpace, 0, "The web address of the screen shot"}));
    addRow(urls, 1, 0, QStringLiteral("URL Location of .GIF Icon"),
           applicationEdit(&A::GIF, {"URLGifEdit", noSpace, 0, "The web address of the GIF icon"}));
    addRow(urls, 2, 0, QStringLiteral("URL Location of .ICO Icon"),
           applicationEdit(&A::ICO, {"URLIcoEdit", noSpace, 0, "The web address of the ICO icon"}));
    m_localpath = applicationEdit(
        &A::PATH, {"localpath", std::nullopt, 0, "The archive on this computer that uploads send"});
    addRow(urls, 3, 0, QStringLiteral("Full Local Path to File Archive"),
           withBrowseButton(m_localpath, QStringLiteral("LocalPathbrowsebtn"),
                            &AppInfoTab::LocalPathbrowsebtnClick));
    urls->setColumnStretch(1, 1);
    // Row 4 is empty and takes the spare height, which keeps rows 0 to 3 at the top beside the
    // attachments group.
    urls->setRowStretch(4, 1);
    lowerRow->addLayout(urls, 3);

    auto *attachments = new QGroupBox(QStringLiteral("Local Paths to E-Mail Attachments:"));
    attachments->setObjectName(QStringLiteral("AttachmentsGroup"));
    QGridLayout *a = grid();
    a->setContentsMargins(6, 2, 6, 4);
    // Each field is made right before its browse button, so Tab visits them in turn.
    auto attachment = [this, a](int row, const QString &caption, QLineEdit *edit, const QString &browseName,
                                void (AppInfoTab::*handler)()) {
        addRow(a, row, 0, caption, withBrowseButton(edit, browseName, handler));
        return edit;
    };
    m_IcoFileEdit = attachment(
        0, QStringLiteral(".Ico Icon:"),
        applicationEdit(&A::ICOPATH, {"IcoFileEdit", std::nullopt, 0, "An .ICO icon to attach to e-mails"}),
        QStringLiteral("IciFileBrowse"), &AppInfoTab::IciFileBrowseClick);
    m_GifFileEdit = attachment(
        1, QStringLiteral("Gif Icon:"),
        applicationEdit(&A::GIFPATH, {"GifFileEdit", std::nullopt, 0, "A GIF icon to attach to e-mails"}),
        QStringLiteral("GifFileBrowse"), &AppInfoTab::GifFileBrowseClick);
    m_ScreenShotEdit = attachment(2, QStringLiteral("Screen Shot:"),
                                  applicationEdit(&A::SCREENPATH, {"ScreenShotEdit", std::nullopt, 0,
                                                                   "A screen shot to attach to e-mails"}),
                                  QStringLiteral("ScreenShotBrowse"), &AppInfoTab::ScreenShotBrowseClick);
    m_OtherFileEdit = attachment(3, QStringLiteral("Other File:"),
                                 applicationEdit(&A::OTHERPATH, {"OtherFileEdit", std::nullopt, 0,
                                                                 "Another file to attach to e-mails"}),
                                 QStringLiteral("OtherFileBrowse"), &AppInfoTab::OtherFileBrowseClick);
    attachments->setLayout(a);
    // The address rows on the left share their lines with the attachment rows:
    // they start where the group's first row does, each as tall as a row with
    // a browse button.
    const int browseRowHeight = m_localpath->parentWidget()->sizeHint().height();
    for (int row = 0; row < 3; ++row)
        urls->setRowMinimumHeight(row, browseRowHeight);
    // Example: if the group's top margin is 18 px and its grid's is 2 px, the address rows start
    // 20 px down, level with the first attachment row.
    urls->setContentsMargins(0, attachments->contentsMargins().top() + a->contentsMargins().top(), 0, 0);
    lowerRow->addWidget(attachments, 2);
    layout->addLayout(lowerRow);

    layout->addStretch();
    layout->addWidget(applicationButtons(2));
    return page;
}

// Lays out the short description with a live count of characters left, then the long description
// and the notes, which share the spare height 3 to 2.
QWidget *AppInfoTab::createDescriptionPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("DescriptionSheet"));
    QVBoxLayout *layout = pageLayout(page);

    QGridLayout *top = grid();
    // The limit is ShortDescriptionLength, which the count label counts down from.
    m_shortdesc = applicationEdit(&ApplicationProfile::SHORTDESC,
                                  {"shortdesc", KeyFilter::NoDollarKeyPress, ShortDescriptionLength,
                                   "One line about the application, at most 46 characters"});
    addRow(top, 0, 0, QStringLiteral("Short Description:"), m_shortdesc);
    // The field stops taking characters at its limit: the count says why.
    m_shortdescLeft = new QLabel;
    m_shortdescLeft->setObjectName(QStringLiteral("shortdescLeft"));
    // This fires on typing, but loading blocks the edit's signals, so refreshApplication calls
    // showShortDescriptionLeft itself.
    connect(m_shortdesc, &QLineEdit::textChanged, this, &AppInfoTab::showShortDescriptionLeft);
    top->addWidget(m_shortdescLeft, 0, 2);
    top->setColumnStretch(1, 1);
    layout->addLayout(top);

    m_longdesc = textEdit("longdesc", &ApplicationProfile::longDescription);
    m_longdesc->setToolTip(QStringLiteral("The full description; wrapped to 72 columns when submitted"));
    auto *longLabel = new QLabel(QStringLiteral("Long Description"));
    longLabel->setBuddy(m_longdesc);
    layout->addWidget(longLabel);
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
    return page;
}

// Lays out the company selector beside its lookup button, then contact fields in two columns, then
// the company buttons followed by a Save Application button.
QWidget *AppInfoTab::createCompanyPage()
{
    using C = CompanyProfile;
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("CompanySheet"));
    QVBoxLayout *layout = pageLayout(page);
    // Eight pixels in both directions spread this page's rows further apart than on the other
    // pages.
    QGridLayout *g = grid(8);
    g->setVerticalSpacing(8);

    m_compname = new QComboBox;
    m_compname->setObjectName(QStringLiteral("compname"));
    m_compname->setToolTip(QStringLiteral("Choose the company to show; \"New Company\" adds one"));
    TypedKeyFilter::install(m_compname, KeyFilter::NoKeyPress);
    connect(m_compname, &QComboBox::activated, this, &AppInfoTab::compnameChange);
    // The account lookup at the download site BHS: the main window connects it.
    auto *bhs = new QPushButton(QStringLiteral("BHS ID#"));
    m_bhsIdBtn = bhs;
    bhs->setObjectName(QStringLiteral("BHSIDBtn"));
    bhs->setAutoDefault(false);
    bhs->setToolTip(
        QStringLiteral("Click to browse/create a Beverly Hills Software account.  This is required for "
                       "all submissions to the Beverly Hills Software 32 bit download center."));
    auto *selector = new QWidget;
    auto *selectorRow = new QHBoxLayout(selector);
    selectorRow->setContentsMargins(0, 0, 0, 0);
    selectorRow->addWidget(m_compname, 1);
    selectorRow->addWidget(bhs);
    selector->setFocusProxy(m_compname);
    addRow(g, 0, 0, QStringLiteral("Company Name:"), selector, 3);
    // An empty 8-pixel row separates the selector from the contact fields.
    g->setRowMinimumHeight(1, 8);

    const KeyFilter noSpace = KeyFilter::NoSpaceKeyPress;
    addRow(g, 2, 0, QStringLiteral("Contact Name:"), companyEdit(&C::CONTACT, {"conname"}));
    addRow(g, 2, 2, QStringLiteral("Contact Title:"), companyEdit(&C::CTITLE, {"contitle"}));
    addRow(g, 3, 0, QStringLiteral("Contact E-Mail:"), companyEdit(&C::CEMAIL, {"conmail"}));
    addRow(g, 3, 2, QStringLiteral("Contact Phone:"), companyEdit(&C::CPHONE, {"conphone"}));
    addRow(g, 4, 0, QStringLiteral("Contact Fax:"), companyEdit(&C::CFAX, {"confax"}));
    addRow(g, 4, 2, QStringLiteral("Contact Address:"), companyEdit(&C::CADDR, {"conaddr"}));
    addRow(g, 5, 0, QStringLiteral("Contact City:"), companyEdit(&C::CCITY, {"concity"}));
    addRow(g, 5, 2, QStringLiteral("Contact State/Province:"), companyEdit(&C::CSTATE, {"constate"}));
    addRow(g, 6, 0, QStringLiteral("Postal (Zip):"), companyEdit(&C::CZIP, {"conzip"}));
    addRow(g, 6, 2, QStringLiteral("Contact Country:"),
           companyEdit(&C::CCOUNTRY, {"concountry", std::nullopt, 0,
                                      "The two-letter code of the country (US, CA, DE, ...)"}));
    addRow(g, 7, 0, QStringLiteral("Company Home Page:"),
           companyEdit(&C::CURL, {"pubpage", noSpace, 0, "The address of the company's web site"}));
    addRow(g, 7, 2, QStringLiteral("Company E-Mail:"),
           companyEdit(&C::CCMAIL, {"pubmail", noSpace, 0, "The company's sales e-mail address"}));
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    layout->addLayout(g);
    layout->addStretch();

    auto *bar = new QHBoxLayout;
    bar->addStretch();
    bar->addWidget(button(QStringLiteral("SaveCompanyBtn"), QStringLiteral("Save Company"),
                          &AppInfoTab::SaveCompanyBtnClick));
    bar->addWidget(button(QStringLiteral("NewCompanyBtn"), QStringLiteral("New Company"),
                          &AppInfoTab::NewCompanyBtnClick));
    bar->addWidget(button(QStringLiteral("DeleteCompanyBtn"), QStringLiteral("Delete Company"),
                          &AppInfoTab::DeleteCompanyBtnClick));
    bar->addSpacing(12);
    // A fourth Save Application button lets the application be saved from the company page as
    // well.
    bar->addWidget(button(QStringLiteral("SaveAppBtn4"), QStringLiteral("Save Application"),
                          &AppInfoTab::SaveAppBtnClick));
    layout->addLayout(bar);
    return page;
}

// --- Showing the workspace

void AppInfoTab::refreshCompanyList()
{
    // The blocker silences the index changes that clear and addItems cause.
    const QSignalBlocker blocker(m_compname);
    m_compname->clear();
    m_compname->addItems(m_workspace.companyList);
    // Rebuilding the list loses the selection, so the current company is selected again and its
    // fields are reloaded.
    refreshCompany();
    showEmptyState();
}

// Reads only the workspace: it selects the loaded company by name and writes each recorded company
// field into its edit, with signals blocked so nothing goes back to the store.
void AppInfoTab::refreshCompany()
{
    {
        const QSignalBlocker blocker(m_compname);
        const QString &name = m_workspace.company.CONAME;
        // An empty name, or a name not in the list, gives index -1 and leaves the selector empty.
        m_compname->setCurrentIndex(name.isEmpty() ? -1 : int(m_workspace.companyList.indexOf(name)));
    }
    for (const CompanyEdit &e : std::as_const(m_companyEdits)) {
        const QSignalBlocker blocker(e.edit);
        e.edit->setText(m_workspace.company.*e.field);
        e.edit->setCursorPosition(0); // a value too long for its field shows its beginning
    }
}

void AppInfoTab::refreshApplicationList()
{
    const QSignalBlocker blocker(m_AppName);
    m_AppName->clear();
    m_AppName->addItems(m_workspace.applicationList);
    // As with the company list, the rebuild loses the selection, and refreshApplication restores
    // it.
    refreshApplication();
    showEmptyState();
}

void AppInfoTab::showShortDescriptionLeft()
{
    // Example: 40 characters against a limit of 46 leave 6. A loaded text longer than the limit
    // shows 0, not a negative count.
    const qsizetype left = std::max<qsizetype>(0, ShortDescriptionLength - m_shortdesc->text().size());
    // The singular is used only for exactly 1; 0 reads "0 characters left".
    m_shortdescLeft->setText(left == 1 ? QStringLiteral("1 character left")
                                       : QStringLiteral("%1 characters left").arg(left));
}

void AppInfoTab::showEmptyState()
{
    // Called after each list rebuild, since the line is chosen from what the workspace holds.
    m_emptyState->showLine(
        EmptyState::line(EmptyState::Page::AppInfo, m_workspace, m_global.engineLibrary()));
}

// Reloads every recorded application widget from the workspace's application without echoing the
// values back to the store, then refreshes the date label and the character count.
void AppInfoTab::refreshApplication()
{
    const ApplicationProfile &app = m_workspace.application;
    {
        const QSignalBlocker blocker(m_AppName);
        m_AppName->setCurrentIndex(app.name.isEmpty() ? -1
                                                      : int(m_workspace.applicationList.indexOf(app.name)));
    }
    for (const ApplicationEdit &e : std::as_const(m_applicationEdits)) {
        const QSignalBlocker blocker(e.edit);
        // Blocked signals keep loading from writing back to the store.
        setLimitedText(e.edit, app.*e.field, e.maxLength);
        e.edit->setCursorPosition(0);
    }
    for (const ChoiceBox &c : std::as_const(m_choiceBoxes)) {
        const QSignalBlocker blocker(c.combo);
        // A choice field holds whatever its file gives; a text outside the
        // list is shown as an extra entry until the next load.
        while (c.combo->count() > c.choices.size())
            c.combo->removeItem(c.combo->count() - 1);
        // Example: with choices A, B and C and a loaded value D, the combo gets a fourth item D,
        // chosen at index 3. An empty value gives index -1.
        const QString &value = app.*c.field;
        int index = int(c.choices.indexOf(value));
        if (index < 0 && !value.isEmpty()) {
            c.combo->addItem(value);
            index = c.combo->count() - 1;
        }
        c.combo->setCurrentIndex(index);
    }
    for (const auto &[edit, field] : std::as_const(m_textEdits)) {
        const QSignalBlocker blocker(edit);
        // The editor gets LF line ends; the record's CR LF pairs and lone CRs are converted.
        edit->setPlainText(toEditorText(app.*field));
    }
    // The date label and the count are not bound fields, so they are refreshed here by hand.
    showLongDate();
    showShortDescriptionLeft();
}

void AppInfoTab::showLongDate()
{
    m_ldatel->setText(ApplicationStore::longdatep(m_workspace.application));
}

// --- Handlers

void AppInfoTab::compnameChange(int index)
{
    // When the load fails inside the guard, refreshCompany sets the selector and the fields back
    // to what the workspace holds.
    const QString name = index < 0 ? QString() : m_compname->itemText(index);
    if (!Dialogs::GuardedWithWaitCursor([&] { m_companies.LoadCompany(name); }))
        refreshCompany();
}

// Works as compnameChange does, for the application selector.
void AppInfoTab::AppNameChange(int index)
{
    const QString name = index < 0 ? QString() : m_AppName->itemText(index);
    if (!Dialogs::GuardedWithWaitCursor([&] { m_applications.LoadApplication(name); }))
        refreshApplication();
}

// create returns a NewNameResult, and its kind decides whether the dialog is shown again.
void AppInfoTab::askForNewName(const QString &caption, const QString &duplicateLine1,
                                const QString &duplicateLine2, const QString &refusedLine1,
                                const std::function<NewName(const QString &)> &create)
{
    // The name dialog comes back after a refusal until the user gives a name
    // that can be added, gives none or cancels.
    for (;;) {
        // Example: a duplicate name shows the duplicate error and then the dialog again. A Created
        // or Empty result ends the loop.
        const Dialogs::NameEntry entry = Dialogs::ShowNameEntry(caption);
        if (!entry.confirmed || entry.name.isEmpty())
            return;
        NewName result;
        // A failure inside the guard ends the loop without asking again.
        if (!Dialogs::GuardedWithWaitCursor([&] { result = create(entry.name); }))
            return;
        switch (result.kind) {
        case NewName::Duplicate:
            Dialogs::ShowErrorDialog(duplicateLine1, duplicateLine2);
            continue;
        case NewName::Refused:
            // A Refused result carries the store's reason, which is shown as the second line.
            Dialogs::ShowErrorDialog(refusedLine1, result.problem);
            continue;
        case NewName::Created:
        case NewName::Empty:
            return;
        }
    }
}

void AppInfoTab::SaveAppBtnClick()
{
    Dialogs::GuardedWithWaitCursor([this] { m_applications.SaveApplication(); });
}

void AppInfoTab::NewAppBtnClick()
{
    askForNewName(QStringLiteral("New Application Name"), QStringLiteral("APP NAME DUPLICATE"),
                  QStringLiteral("The App name you entered is already on the list!"),
                  QStringLiteral("APP NAME NOT ALLOWED"),
                  [this](const QString &name) { return m_applications.NewApplication(name); });
}

void AppInfoTab::DeleteAppBtnClick()
{
    // With no application loaded there is nothing to delete, and no question is asked.
    if (m_workspace.application.name.isEmpty())
        return;
    // Only Yes deletes; No, or closing the box, returns.
    if (Dialogs::ShowMessageBox(Dialogs::MessageKind::Confirmation,
                                QStringLiteral("Delete This Application?"),
                                Dialogs::Buttons::YesNo) != Dialogs::Answer::Yes)
        return;
    Dialogs::GuardedWithWaitCursor([this] { m_applications.DeleteApplication(); });
}

void AppInfoTab::SaveCompanyBtnClick()
{
    // With no company loaded, saving does nothing.
    if (m_workspace.company.CONAME.isEmpty())
        return;
    Dialogs::GuardedWithWaitCursor([this] { m_companies.SaveCompany(); });
}

void AppInfoTab::NewCompanyBtnClick()
{
    askForNewName(QStringLiteral("New Company Name"), QStringLiteral("COMPANY NAME DUPLICATE"),
                  QStringLiteral("The company name you entered is already on the list!"),
                  QStringLiteral("COMPANY NAME NOT ALLOWED"),
                  [this](const QString &name) { return m_companies.NewCompany(name); });
}

void AppInfoTab::DeleteCompanyBtnClick()
{
    if (m_workspace.company.CONAME.isEmpty())
        return;
    if (Dialogs::ShowMessageBox(Dialogs::MessageKind::Confirmation, QStringLiteral("Delete This Company?"),
                                Dialogs::Buttons::YesNo) != Dialogs::Answer::Yes)
        return;
    Dialogs::GuardedWithWaitCursor([this] { m_companies.DeleteCompany(); });
}

void AppInfoTab::yearExit()
{
    showLongDate();
}

// Runs when editing of the 8-character field finishes: the store's check returns the cleaned text
// and whether the name is refused.
void AppInfoTab::char8nameExit()
{
    // The message box takes the focus; leaving the field again must not check twice.
    if (m_checkingChar8)
        return;
    // The flag is set before anything that can move focus, so a re-entrant editingFinished returns
    // at once.
    m_checkingChar8 = true;
    const ApplicationStore::Char8Check check = ApplicationStore::char8nameExit(m_char8name->text());
    // The text is set back only when the check changed it, so an unchanged name emits no
    // textChanged and causes no store write.
    if (m_char8name->text() != check.text)
        m_char8name->setText(check.text);
    if (check.refused) {
        Dialogs::ShowMessageBox(Dialogs::MessageKind::Plain, ApplicationStore::Char8Message,
                                Dialogs::Buttons::Ok, false);
        // Focus returns to the field so the name can be corrected.
        m_char8name->setFocus(Qt::OtherFocusReason);
    }
    m_checkingChar8 = false;
}

// Shared by the five browse buttons. It only fills the edit, and the edit's own handler writes the
// store.
void AppInfoTab::browse(QLineEdit *edit, const QString &title, const QString &filter,
                         const QString &defaultExtension)
{
    // The current text is the dialog's starting point; an empty result leaves the field as it was.
    const QString path = Dialogs::ShowOpenFileDialog(this, title, filter, defaultExtension, edit->text());
    // Setting the text emits textChanged, so the chosen path reaches the store as if it had been
    // typed.
    if (!path.isEmpty())
        edit->setText(path);
}

void AppInfoTab::LocalPathbrowsebtnClick()
{
    browse(m_localpath, QStringLiteral("Select your program"), QStringLiteral("Programs|*.ZIP;*.EXE"),
           QStringLiteral("EXE"));
}

void AppInfoTab::IciFileBrowseClick()
{
    browse(m_IcoFileEdit, QStringLiteral("Select Icon File"), QStringLiteral("Icons|*.ICO"),
           QStringLiteral("ICO"));
}

void AppInfoTab::GifFileBrowseClick()
{
    browse(m_GifFileEdit, QStringLiteral("Select Gif File"), QStringLiteral("Gifs|*.GIF"),
           QStringLiteral("GIF"));
}

void AppInfoTab::ScreenShotBrowseClick()
{
    browse(m_ScreenShotEdit, QStringLiteral("Select File"), QStringLiteral("ScreenShots|*.*"), QString());
}

void AppInfoTab::OtherFileBrowseClick()
{
    browse(m_OtherFileEdit, QStringLiteral("Select File"), QStringLiteral("Files|*.*"), QString());
}
