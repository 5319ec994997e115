/*
 * Asks for a text to find and a variable to put in its place in every script. Both combos list the
 * token of each script variable. Replace passes the pair to EngineChecker::MassChangeWanted and
 * closes the dialog accepted or rejected by that answer, leaving it in m_wanted for
 * replaceWanted(). Cancel just rejects. The caller reads findText() and replacement() after
 * exec().
 */
#include "MassChangeDialog.h"

#include "engines/EngineChecker.h"
#include "engines/ScriptVariables.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

MassChangeDialog::MassChangeDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_from(new QComboBox(this)), m_to(new QComboBox(this)),
      m_replace(new QPushButton(QStringLiteral("Replace"), this)),
      m_cancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("MassChangeForm"));
    setWindowTitle(QStringLiteral("Mass Change In All Scripts"));
    QStringList names;
    for (const ScriptVariable &variable : ScriptVariables::all())
        names.append(variable.token());
    m_from->setObjectName(QStringLiteral("FromCombo"));
    // The find combo is editable so any text can be searched for; NoInsert keeps typed text out of
    // the list.
    m_from->setEditable(true);
    m_from->setInsertPolicy(QComboBox::NoInsert);
    m_from->addItems(names);
    m_to->setObjectName(QStringLiteral("ToCombo"));
    // The target combo is not editable, so the replacement is always one of the listed tokens.
    m_to->addItems(names);
    m_from->setMaxVisibleItems(16);
    m_to->setMaxVisibleItems(16);
    m_replace->setObjectName(QStringLiteral("ReplaceBtn"));
    m_replace->setDefault(true);
    m_cancel->setObjectName(QStringLiteral("CancelBtn"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Change Any Vars Found of:"), this));
    layout->addWidget(m_from);
    layout->addWidget(new QLabel(QStringLiteral("To:"), this));
    layout->addWidget(m_to);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_replace);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    setMinimumWidth(300);

    connect(m_replace, &QPushButton::clicked, this, &MassChangeDialog::ReplaceBtnClick);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString MassChangeDialog::findText() const
{
    return m_from->currentText();
}

QString MassChangeDialog::replacement() const
{
    return m_to->currentText();
}

void MassChangeDialog::ReplaceBtnClick()
{
    m_wanted = EngineChecker::MassChangeWanted(findText(), replacement());
    // Both buttons are disabled before the dialog closes, so no further click reaches it.
    m_replace->setEnabled(false);
    m_cancel->setEnabled(false);
    // An unwanted pair rejects, as Cancel does, so exec()'s result alone tells whether to replace.
    if (m_wanted)
        accept();
    else
        reject();
}
