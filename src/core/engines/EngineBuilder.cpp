/*
 * Stores the TGWide reference it is given; the three Load methods have empty bodies.
 */
#include "EngineBuilder.h"

#include "store/GlobalWide.h"

TEngBuild::TEngBuild(TGWide &global)
    : m_global(global)
{
}

void TEngBuild::LoadSiteLists()
{
}

void TEngBuild::LoadCategories()
{
}

void TEngBuild::LoadEngineSettings()
{
}
