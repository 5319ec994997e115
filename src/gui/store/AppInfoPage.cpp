/*
 * Builds the widgets that the App Info pages share: page layouts and grids with the tab's margins
 * and spacing, captioned grid rows, and line edits with an optional key filter, length limit and
 * tooltip. Line edits, choice boxes and text editors are bound to the current application's fields
 * through the FieldBinder the page holds by reference. Buttons connect their clicks to handlers on
 * the AppInfoTab. Beyond these two references the page keeps no state, and both must outlive it.
 */
#include "AppInfoPage.h"

#include "AppInfoTab.h"
#include "TypedKeyFilter.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using KeyFilters::KeyFilter;

AppInfoPage::AppInfoPage(AppInfoTab &tab, FieldBinder<ApplicationProfile> &applicationFields)
    : m_tab(tab), m_applicationFields(applicationFields)
{
}

QVBoxLayout *AppInfoPage::pageLayout(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(8, 8, 8, 6);
    layout->setSpacing(4);
    return layout;
}

QGridLayout *AppInfoPage::grid(int horizontalSpacing)
{
    auto *layout = new QGridLayout;
    layout->setHorizontalSpacing(horizontalSpacing);
    layout->setVerticalSpacing(RowSpacing);
    return layout;
}

QString AppInfoPage::twoLines(const QString &first, const QString &second)
{
    return first + u'\n' + second;
}

QLabel *AppInfoPage::addRow(QGridLayout *grid, int row, int column, const QString &caption, QWidget *field,
                            int fieldSpan)
{
    auto *label = new QLabel(caption);
    // The caption's shortcut goes to the field's focus proxy when there is one. A compound field,
    // such as an edit in a row with a button, then gets its edit focused rather than the wrapper.
    label->setBuddy(field->focusProxy() ? field->focusProxy() : field);
    grid->addWidget(label, row, column);
    grid->addWidget(field, row, column + 1, 1, fieldSpan);
    return label;
}

QLineEdit *AppInfoPage::lineEdit(const EditSetup &setup)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(setup.objectName));
    if (setup.filter)
        TypedKeyFilter::install(edit, *setup.filter);
    // A maxLength of 0 or less leaves the edit's default limit.
    if (setup.maxLength > 0)
        edit->setMaxLength(setup.maxLength);
    if (setup.hint)
        edit->setToolTip(QString::fromUtf8(setup.hint));
    return edit;
}

QLineEdit *AppInfoPage::applicationEdit(QString ApplicationProfile::*field, const EditSetup &setup)
{
    // The edit is built first, then handed to the binder with the field it shows and the same
    // limit. The binder's return value is what callers get.
    return m_applicationFields.bindLine(lineEdit(setup), field, setup.maxLength);
}

QComboBox *AppInfoPage::choiceBox(const char *objectName, QString ApplicationProfile::*field,
                                  const QStringList &choices)
{
    auto *combo = new QComboBox;
    combo->setObjectName(QString::fromLatin1(objectName));
    m_applicationFields.bindChoices(combo, field, choices);
    TypedKeyFilter::install(combo, KeyFilter::NoKeyPress);
    return combo;
}

QPlainTextEdit *AppInfoPage::textEdit(const char *objectName, QString ApplicationProfile::*field)
{
    auto *edit = new QPlainTextEdit;
    edit->setObjectName(QString::fromLatin1(objectName));
    // Tab moves on to the next field instead of inserting a tab character.
    edit->setTabChangesFocus(true);
    TypedKeyFilter::install(edit, KeyFilter::NoDollarKeyPress);
    return m_applicationFields.bindText(edit, field);
}

QPushButton *AppInfoPage::button(const QString &objectName, const QString &text,
                                 void (AppInfoTab::*handler)())
{
    auto *b = new QPushButton(text);
    b->setObjectName(objectName);
    // With auto-default off, this button does not become the default that Enter presses.
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, &m_tab, handler);
    return b;
}

QWidget *AppInfoPage::applicationButtons(int page)
{
    // The design numbers the copies of a button on further pages.
    const QString suffix = page > 1 ? QString::number(page) : QString();
    // For page 3 the names become SaveAppBtn3, NewAppBtn3 and DeleteAppBtn3; page 1 gets the bare
    // names.
    auto *bar = new QWidget;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    // The stretch before the buttons pushes them to the right edge.
    row->addStretch();
    row->addWidget(button(QStringLiteral("SaveAppBtn") + suffix, QStringLiteral("Save Application"),
                          &AppInfoTab::SaveAppBtnClick));
    row->addWidget(button(QStringLiteral("NewAppBtn") + suffix, QStringLiteral("New Application"),
                          &AppInfoTab::NewAppBtnClick));
    row->addWidget(button(QStringLiteral("DeleteAppBtn") + suffix, QStringLiteral("Delete Application"),
                          &AppInfoTab::DeleteAppBtnClick));
    return bar;
}
