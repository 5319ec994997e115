/*
 * Implements the script checker and the mass change over the sites' script files. forEachScript
 * walks each site's scripts in EngineLibrary::scripts() order. It visits only existing files,
 * passing their resolved path, and reports progress for every candidate. CheckSites expands each
 * visited script in check mode and collects faults. MassChange rewrites the files that contain the
 * find text, then tells the library which files changed so its current engine can take them.
 * ScriptFault rows are joined and split with the TextFiles field helpers.
 */
#include "EngineChecker.h"

#include "EngineLibrary.h"
#include "platform/DataFiles.h"
#include "platform/FileError.h"
#include "platform/TextFiles.h"

#include <QFileInfo>

QString ScriptFault::row() const
{
    return TextFiles::joinFields({site, error, path});
}

ScriptFault ScriptFault::fromRow(const QString &row)
{
    const QStringList fields = TextFiles::splitFields(row);
    // value() yields an empty string for a missing column, so a short row still gives three
    // fields.
    return {fields.value(0), fields.value(1), fields.value(2)};
}

QString ScriptFault::errorColumn(const QString &scriptErrorText)
{
    return QStringLiteral("Error! -> [") + scriptErrorText + QLatin1Char(']');
}

EngineChecker::EngineChecker(EngineLibrary &engines) : m_engines(engines) {}

void EngineChecker::report(int done, int total) const
{
    if (m_progress)
        m_progress(done, total);
}

void EngineChecker::forEachScript(
    QStringList sites, const std::function<void(const QString &site, const QString &path)> &visit) const
{
    // The total counts every site and script pair, whether the file exists or not. Three sites
    // give 15, and done reaches 15 even when only some of the files exist.
    const int total = int(sites.size() * EngineLibrary::scripts().size());
    int done = 0;
    for (const QString &site : std::as_const(sites)) {
        for (EngineLibrary::Script script : EngineLibrary::scripts()) {
            const QString path = m_engines.scriptFile(site, script);
            if (DataFiles::exists(path))
                visit(site, DataFiles::resolve(path));
            report(++done, total);
        }
    }
}

EngineChecker::Scan EngineChecker::CheckSites(const QStringList &sites)
{
    Scan scan;
    forEachScript(sites, [&](const QString &site, const QString &path) {
        try {
            const QString text = EngineLibrary::readScriptText(path);
            // The library's error state is read right after this expansion, so each file is judged
            // on its own expansion.
            m_engines.ExpandScript(text, ExpandMode::Check);
            if (m_engines.ScriptError())
                scan.faults.append({site, ScriptFault::errorColumn(m_engines.ScriptErrorText()), path});
        } catch (const FileError &error) {
            scan.fileErrors.append(error.message());
            scan.faults.append({site, ScriptFault::errorColumn(error.message()), path});
        }
    });
    return scan;
}

EngineChecker::Scan EngineChecker::CheckAll()
{
    return CheckSites(m_engines.allSites());
}

bool EngineChecker::MassChangeWanted(const QString &find, const QString &replacement)
{
    return !find.isEmpty() && find != replacement;
}

QString EngineChecker::ReplaceAll(const QString &text, const QString &find, const QString &replacement,
                                  int *count)
{
    QString out;
    int found = 0;
    qsizetype from = 0;
    if (!find.isEmpty()) {
        // Each search starts after the previous match, so inserted replacements are never
        // searched. For example, "aXbX" with find "X" and replacement "XX" yields "aXXbXX" with a
        // count of 2.
        for (qsizetype at = text.indexOf(find, from, Qt::CaseSensitive); at >= 0;
             at = text.indexOf(find, from, Qt::CaseSensitive)) {
            out += QStringView(text).mid(from, at - from);
            out += replacement;
            from = at + find.size();
            ++found;
        }
    }
    if (count)
        *count = found;
    // With no match the input comes back as it is and the count is 0; an empty find text counts 0.
    if (found == 0)
        return text;
    out += QStringView(text).mid(from);
    return out;
}

EngineChecker::MassChangeResult EngineChecker::MassChange(const QString &find, const QString &replacement)
{
    MassChangeResult result;
    if (!MassChangeWanted(find, replacement))
        return result;
    // The site name is not needed here; only the path decides what gets written.
    forEachScript(m_engines.allSites(), [&](const QString &, const QString &path) {
        try {
            int count = 0;
            const QString changed = ReplaceAll(EngineLibrary::readScriptText(path), find, replacement, &count);
            if (count > 0) {
                EngineLibrary::writeScriptText(path, changed);
                result.changedFiles.append(path);
            }
        } catch (const FileError &error) {
            result.fileErrors.append(error.message());
        }
    });
    // Called even when no file changed, so the library's current site is checked against the list
    // either way.
    m_engines.ScriptFilesChanged(result.changedFiles);
    return result;
}

QString EngineChecker::LoadScript(const QString &path)
{
    if (!DataFiles::exists(path))
        throw FileError::cannotOpen(path);
    return EngineLibrary::readScriptText(path);
}

QString EngineChecker::SaveQuestion(const QString &path, const QString &loadedFrom, const QString &text)
{
    // A file counts as holding text only when it exists and its size is above zero.
    const bool fileHoldsText = DataFiles::exists(path) && QFileInfo(DataFiles::resolve(path)).size() > 0;
    if (text.trimmed().isEmpty() && fileHoldsText)
        return QStringLiteral("The editor is empty. Save the empty script over %1? Its text will be lost.")
            .arg(path);
    // Both paths are compared after DataFiles::resolve. An editor with no loaded file is also
    // asked about.
    if (loadedFrom.isEmpty() || DataFiles::resolve(loadedFrom) != DataFiles::resolve(path))
        return QStringLiteral("The editor does not hold the script of %1. Save its text over that file?")
            .arg(path);
    return {};
}

void EngineChecker::SaveScript(const QString &path, const QString &text)
{
    EngineLibrary::writeScriptText(path, text);
    // Reporting only this path lets the library read it back into the open engine or mark it as
    // mended.
    m_engines.ScriptFilesChanged({path});
}
