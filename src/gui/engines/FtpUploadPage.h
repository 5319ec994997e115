#pragma once

#include "SiteBuilderPage.h"

/// The Site Builder's "FTP Upload" page: the server and login, the zip and
/// file name rules, the added text file and the upload script.
class FtpUploadPage : public SiteBuilderPage
{
    Q_OBJECT

public:
    FtpUploadPage(FieldBinder<SiteEngine> &binder, QWidget *owner);

private:
    QRadioButton *bindAddedText(const QString &objectName, const QString &caption,
                                SiteEngine::AddedText choice);
};
