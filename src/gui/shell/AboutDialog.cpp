/*
 * Builds the about box as a fixed-size dialog: the drawn logo beside name, version and purpose, a
 * sunken rule, then a button row with the tiny engine-check button at the left and the web and
 * close buttons at the right. Close accepts; the web button opens the maker's home page and leaves
 * the box open; the tiny button sets m_engineCheckRequested and then accepts, so the caller reads
 * engineCheckRequested() once exec() returns. The box is centred on the screen on every show.
 */
#include "AboutDialog.h"

#include "AppInfo.h"
#include "Artwork.h"
#include "Dialogs.h"
#include "WindowPlacement.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

AboutDialog::AboutDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , m_closeBtn(new QPushButton(tr("Close About"), this))
    , m_webBtn(new QPushButton(tr("Delmora HQ Web"), this))
    , m_engineCheckBtn(new QPushButton(tr("&D"), this))
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About Sendora"));
    setModal(true);

    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("ProgramIcon"));
    picture->setPixmap(Artwork::logo(72));
    picture->setAlignment(Qt::AlignTop);

    auto *name = new QLabel(QStringLiteral("Sendora(tm)"), this);
    name->setObjectName(QStringLiteral("ProductName"));
    QFont nameFont = name->font();
    nameFont.setBold(true);
    // Scaled from the label's own font, so 9 points becomes 14.4 and the name follows the user's
    // font setting.
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.6);
    name->setFont(nameFont);
    QPalette darkBlue = name->palette();
    darkBlue.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80));
    name->setPalette(darkBlue);

    auto *version = new QLabel(QStringLiteral("Version ") + AppInfo::version(), this);
    version->setObjectName(QStringLiteral("Version"));

    auto *purpose = new QLabel(tr("Submits your programs to software download sites."), this);
    purpose->setObjectName(QStringLiteral("Comments"));
    purpose->setWordWrap(true);
    purpose->setFixedWidth(250);
    QPalette grey = purpose->palette();
    grey.setColor(QPalette::WindowText, QColor(0x5a, 0x67, 0x7d));
    purpose->setPalette(grey);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(name);
    texts->addWidget(version);
    texts->addSpacing(8);
    texts->addWidget(purpose);
    texts->addStretch(1);

    auto *top = new QHBoxLayout;
    top->setSpacing(18);
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addLayout(texts, 1);

    auto *rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);

    m_closeBtn->setObjectName(QStringLiteral("OKButton"));
    // Only the close button is default, so Enter closes the box; the other two are not
    // auto-default and never take Enter even when focused.
    m_closeBtn->setDefault(true);
    m_webBtn->setObjectName(QStringLiteral("WebButton"));
    m_webBtn->setAutoDefault(false);
    m_engineCheckBtn->setObjectName(QStringLiteral("EngineCheckButton"));
    m_engineCheckBtn->setAutoDefault(false);
    m_engineCheckBtn->setFixedSize(18, 18);
    m_engineCheckBtn->setFlat(true);
    m_engineCheckBtn->setStyleSheet(QStringLiteral("font-size: 7px; padding: 0px;"));
    connect(m_closeBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_webBtn, &QPushButton::clicked, this, &AboutDialog::WebBtnClick);
    connect(m_engineCheckBtn, &QPushButton::clicked, this, &AboutDialog::EngineCheckBtnClick);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_engineCheckBtn, 0, Qt::AlignBottom);
    buttons->addStretch(1);
    buttons->addWidget(m_webBtn);
    buttons->addWidget(m_closeBtn);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 12);
    layout->setSpacing(12);
    layout->addLayout(top);
    layout->addWidget(rule);
    layout->addLayout(buttons);
    // SetFixedSize pins the dialog to its layout's size hint, so the user cannot resize it and it
    // grows only if its texts need more room.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void AboutDialog::WebBtnClick()
{
    Dialogs::OpenWebAddress(AppInfo::makerHomePage());
}

void AboutDialog::EngineCheckBtnClick()
{
    // The flag is set before accept() so it is already true when exec() returns to the caller.
    m_engineCheckRequested = true;
    accept();
}

void AboutDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    WindowPlacement::centreOnScreen(this);
}
