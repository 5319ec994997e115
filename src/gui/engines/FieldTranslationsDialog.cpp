/*
 * Lets the user set how each fixed choice text is to be written: one line edit per entry of
 * FieldTranslations::keys(), labelled and prefilled with that entry's default text. The
 * constructor lays the entries out and keeps their edits in m_fields in table order.
 * setTranslations writes values into the edits and translations() reads them back, both through
 * each key's member pointer. Index i of the table, of m_fields and of the member pointers
 * therefore names the same field. Ok only accepts; the caller reads the fields after exec().
 */
#include "FieldTranslationsDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

FieldTranslationsDialog::FieldTranslationsDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_ok(new QPushButton(QStringLiteral("&Ok"), this))
{
    setObjectName(QStringLiteral("MatchUp"));
    setWindowTitle(QStringLiteral("Field Translations"));
    auto *grid = new QGridLayout;
    const auto &keys = FieldTranslations::keys();
    // Two columns of nine, the groups kept together in table order.
    for (int i = 0; i < int(keys.size()); ++i) {
        const QString text = QLatin1String(keys[size_t(i)].defaultText);
        auto *label = new QLabel(text, this);
        auto *edit = new QLineEdit(text, this);
        // Each edit carries its key's name, so it can be found by name as well as by index.
        edit->setObjectName(QLatin1String(keys[size_t(i)].name));
        edit->setMinimumWidth(150);
        label->setBuddy(edit);
        // Entries 0 to 8 fill columns 0 and 1, and the rest fill columns 2 and 3 on the same rows;
        // entry 10, for example, goes to row 10 % 9 = 1 with its edit in column 3.
        const int column = i < 9 ? 0 : 2;
        grid->addWidget(label, i % 9, column);
        grid->addWidget(edit, i % 9, column + 1);
        m_fields[size_t(i)] = edit;
    }
    // Column 2 holds the labels of the second group; the minimum width keeps them apart from the
    // first group's edits.
    grid->setColumnMinimumWidth(2, 140);
    m_ok->setObjectName(QStringLiteral("OkBtn"));
    m_ok->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
}

void FieldTranslationsDialog::setTranslations(const FieldTranslations &current)
{
    // If any of these three is empty, nothing is copied and every edit keeps the default text it
    // was given in the constructor.
    if (current.MUF_Windows95.isEmpty() || current.MUF_WindowsNT.isEmpty() ||
        current.MUF_Windows95NT.isEmpty())
        return;
    const auto &keys = FieldTranslations::keys();
    for (size_t i = 0; i < keys.size(); ++i)
        m_fields[i]->setText(current.*keys[i].field);
}

FieldTranslations FieldTranslationsDialog::translations() const
{
    FieldTranslations out;
    const auto &keys = FieldTranslations::keys();
    for (size_t i = 0; i < keys.size(); ++i)
        out.*keys[i].field = m_fields[i]->text();
    return out;
}
