#pragma once

#include "AppInfoPage.h"

/// The App Info page "Locations": where the application is described and
/// can be downloaded on the web, the archive on this computer and the files
/// attached to e-mails.
class ApplicationLocationsPage : public AppInfoPage
{
    Q_OBJECT

public:
    ApplicationLocationsPage(AppInfoTab &tab, FieldBinder<ApplicationProfile> &applicationFields);

    // Handlers, named after their controls.
    void LocalPathbrowsebtnClick();
    void IciFileBrowseClick();
    void GifFileBrowseClick();
    void ScreenShotBrowseClick();
    void OtherFileBrowseClick();

private:
    QWidget *withBrowseButton(QLineEdit *edit, const QString &objectName,
                              void (ApplicationLocationsPage::*handler)());
    void browse(QLineEdit *edit, const QString &title, const QString &filter,
                const QString &defaultExtension);

    QLineEdit *m_localpath = nullptr;
    QLineEdit *m_IcoFileEdit = nullptr;
    QLineEdit *m_GifFileEdit = nullptr;
    QLineEdit *m_ScreenShotEdit = nullptr;
    QLineEdit *m_OtherFileEdit = nullptr;
};
