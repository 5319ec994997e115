/*
 * Builds a fixed-size modal error dialog with a critical icon, a bold maroon first line, a second
 * line wrapped to at most three lines, an instruction line, and an OK button wired to accept().
 * setLines fills the three labels and puts the default instruction in place of an empty one.
 * showEvent centres the dialog on the screen each time it is shown.
 */
#include "ErrorDialog.h"

#include "WindowPlacement.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// Both text lines have this fixed width, so the dialog's width does not follow the length of the
// message.
constexpr int TextWidth = 340;
constexpr int SecondLineMaxLines = 3;
}

// CustomizeWindowHint with only the title and close hints leaves a title bar and a close button,
// and the dialog stays above other windows.
ErrorDialog::ErrorDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint
                          | Qt::WindowStaysOnTopHint)
    , m_line1(new QLabel(this))
    , m_line2(new QLabel(this))
    , m_instruction(new QLabel(this))
    , m_okBtn(new QPushButton(tr("&Ok"), this))
{
    setObjectName(QStringLiteral("ErrorForm"));
    setWindowTitle(QStringLiteral("ERROR"));
    setModal(true);

    auto *icon = new QLabel(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this).pixmap(iconSize, iconSize));
    icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    m_line1->setObjectName(QStringLiteral("LblLine1"));
    QFont bold = m_line1->font();
    bold.setBold(true);
    m_line1->setFont(bold);
    QPalette maroon = m_line1->palette();
    maroon.setColor(QPalette::WindowText, QColor(0x80, 0x00, 0x00));
    m_line1->setPalette(maroon);
    m_line1->setFixedWidth(TextWidth);
    m_line1->setTextFormat(Qt::PlainText);

    m_line2->setObjectName(QStringLiteral("LblLine2"));
    m_line2->setWordWrap(true);
    m_line2->setFixedWidth(TextWidth);
    m_line2->setTextFormat(Qt::PlainText);
    m_line2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The second line wraps over up to three lines; what is longer is cut.
    m_line2->setMaximumHeight(m_line2->fontMetrics().lineSpacing() * SecondLineMaxLines);

    m_instruction->setObjectName(QStringLiteral("InstructionLbl"));
    m_instruction->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_instruction->setTextFormat(Qt::PlainText);

    m_okBtn->setObjectName(QStringLiteral("OkBtn"));
    // Default and auto-default make Enter press OK.
    m_okBtn->setDefault(true);
    m_okBtn->setAutoDefault(true);
    connect(m_okBtn, &QPushButton::clicked, this, &QDialog::accept);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addWidget(m_line1);
    texts->addWidget(m_line2);
    texts->addStretch(1);

    auto *top = new QHBoxLayout;
    top->setSpacing(14);
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(texts, 1);

    auto *rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_instruction, 1);
    bottom->addSpacing(8);
    bottom->addWidget(m_okBtn);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addLayout(top);
    layout->addWidget(rule);
    layout->addLayout(bottom);
    // SetFixedSize sizes the dialog to the layout's size hint and stops the user from resizing it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // An empty start still shows the default instruction if the dialog is shown before setLines is
    // called.
    setLines({}, {}, {});
}

QString ErrorDialog::defaultInstruction()
{
    return QStringLiteral("Please click OK to continue...");
}

void ErrorDialog::setLines(const QString &line1, const QString &line2, const QString &instruction)
{
    m_line1->setText(line1);
    m_line2->setText(line2);
    m_instruction->setText(instruction.isEmpty() ? defaultInstruction() : instruction);
}

void ErrorDialog::showEvent(QShowEvent *event)
{
    // Centring runs after the base handler on every show.
    QDialog::showEvent(event);
    WindowPlacement::centreOnScreen(this);
}
