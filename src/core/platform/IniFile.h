#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <vector>

/// An INI profile file, read whole and edited in memory.
///
/// Section and key names match without regard to letter case; a value is read
/// back to at most 1023 characters and without the blanks around it; a missing
/// file, section or key reads as the given default. Writing a key replaces an
/// existing value in place, adds a new key at the end of its section (creating
/// the section at the end of the file when missing) and leaves every other
/// line as it was. save() replaces the file atomically.
///
/// Reading costs about what decoding the bytes costs: the text is decoded
/// once and its lines are recorded as places in it. A few look-ups walk the
/// lines; many look-ups (or a large file edited key by key) build an index
/// once and keep it up to date, so writing stays linear in the file's size.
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

    bool hasKey(QStringView section, QStringView key) const;
    QString readString(QStringView section, QStringView key, const QString &defaultValue = {}) const;
    /// Decimal, or hexadecimal after "0x"/"0X"; anything else reads as the default.
    int readInteger(QStringView section, QStringView key, int defaultValue) const;
    /// An integer; any value but 0 is true.
    bool readBool(QStringView section, QStringView key, bool defaultValue) const;

    /// Writes the key; false, leaving the file as it was, for a section or key
    /// name that would not read back as the same name (isWritableSection,
    /// isWritableKey).
    bool writeString(QStringView section, QStringView key, const QString &value);
    bool writeInteger(QStringView section, QStringView key, int value);
    bool writeBool(QStringView section, QStringView key, bool value);
    /// Removes the key's line; false when there was none.
    bool removeKey(QStringView section, QStringView key);

    /// Writes the file (CR LF line ends, Windows-1252). Throws FileError
    /// "Unable to write to" with the full path.
    void save();

    /// Reads a number the way integer keys are read: decimal, "0x" hex, else the default.
    static int parseInteger(QStringView text, int defaultValue);

    /// A key name a line can hold: not blank, not starting with "[" (a section
    /// line) or ";" (a comment), without "=", line breaks or NUL, and every
    /// character one that Windows-1252 stores.
    static bool isWritableKey(QStringView key);
    /// A section name a section line can hold: without "]", line breaks or
    /// NUL, and every character one that Windows-1252 stores.
    static bool isWritableSection(QStringView section);

    /// One-call helpers for a single key: read, or edit and save at once (a
    /// name writeString refuses writes nothing and gives false).
    static QString readValue(const QString &path, QStringView section, QStringView key,
                             const QString &defaultValue = {});
    static bool writeValue(const QString &path, QStringView section, QStringView key, const QString &value);

private:
    IniFile() = default;

    enum class Kind : quint8
    {
        Blank,
        Other, // a comment, or any line that is neither a section nor a key
        Section,
        Key
    };

    /// One line: a place in the read or the written text, what kind it is and
    /// where its name lies.
    /// Lines are chained in file order, so an insert or a removal touches
    /// only its neighbours.
    struct Line
    {
        qsizetype start = 0;
        qsizetype size = 0;
        qsizetype nameStart = 0; // from start: the section's or the key's name, trimmed
        qsizetype nameSize = 0;
        qsizetype valueStart = 0; // from start: after the key's '='
        int prev = -1;
        int next = -1;
        int section = -1;      // the section line this line stands under
        int nextSame = -1;     // key: the next key of the same names, in file order (indexed)
        int lastNonBlank = -1; // section: where its next key goes; -1 when not known
        size_t hash = 0;       // section, key: of the folded names (indexed)
        Kind kind = Kind::Blank;
        bool written = false; // in m_written, not in m_text
        bool ascii = true;    // the name holds only ASCII characters
    };

    struct Name;

    QStringView textOf(const Line &line) const
    {
        return QStringView(line.written ? m_written : m_text).mid(line.start, line.size);
    }
    QStringView nameOf(const Line &line) const { return textOf(line).mid(line.nameStart, line.nameSize); }
    QStringView valueOf(const Line &line) const;

    void parse(const QByteArray &bytes);
    void classify(Line &line) const;
    int addLine(Line line, int after);
    int appendText(const QString &text, int section, int after);

    int findKey(QStringView section, QStringView key) const;
    int findSection(QStringView section) const;
    int insertionPoint(int section) const;
    bool sameSection(int section, const Name &name) const;

    bool useIndex() const;
    void buildIndex() const;
    void indexLine(int line) const;
    void unindexKey(int line);
    size_t keyHash(int line) const;

    QString m_path;
    bool m_exists = false;
    // The decoded file, never changed, and the text of the lines written
    // since, only appended to: every line's place stays valid, and the file's
    // text is never copied to make room.
    QString m_text;
    QString m_written;
    // Mutable for the caches in a line: hash, nextSame, lastNonBlank.
    mutable std::vector<Line> m_lines;
    int m_first = -1;
    int m_last = -1;

    // Open addressing over section lines (the first of each name) and key
    // lines (the first of each section and key); -1 free, -2 removed.
    mutable std::vector<int> m_slots;
    mutable qsizetype m_slotsUsed = 0;
    mutable bool m_indexed = false;
    // Lines walked by look-ups without the index; past a few walks of the
    // whole file the index pays for itself.
    mutable qsizetype m_walked = 0;
};
