#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

/// An INI profile file, read whole and edited in memory.
///
/// Section and key names match without regard to letter case; a value is read
/// back to at most 1023 characters and without the blanks around it; a missing
/// file, section or key reads as the given default. Writing a key replaces an
/// existing value in place, adds a new key at the end of its section (creating
/// the section at the end of the file when missing) and leaves every other
/// line as it was. save() replaces the file atomically.
class IniFile
{
public:
    static constexpr int MaxValueLength = 1023;

    /// Reads `path` (matched without regard to letter case) when it exists.
    /// Throws FileError "Cannot open file" when it exists but cannot be read.
    explicit IniFile(const QString &path);

    /// A file held only in memory, read from `bytes` (Windows-1252, any line
    /// ends); save() is not for it, toBytes() gives what save() would write.
    static IniFile fromBytes(const QByteArray &bytes);
    /// The file's text as save() writes it: CR LF line ends, Windows-1252.
    QByteArray toBytes() const;

    const QString &path() const { return m_path; }
    /// True when the file existed when read (or has been saved since).
    bool exists() const { return m_exists; }

    bool hasKey(const QString &section, const QString &key) const;
    QString readString(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    /// Decimal, or hexadecimal after "0x"/"0X"; anything else reads as the default.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    /// An integer; any value but 0 is true.
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);
    /// Removes the key's line; false when there was none.
    bool removeKey(const QString &section, const QString &key);

    /// Writes the file (CR LF line ends, Windows-1252). Throws FileError
    /// "Unable to write to" with the full path.
    void save();

    /// Reads a number the way integer keys are read: decimal, "0x" hex, else the default.
    static int parseInteger(const QString &text, int defaultValue);

    /// One-call helpers for a single key: read, or edit and save at once.
    static QString readValue(const QString &path, const QString &section, const QString &key,
                             const QString &defaultValue = {});
    static void writeValue(const QString &path, const QString &section, const QString &key,
                           const QString &value);

private:
    IniFile() = default;

    void rebuildIndex() const;
    int findKeyLine(const QString &section, const QString &key) const;
    int findSectionLine(const QString &section) const;

    QString m_path;
    bool m_exists = false;
    QStringList m_lines;
    // (folded section, folded key) -> line of the first such key; rebuilt after
    // lines are inserted or removed.
    mutable QHash<QString, int> m_keyIndex;
    mutable QHash<QString, int> m_sectionIndex;
    mutable bool m_indexValid = false;
};
