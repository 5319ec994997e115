#pragma once

#include "AppInfoPage.h"

/// The App Info page "General": the application selector, the archive's
/// names, the release date, version, platform, sizes, price and evaluation.
class ApplicationGeneralPage : public AppInfoPage
{
    Q_OBJECT

public:
    ApplicationGeneralPage(AppInfoTab &tab, FieldBinder<ApplicationProfile> &applicationFields);

    /// The application selector.
    QComboBox *selector() const { return m_AppName; }
    /// Shows the long release date.
    void showLongDate(const QString &date);

    /// Leaving the 8-character field checks it.
    void char8nameExit();

private:
    QComboBox *m_AppName = nullptr;
    QLineEdit *m_char8name = nullptr;
    QLineEdit *m_day = nullptr;
    QLineEdit *m_month = nullptr;
    QLineEdit *m_year = nullptr;
    QLabel *m_ldatel = nullptr;
    bool m_checkingChar8 = false;
};
