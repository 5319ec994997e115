#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class EngineLibrary;

/// One failing script file, as the engine checker lists it.
struct ScriptFault
{
    QString site;
    /// "Error! -> [" followed by the variable in error (or the file layer's
    /// message for a file that could not be read) and "]".
    QString error;
    /// The full path of the script file.
    QString path;

    /// The three columns in one text, divided by the byte 0xB1.
    QString row() const;
    /// The columns of a row; missing columns are empty.
    static ScriptFault fromRow(const QString &row);
    /// The error column for an expansion's ScriptErrorText.
    static QString errorColumn(const QString &scriptErrorText);

    bool operator==(const ScriptFault &) const = default;
};

/// The engine checker and the mass change: both go through the script files
/// of every listed site in list order, each site's five scripts in the order
/// HTTP_NEW, HTTP_UPDATE, FTP_NEW, EMAIL_NEW, EMAIL_UPDATE, and pass over the
/// files that do not exist.
///
/// A script is checked by expanding it in check mode, so its values come from
/// the current company, application and engine (the categories too, whatever
/// the checked site's own are). A file that cannot be read or written does not
/// end the work: its message is kept, the scan lists it as a fault, and the
/// next file follows. Every file written here is reported to the engine
/// builder, so the site open in the Site Builder never keeps an old text that
/// would later be saved over the mended file unasked.
///
/// The window shows the results and asks the questions; this does the work.
class EngineChecker
{
public:
    explicit EngineChecker(EngineLibrary &engines);

    /// Called after each script considered (existing or not): how many of
    /// how many are done, so a window can repaint and show how far it is.
    using Progress = std::function<void(int done, int total)>;
    void setProgress(Progress progress) { m_progress = std::move(progress); }

    struct Scan
    {
        QList<ScriptFault> faults;
        /// The file layer's messages, one for each file that could not be read.
        QStringList fileErrors;
    };
    /// Checks the scripts of these sites (the all-sites list for the checker).
    Scan CheckSites(const QStringList &sites);
    Scan CheckAll();

    /// The mass change dialog's rule: replace only a find text that is not
    /// empty and differs from the replacement.
    static bool MassChangeWanted(const QString &find, const QString &replacement);
    /// Every occurrence of `find` in `text` (letter case included) replaced,
    /// as found in the text as read: a replacement is never searched again,
    /// so this ends also when the replacement holds the find text.
    static QString ReplaceAll(const QString &text, const QString &find, const QString &replacement,
                              int *count = nullptr);

    struct MassChangeResult
    {
        /// The files written, in the order of the scan.
        QStringList changedFiles;
        /// The file layer's messages of the files that could not be read or written.
        QStringList fileErrors;
    };
    /// Replaces `find` by `replacement` in every script file of every listed
    /// site; writes only the files that held it. Nothing when the pair is
    /// not wanted (MassChangeWanted).
    MassChangeResult MassChange(const QString &find, const QString &replacement);

    /// The engine checker's Load Selected Script: the file's text. Throws
    /// FileError "Cannot open file %s" also when the file no longer exists.
    static QString LoadScript(const QString &path);
    /// What Save Script asks before it writes `text` to `path`, or empty when
    /// it may write at once. `loadedFrom` is the file the editor's text was
    /// loaded from (empty when it holds no file's text). Asked: an empty text
    /// (blanks only) over a file that is not empty, and a text that was not
    /// loaded from `path`; either would replace a script the user has not seen.
    static QString SaveQuestion(const QString &path, const QString &loadedFrom, const QString &text);
    /// The engine checker's Save Script: writes the text to the file (every
    /// line ended by CR LF) and reports it to the engine builder. Throws
    /// FileError "Cannot create file %s".
    void SaveScript(const QString &path, const QString &text);

private:
    void report(int done, int total) const;
    /// Visits every existing script file of these sites (a copy of the list,
    /// so nothing done on the way can change it under the walk).
    void forEachScript(QStringList sites,
                       const std::function<void(const QString &site, const QString &path)> &visit) const;

    EngineLibrary &m_engines;
    Progress m_progress;
};
