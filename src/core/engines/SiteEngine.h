#pragma once

#include <QString>
#include <QStringList>

#include <array>

class IniFile;
struct FieldTranslations;

/// One site engine: how the program submits an application to one download
/// site. The fields are named by the keys of the site's settings file (section
/// "SETTINGS"); the "MUF_" keys are not here but in `FieldTranslations`, which
/// the global context holds for the current engine.
///
/// A default-constructed engine holds the values of a new site.
struct SiteEngine
{
    /// BYTE_FORMAT: how file sizes are given to the site.
    enum ByteFormat
    {
        Bytes = 1,
        Kilobytes = 2,
        Megabytes = 3
    };
    /// SITE_TYPE: which distribution kinds the site takes.
    enum SiteType
    {
        FreewareOnly = 1,
        FreewareAndShareware = 2
    };
    /// SITE_SYSTEM: which platforms the site takes.
    enum SiteSystem
    {
        Only32Bit = 1,
        Only16Bit = 2,
        Both16And32Bit = 3
    };
    /// HTTP_POST_TYPE: the form method.
    enum HttpPostType
    {
        Post = 1,
        Get = 2
    };
    /// The added text file choice held by the three keys ADD_FILE_TO_ZIP,
    /// INCLUDE_IN_ZIP and ADDED_TEXT_BOTH.
    enum class AddedText
    {
        None,
        AddToUpload,
        IncludeInZip,
        Both
    };

    /// The site name as listed; empty while no site is selected.
    QString Name;

    int BYTE_FORMAT = Bytes;
    QString SITES_WEB_URL;
    bool USE_CAT1 = false;
    bool USE_CAT2 = false;
    int SITE_TYPE = FreewareAndShareware;
    int SITE_SYSTEM = Both16And32Bit;
    bool USE_HTTP_POST = false;
    int HTTP_POST_TYPE = Post;
    QString HTTP_NEW_SCRIPT_URL;
    QString HTTP_UPDATE_SCRIPT_URL;
    bool USE_FTP_UPLOAD = false;
    bool USE_ZIP_FILE = false;
    bool USE_8X3_FILENAME = false;
    QString FTP_SERVER;
    QString LOGIN_NAME;
    QString REMOTE_PATH;
    QString LOGIN_PASSWORD;
    bool ADD_FILE_TO_ZIP = true;
    bool INCLUDE_IN_ZIP = false;
    bool ADDED_TEXT_BOTH = false;
    QString FTP_FILENAME;
    bool USE_EMAIL = false;
    bool EMAIL_SEND_COPY = false;
    bool EMAIL_ATTACH_GIF = false;
    bool EMAIL_ATTACH_ICO = false;
    bool EMAIL_ATTACH_SCREEN = false;
    bool EMAIL_ATTACH_OTHER = false;
    bool EMAIL_ATTACH_SCRIPT = false;
    bool EMAIL_ATTACH_APPLICATION = false;
    QString EMAIL_TONAME;
    QString EMAIL_SUBJECT;
    QString EMAIL_TONAME_UPDATE;
    QString EMAIL_SUBJECT_UPDATE;

    /// The category lines of the two category files, in file order.
    QStringList Categories1;
    QStringList Categories2;

    /// The five scripts: each the text of its file, lines divided by CR LF
    /// (no line end after the last line); empty when there is no script.
    QString HTTP_NEW;
    QString HTTP_UPDATE;
    QString FTP_NEW;
    QString EMAIL_NEW;
    QString EMAIL_UPDATE;

    /// The added text choice: the last of ADD_FILE_TO_ZIP, INCLUDE_IN_ZIP,
    /// ADDED_TEXT_BOTH (in that order) that is set, or None.
    AddedText addedText() const;
    /// Makes one choice, clearing the other two keys.
    void setAddedText(AddedText choice);
    /// The added text file can go into the zip only when the site requires
    /// one: without USE_ZIP_FILE the choice becomes "Add to Upload". The Site
    /// Builder applies this after the zip box, "Include in Zip", "Both" or
    /// the method "Get" was clicked.
    void applyZipRule();

    /// Reads every key of a settings file into `engine` and `translations`,
    /// each with its default when absent, applying the fallbacks of the
    /// integer keys and the order rule of the added text keys. The fields
    /// that are no settings key (Name, categories, scripts) stay as they are.
    static void readSettings(const IniFile &ini, SiteEngine &engine, FieldTranslations &translations);
    /// The same for callers that want the engine's keys only.
    static void readSettings(const IniFile &ini, SiteEngine &engine);
    /// Writes every key of the settings file, in file order, into `ini`.
    static void writeSettings(IniFile &ini, const SiteEngine &engine, const FieldTranslations &translations);

    /// The section of the settings file.
    static QString settingsSection() { return QStringLiteral("SETTINGS"); }

    bool operator==(const SiteEngine &) const = default;
};

/// One category line of a category file, divided at the first `">`.
namespace CategoryLine {

/// What the user is shown and chooses from: the part after the first `">`
/// when that pair occurs and at least one character follows it; otherwise the
/// whole line.
QString shownText(const QString &line);
/// What is submitted to the site: the part before the first `">` when that
/// pair occurs and does not start the line; otherwise the whole line.
QString value(const QString &line);

} // namespace CategoryLine
