/*
 * A modal dialog with one line edit and Ok and Cancel buttons: Ok accepts, Cancel rejects, and
 * name() reads the edit's text afterwards. Each time it is shown, it centres itself and puts the
 * focus in the edit.
 */
#include "SiteEntryDialog.h"

#include "WindowPlacement.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

SiteEntryDialog::SiteEntryDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , m_edit(new QLineEdit(this))
    , m_okBtn(new QPushButton(tr("Ok"), this))
    , m_cancelBtn(new QPushButton(tr("Cancel"), this))
{
    setObjectName(QStringLiteral("SiteEntryFrm"));
    setWindowTitle(QStringLiteral("New Site Name:"));
    setModal(true);

    m_edit->setObjectName(QStringLiteral("NameEdit"));
    m_edit->setMinimumWidth(300);
    m_okBtn->setObjectName(QStringLiteral("OkBtn"));
    m_okBtn->setDefault(true);
    m_cancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    // Cancel does not become the default button when it takes the focus, so Enter keeps pressing
    // Ok.
    m_cancelBtn->setAutoDefault(false);
    connect(m_okBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_okBtn);
    buttons->addWidget(m_cancelBtn);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(12);
    layout->addWidget(m_edit);
    layout->addLayout(buttons);
    // SetFixedSize fixes the dialog at its layout's size hint, so it cannot be resized; the edit's
    // 300-pixel minimum sets the width.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString SiteEntryDialog::name() const
{
    return m_edit->text();
}

void SiteEntryDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // It is centred on every show, after the base class has handled the event, and the edit then
    // gets the focus so typing starts at once.
    WindowPlacement::centreOnScreen(this);
    m_edit->setFocus();
}
