#pragma once

#include "SiteBuilderPage.h"

/// The Site Builder's "E-mail" page: where new submissions and updates are
/// mailed, their scripts, and what each mail carries along.
class EmailPage : public SiteBuilderPage
{
    Q_OBJECT

public:
    EmailPage(FieldBinder<SiteEngine> &binder, QWidget *owner);
};
