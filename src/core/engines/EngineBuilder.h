#pragma once

class TGWide;

/// The one engine builder: the engine files, the maker's, the user's and the
/// all-sites lists, the current engine, and the script expansion.
class TEngBuild
{
public:
    explicit TEngBuild(TGWide &global);

    void LoadSiteLists();
    void LoadCategories();
    void LoadEngineSettings();

private:
    TGWide &m_global;
};
