#pragma once

#include "AppInfoPage.h"

/// The App Info page "Description": the short and the long description and
/// the notes to the reviewer.
class ApplicationDescriptionPage : public AppInfoPage
{
    Q_OBJECT

public:
    ApplicationDescriptionPage(AppInfoTab &tab, FieldBinder<ApplicationProfile> &applicationFields);

    /// Shows how many characters the short description may still take.
    void showShortDescriptionLeft();

private:
    static constexpr int ShortDescriptionLength = 46;
    QLineEdit *m_shortdesc = nullptr;
    QLabel *m_shortdescLeft = nullptr;
    QPlainTextEdit *m_longdesc = nullptr;
    QPlainTextEdit *m_NotesToReviewer = nullptr;
};
