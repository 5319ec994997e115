#pragma once

#include "store/ApplicationStore.h"
#include "store/CompanyStore.h"
#include "store/KeyFilters.h"
#include "store/ProfileNames.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class EmptyStateLabel;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class AppContext;
class Workspace;

/// The "App Info" tab: the application profile on the pages "General",
/// "Locations" and "Description", the company profile on "Company
/// Information". Every control edits the workspace's current application or
/// company in place on each change, so every consumer reads the values as
/// shown; the stores do the loading, saving and list work.
class AppInfoTab : public QWidget
{
    Q_OBJECT

public:
    explicit AppInfoTab(AppContext &global, QWidget *parent = nullptr);

    /// The page control with the four pages.
    QTabWidget *pages() const { return m_pages; }
    QWidget *generalPage() const { return m_generalPage; }
    QWidget *locationsPage() const { return m_locationsPage; }
    QWidget *descriptionPage() const { return m_descriptionPage; }
    QWidget *companyPage() const { return m_companyPage; }
    /// What to do next while there is no company or no application yet.
    EmptyStateLabel *emptyState() const { return m_emptyState; }
    /// Brings the "Company Information" page to the front.
    void showCompanyPage();
    /// "BHS ID#" on the company page (the main window handles it).
    QPushButton *BHSIDBtn() const { return m_bhsIdBtn; }

    // Handlers, named after their controls.
    /// The company selector: loads the chosen company.
    void compnameChange(int index);
    /// The application selector: loads the chosen application.
    void AppNameChange(int index);
    void SaveAppBtnClick();
    void NewAppBtnClick();
    void DeleteAppBtnClick();
    void SaveCompanyBtnClick();
    /// "New Company"; also started by the main window when no company exists.
    void NewCompanyBtnClick();
    void DeleteCompanyBtnClick();
    /// Leaving the day, month or year field shows the long release date.
    void yearExit();
    /// Leaving the 8-character field checks it.
    void char8nameExit();
    void LocalPathbrowsebtnClick();
    void IciFileBrowseClick();
    void GifFileBrowseClick();
    void ScreenShotBrowseClick();
    void OtherFileBrowseClick();

private:
    /// The new-company / new-application dialog loop around `create`.
    void askForNewName(const QString &caption, const QString &duplicateLine1, const QString &duplicateLine2,
                       const QString &refusedLine1,
                       const std::function<ProfileNames::NewNameResult(const QString &)> &create);
    struct EditSetup
    {
        const char *objectName;
        std::optional<KeyFilters::KeyFilter> filter = std::nullopt;
        int maxLength = 0;
        const char *hint = nullptr;
    };
    struct ApplicationEdit
    {
        QLineEdit *edit;
        QString ApplicationProfile::*field;
        int maxLength;
    };
    struct CompanyEdit
    {
        QLineEdit *edit;
        QString CompanyProfile::*field;
    };
    struct ChoiceBox
    {
        QComboBox *combo;
        QString ApplicationProfile::*field;
        QStringList choices;
    };

    QWidget *createGeneralPage();
    QWidget *createLocationsPage();
    QWidget *createDescriptionPage();
    QWidget *createCompanyPage();
    /// "Save Application", "New Application" and "Delete Application",
    /// right-aligned, for the page with that number (1 to 3).
    QWidget *applicationButtons(int page);

    QLineEdit *applicationEdit(QString ApplicationProfile::*field, const EditSetup &setup);
    QLineEdit *companyEdit(QString CompanyProfile::*field, const EditSetup &setup);
    QLineEdit *lineEdit(const EditSetup &setup);
    QComboBox *choiceBox(const char *objectName, QString ApplicationProfile::*field,
                         const QStringList &choices);
    QPlainTextEdit *textEdit(const char *objectName, QString ApplicationProfile::*field);
    QPushButton *button(const QString &objectName, const QString &text, void (AppInfoTab::*handler)());
    QWidget *withBrowseButton(QLineEdit *edit, const QString &objectName, void (AppInfoTab::*handler)());
    /// A caption for `field` at (row, column) of `grid`, the field beside it.
    static QLabel *addRow(QGridLayout *grid, int row, int column, const QString &caption, QWidget *field,
                          int fieldSpan = 1);

    void browse(QLineEdit *edit, const QString &title, const QString &filter,
                const QString &defaultExtension);

    void refreshCompanyList();
    void refreshCompany();
    void refreshApplicationList();
    void refreshApplication();
    void showLongDate();
    void showEmptyState();
    void showShortDescriptionLeft();

    AppContext &m_global;
    Workspace &m_workspace;
    CompanyStore m_companies;
    ApplicationStore m_applications;

    EmptyStateLabel *m_emptyState = nullptr;
    QTabWidget *m_pages = nullptr;
    QWidget *m_generalPage = nullptr;
    QWidget *m_locationsPage = nullptr;
    QWidget *m_descriptionPage = nullptr;
    QWidget *m_companyPage = nullptr;

    QComboBox *m_AppName = nullptr;
    QComboBox *m_compname = nullptr;
    QLineEdit *m_char8name = nullptr;
    QLineEdit *m_day = nullptr;
    QLineEdit *m_month = nullptr;
    QLineEdit *m_year = nullptr;
    QLabel *m_ldatel = nullptr;
    static constexpr int ShortDescriptionLength = 46;
    QLineEdit *m_shortdesc = nullptr;
    QLabel *m_shortdescLeft = nullptr;
    QLineEdit *m_specreq = nullptr;
    QLineEdit *m_localpath = nullptr;
    QLineEdit *m_IcoFileEdit = nullptr;
    QLineEdit *m_GifFileEdit = nullptr;
    QLineEdit *m_ScreenShotEdit = nullptr;
    QLineEdit *m_OtherFileEdit = nullptr;
    QPlainTextEdit *m_longdesc = nullptr;
    QPlainTextEdit *m_NotesToReviewer = nullptr;

    QList<ApplicationEdit> m_applicationEdits;
    QList<CompanyEdit> m_companyEdits;
    QList<ChoiceBox> m_choiceBoxes;
    QList<QPair<QPlainTextEdit *, QString ApplicationProfile::*>> m_textEdits;
    bool m_checkingChar8 = false;
    QPushButton *m_bhsIdBtn = nullptr;
};
