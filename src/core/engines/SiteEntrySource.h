#pragma once

#include <QString>

/// The fields of a site list entry that script expansion reads: the entry the
/// submission run is processing, its categories as shown to the user.
struct SiteEntryView
{
    QString Site;
    /// "New" or "Update".
    QString Submit;
    QString Category1;
    QString Category2;
};

/// Gives the expander the site list entry that a submission run is processing
/// (the run's current row). The run installs one with
/// `EngineLibrary::setSiteEntrySource`; outside a run there is none, and run-mode
/// expansion sees an entry without categories.
class SiteEntrySource
{
public:
    virtual ~SiteEntrySource() = default;
    /// The entry being processed, read at the moment of each expansion.
    virtual SiteEntryView currentEntry() const = 0;
};

/// A source that always gives the same entry (the command line, tests).
class FixedSiteEntry : public SiteEntrySource
{
public:
    FixedSiteEntry() = default;
    explicit FixedSiteEntry(SiteEntryView entry) : m_entry(std::move(entry)) {}
    SiteEntryView currentEntry() const override { return m_entry; }
    void setEntry(SiteEntryView entry) { m_entry = std::move(entry); }

private:
    SiteEntryView m_entry;
};
