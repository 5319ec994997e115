/*
 * Builds the Locations page: the application's web address, two groups of four download addresses
 * for 32 and 16 bit, the screenshot and icon addresses, the local archive path, and four e-mail
 * attachment paths. Each field is bound to an ApplicationProfile member. The path fields sit in a
 * box with a folder button. Each button's handler passes its field, a title and a file filter to
 * browse, which puts the chosen file's path into the field. The left-hand address rows are sized
 * and offset so they line up with the attachment group on the right.
 */
#include "ApplicationLocationsPage.h"

#include "AppInfoTab.h"
#include "shell/Dialogs.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using KeyFilters::KeyFilter;

ApplicationLocationsPage::ApplicationLocationsPage(AppInfoTab &tab,
                                                   FieldBinder<ApplicationProfile> &applicationFields)
    : AppInfoPage(tab, applicationFields)
{
    using A = ApplicationProfile;
    setObjectName(QStringLiteral("LocationsSheet"));
    QVBoxLayout *layout = pageLayout(this);
    // This filter is used by every web-address field. The local-path and attachment fields get no
    // filter.
    const KeyFilter noSpace = KeyFilter::NoSpaceKeyPress;

    QGridLayout *top = grid();
    addRow(top, 0, 0, QStringLiteral("Application Info URL"),
           applicationEdit(&A::APPURL, {"appurl", noSpace, 0, "The web page about the application"}));
    layout->addLayout(top);

    // Builds one download group. The array reference fixes exactly four member pointers at compile
    // time. Object names join the row number and the suffix, so the first 32-bit field is named
    // "dl1_32".
    auto downloads = [this, noSpace](const QString &title, const char *objectName, const char *suffix,
                                     QString A::*const(&fields)[4]) {
        auto *box = new QGroupBox(title);
        box->setObjectName(QString::fromLatin1(objectName));
        QGridLayout *g = grid();
        g->setContentsMargins(6, 2, 6, 4);
        for (int i = 0; i < 4; ++i) {
            const QByteArray name = "dl" + QByteArray::number(i + 1) + suffix;
            QLineEdit *edit = applicationEdit(
                fields[i], {name.constData(), noSpace, 0, "An address the archive can be downloaded from"});
            addRow(g, i, 0, QStringLiteral("URL#%1:").arg(i + 1), edit);
        }
        box->setLayout(g);
        return box;
    };
    // The array order sets the numbering: DL1_32 becomes URL#1 and DL4_32 becomes URL#4.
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
    // The path edit is kept as a member because its browse handler and the row-height alignment
    // below both use it.
    m_localpath = applicationEdit(
        &A::PATH, {"localpath", std::nullopt, 0, "The archive on this computer that uploads send"});
    addRow(urls, 3, 0, QStringLiteral("Full Local Path to File Archive"),
           withBrowseButton(m_localpath, QStringLiteral("LocalPathbrowsebtn"),
                            &ApplicationLocationsPage::LocalPathbrowsebtnClick));
    urls->setColumnStretch(1, 1);
    // The empty row 4 takes the extra height, so the three address rows and the path row stay
    // packed at the top.
    urls->setRowStretch(4, 1);
    lowerRow->addLayout(urls, 3);

    auto *attachments = new QGroupBox(QStringLiteral("Local Paths to E-Mail Attachments:"));
    attachments->setObjectName(QStringLiteral("AttachmentsGroup"));
    QGridLayout *a = grid();
    a->setContentsMargins(6, 2, 6, 4);
    // Each field is made right before its browse button, so Tab visits them in turn.
    auto attachment = [this, a](int row, const QString &caption, QLineEdit *edit, const QString &browseName,
                                void (ApplicationLocationsPage::*handler)()) {
        addRow(a, row, 0, caption, withBrowseButton(edit, browseName, handler));
        return edit;
    };
    m_IcoFileEdit = attachment(
        0, QStringLiteral(".Ico Icon:"),
        applicationEdit(&A::ICOPATH, {"IcoFileEdit", std::nullopt, 0, "An .ICO icon to attach to e-mails"}),
        QStringLiteral("IciFileBrowse"), &ApplicationLocationsPage::IciFileBrowseClick);
    m_GifFileEdit = attachment(
        1, QStringLiteral("Gif Icon:"),
        applicationEdit(&A::GIFPATH, {"GifFileEdit", std::nullopt, 0, "A GIF icon to attach to e-mails"}),
        QStringLiteral("GifFileBrowse"), &ApplicationLocationsPage::GifFileBrowseClick);
    m_ScreenShotEdit =
        attachment(2, QStringLiteral("Screen Shot:"),
                   applicationEdit(&A::SCREENPATH,
                                   {"ScreenShotEdit", std::nullopt, 0, "A screen shot to attach to e-mails"}),
                   QStringLiteral("ScreenShotBrowse"), &ApplicationLocationsPage::ScreenShotBrowseClick);
    m_OtherFileEdit =
        attachment(3, QStringLiteral("Other File:"),
                   applicationEdit(&A::OTHERPATH,
                                   {"OtherFileEdit", std::nullopt, 0, "Another file to attach to e-mails"}),
                   QStringLiteral("OtherFileBrowse"), &ApplicationLocationsPage::OtherFileBrowseClick);
    attachments->setLayout(a);
    // The address rows on the left share their lines with the attachment rows:
    // they start where the group's first row does, each as tall as a row with
    // a browse button.
    const int browseRowHeight = m_localpath->parentWidget()->sizeHint().height();
    for (int row = 0; row < 3; ++row)
        urls->setRowMinimumHeight(row, browseRowHeight);
    // The top margin adds the group's margin to its grid's 2-pixel top margin, so the first
    // address row starts level with the first attachment row.
    urls->setContentsMargins(0, attachments->contentsMargins().top() + a->contentsMargins().top(), 0, 0);
    // The address column and the attachment group share the row's width 3 to 2.
    lowerRow->addWidget(attachments, 2);
    layout->addLayout(lowerRow);

    layout->addStretch();
    layout->addWidget(applicationButtons(2));
}

// Wraps the edit and a folder-icon tool button in a margin-free box, with the edit taking the
// spare width. The button's click calls the given member handler on this page. The box forwards
// focus to the edit, so the caption's buddy and Tab land in the field.
QWidget *ApplicationLocationsPage::withBrowseButton(QLineEdit *edit, const QString &objectName,
                                                    void (ApplicationLocationsPage::*handler)())
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    auto *browse = new QToolButton;
    browse->setObjectName(objectName);
    browse->setIcon(m_tab.style()->standardIcon(QStyle::SP_DirOpenIcon));
    browse->setToolTip(QStringLiteral("Browse for the file"));
    connect(browse, &QToolButton::clicked, this, handler);
    row->addWidget(edit, 1);
    row->addWidget(browse);
    box->setFocusProxy(edit);
    return box;
}

void ApplicationLocationsPage::browse(QLineEdit *edit, const QString &title, const QString &filter,
                                      const QString &defaultExtension)
{
    // The dialog opens at the field's current text. The filter string puts a description before
    // the bar and semicolon-separated patterns after it.
    const QString path = Dialogs::ShowOpenFileDialog(&m_tab, title, filter, defaultExtension, edit->text());
    // An empty result leaves the field unchanged, so a dialog that returns no path never clears a
    // stored one.
    if (!path.isEmpty())
        edit->setText(path);
}

void ApplicationLocationsPage::LocalPathbrowsebtnClick()
{
    browse(m_localpath, QStringLiteral("Select your program"), QStringLiteral("Programs|*.ZIP;*.EXE"),
           QStringLiteral("EXE"));
}

void ApplicationLocationsPage::IciFileBrowseClick()
{
    browse(m_IcoFileEdit, QStringLiteral("Select Icon File"), QStringLiteral("Icons|*.ICO"),
           QStringLiteral("ICO"));
}

void ApplicationLocationsPage::GifFileBrowseClick()
{
    browse(m_GifFileEdit, QStringLiteral("Select Gif File"), QStringLiteral("Gifs|*.GIF"),
           QStringLiteral("GIF"));
}

void ApplicationLocationsPage::ScreenShotBrowseClick()
{
    // The screenshot and other-file dialogs accept any file and pass no default extension, unlike
    // the program and icon dialogs.
    browse(m_ScreenShotEdit, QStringLiteral("Select File"), QStringLiteral("ScreenShots|*.*"), QString());
}

void ApplicationLocationsPage::OtherFileBrowseClick()
{
    browse(m_OtherFileEdit, QStringLiteral("Select File"), QStringLiteral("Files|*.*"), QString());
}
