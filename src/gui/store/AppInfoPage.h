#pragma once

#include "shell/FieldBinder.h"
#include "store/ApplicationStore.h"
#include "store/KeyFilters.h"

#include <QWidget>

#include <optional>

class AppInfoTab;
class QGridLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

/// A page of the App Info tab. Its fields are bound to the current
/// application through the tab's binder; the Save, New and Delete buttons
/// are the tab's.
class AppInfoPage : public QWidget
{
    Q_OBJECT

public:
    AppInfoPage(AppInfoTab &tab, FieldBinder<ApplicationProfile> &applicationFields);

protected:
    struct EditSetup
    {
        const char *objectName;
        std::optional<KeyFilters::KeyFilter> filter = std::nullopt;
        int maxLength = 0;
        const char *hint = nullptr;
    };
    /// The vertical space between the rows of a grid.
    static constexpr int RowSpacing = 3;

    static QVBoxLayout *pageLayout(QWidget *page);
    static QGridLayout *grid(int horizontalSpacing = 6);
    /// A caption for `field` at (row, column) of `grid`, the field beside it.
    static QLabel *addRow(QGridLayout *grid, int row, int column, const QString &caption, QWidget *field,
                          int fieldSpan = 1);
    /// A caption too long for its column, on two lines so its field lines up
    /// with the fields above and below it.
    static QString twoLines(const QString &first, const QString &second);

    static QLineEdit *lineEdit(const EditSetup &setup);
    QLineEdit *applicationEdit(QString ApplicationProfile::*field, const EditSetup &setup);
    QComboBox *choiceBox(const char *objectName, QString ApplicationProfile::*field,
                         const QStringList &choices);
    QPlainTextEdit *textEdit(const char *objectName, QString ApplicationProfile::*field);
    QPushButton *button(const QString &objectName, const QString &text, void (AppInfoTab::*handler)());
    /// "Save Application", "New Application" and "Delete Application",
    /// right-aligned, for the page with that number (1 to 3).
    QWidget *applicationButtons(int page);

    AppInfoTab &m_tab;
    FieldBinder<ApplicationProfile> &m_applicationFields;
};
