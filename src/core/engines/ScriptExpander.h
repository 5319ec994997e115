#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

struct ApplicationProfile;
struct CompanyProfile;
struct FieldTranslations;
struct SiteEngine;
class SiteEntrySource;

/// How category variables take their value.
enum class ExpandMode
{
    /// During a submission run: the category chosen in the site list entry
    /// being processed, honouring the engine's category switches.
    Run,
    /// Checking scripts outside a run: the first line of the category list.
    Check,
};

/// Replaces the variables of a template (`%APPNAME%` and the others of
/// ScriptVariables) by the values current at the moment of the call: the
/// company and application as edited, the current engine and its field
/// translations, the site list entry being processed, and the clock (read once
/// per expansion, by its first date or time variable, so one template shows
/// one moment). Nothing is cached between calls; the only state is the error
/// of the last expansion.
class ScriptExpander
{
public:
    ScriptExpander(const CompanyProfile &company, const ApplicationProfile &application,
                   const SiteEngine &engine, const FieldTranslations &translations);

    /// Clears the error state and expands `text`. Returns the expanded text,
    /// or `text` unchanged when the expansion fails (ScriptError is then set).
    /// Values are inserted as they are and never scanned again.
    QString ExpandScript(const QString &text, ExpandMode mode);
    /// The value of one variable named without its percent signs; an unknown
    /// name gives an empty value and sets the error with the name as its text.
    QString ExpandVariable(QStringView name, ExpandMode mode);

    /// True when the last expansion failed.
    bool ScriptError() const { return m_error; }
    /// What made it fail: the unknown name, "%UNKNOWN%" for a category without
    /// a value, or empty for a variable without its closing percent sign.
    const QString &ScriptErrorText() const { return m_errorText; }

    void setSiteEntrySource(const SiteEntrySource *source) { m_entrySource = source; }
    const SiteEntrySource *siteEntrySource() const { return m_entrySource; }

private:
    QString expandVariable(QStringView name, ExpandMode mode, std::optional<QDateTime> &clockReading);

    const CompanyProfile &m_company;
    const ApplicationProfile &m_application;
    const SiteEngine &m_engine;
    const FieldTranslations &m_translations;
    const SiteEntrySource *m_entrySource = nullptr;
    bool m_error = false;
    QString m_errorText;
};
