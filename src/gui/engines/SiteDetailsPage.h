#pragma once

#include "SiteBuilderPage.h"

/// The Site Builder's "Details" page: the site's web page, its two category
/// lists and what kinds of programs and systems it accepts.
class SiteDetailsPage : public SiteBuilderPage
{
    Q_OBJECT

public:
    SiteDetailsPage(FieldBinder<SiteEngine> &binder, QWidget *owner);
};
