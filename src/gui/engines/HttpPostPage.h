#pragma once

#include "SiteBuilderPage.h"

/// The Site Builder's "HTTP Post" page: the method, the field translations
/// and the new and update scripts with the addresses they are posted to.
class HttpPostPage : public SiteBuilderPage
{
    Q_OBJECT

public:
    HttpPostPage(FieldBinder<SiteEngine> &binder, QWidget *owner);

signals:
    void fieldTranslationsRequested();
};
