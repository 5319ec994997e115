/*
 * Holds a settings file in memory as a doubly linked list of lines kept in a vector: lines point
 * into the decoded file text, or into m_written for lines the program wrote. Parsing classifies
 * each line as blank, section, key or other. Look-ups first walk the list. Once walks have cost
 * enough, a hash index with linear probing is built lazily and kept current by later writes and
 * removals. Writes never touch the original text: a changed or new line gets fresh text appended
 * to m_written, and a removed line is unlinked and marked blank. toBytes walks the list and
 * encodes each line with a CR LF end.
 */
#include "IniFile.h"

#include "AnsiText.h"
#include "DataFiles.h"

#include <QHashFunctions>

#include <algorithm>

namespace {

// Index slot markers: Free ends a probe, while Removed is passed over by look-ups but may be taken
// again by indexLine.
constexpr int Free = -1;
constexpr int Removed = -2;

// An empty text counts as ASCII.
bool isAscii(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// Only A to Z change: 'Q' gives 'q', while 'é' and '[' pass unchanged.
char16_t foldAscii(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

// Names are equal when their case-folded forms are. An ASCII letter folds to
// an ASCII letter, so two ASCII names compare letter by letter; a name with
// any other letter takes the full folding, as some of those fold to ASCII
// letters (the Kelvin sign to "k").
bool sameName(QStringView a, bool aAscii, QStringView b, bool bAscii)
{
    if (aAscii && bAscii) {
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i) {
            const char16_t x = a[i].unicode();
            const char16_t y = b[i].unicode();
            if (x != y && foldAscii(x) != foldAscii(y))
                return false;
        }
        return true;
    }
    // Full folding can change a name's length, so both whole names are folded before comparing.
    return a.toString().toCaseFolded() == b.toString().toCaseFolded();
}

// FNV-1a over the characters with ASCII letters folded, seeded per process,
// then mixed so that the low bits the index uses depend on every character.
size_t hashFolded(QStringView text)
{
    // The offset basis is mixed with the process seed, so slot positions differ between runs;
    // hashes live only in memory.
    quint64 h = 0xcbf29ce484222325ULL ^ quint64(QHashSeed::globalSeed());
    for (const QChar c : text) {
        h ^= foldAscii(c.unicode());
        h *= 0x100000001b3ULL;
    }
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return size_t(h);
}

// The hash of the folded name, equal for names that sameName finds equal.
size_t foldedHash(QStringView name, bool ascii)
{
    // A non-ASCII name is folded in full first, so the Kelvin sign and "k" hash alike, just as
    // sameName finds them equal.
    return ascii ? hashFolded(name) : hashFolded(name.toString().toCaseFolded());
}

size_t combinedHash(size_t section, size_t key)
{
    // The shifts of the section hash make the order matter, so a key's hash depends on both its
    // own name and its section's name.
    return section ^ (key + 0x9e3779b97f4a7c15ULL + (section << 6) + (section >> 2));
}

// Reserves the summed size so the parts are copied with one allocation.
QString joined(std::initializer_list<QStringView> parts)
{
    qsizetype size = 0;
    for (const QStringView part : parts)
        size += part.size();
    QString text;
    text.reserve(size);
    for (const QStringView part : parts)
        text += part;
    return text;
}

// Names holding these are refused, since parse would read a CR or LF back as a line end.
bool holdsLineBreakOrNul(QStringView text)
{
    for (const QChar c : text) {
        if (c == u'\r' || c == u'\n' || c == u'\0')
            return true;
    }
    return false;
}

} // namespace

/// A section or key name asked for: trimmed, as the file's names are.
struct IniFile::Name
{
    // `text` views the caller's string, so a Name must not outlive the argument it was built from.
    explicit Name(QStringView name) : text(name.trimmed()), ascii(isAscii(text)) {}
    bool matches(QStringView other, bool otherAscii) const
    {
        return sameName(text, ascii, other, otherAscii);
    }
    size_t hash() const { return foldedHash(text, ascii); }

    QStringView text;
    bool ascii;
};

// When the file cannot be read the object stays empty and not existing; writes still work, and
// save() creates the file.
IniFile::IniFile(const QString &path) : m_path(path)
{
    if (const auto bytes = DataFiles::read(path)) {
        m_exists = true;
        parse(*bytes);
    }
}

// Counts as existing even when `bytes` is empty.
IniFile IniFile::fromBytes(const QByteArray &bytes)
{
    IniFile ini;
    ini.m_exists = true;
    ini.parse(bytes);
    return ini;
}

// Unlinked lines are skipped, and every line, the last included, ends in CR LF; the first pass
// only sizes the reservation.
QByteArray IniFile::toBytes() const
{
    qsizetype size = 0;
    for (int i = m_first; i >= 0; i = m_lines[size_t(i)].next)
        size += m_lines[size_t(i)].size + 2;
    QByteArray bytes;
    bytes.reserve(size);
    for (int i = m_first; i >= 0; i = m_lines[size_t(i)].next) {
        AnsiText::appendEncoded(bytes, textOf(m_lines[size_t(i)]));
        bytes += "\r\n";
    }
    return bytes;
}

// --- Lines

void IniFile::parse(const QByteArray &bytes)
{
    m_text = AnsiText::decode(bytes);
    const QChar *text = m_text.constData();
    const qsizetype n = m_text.size();
    // Settings files run at about thirty characters a line.
    m_lines.reserve(size_t(n / 24 + 1));
    // Lines before the first section line belong to no section (-1).
    int section = -1;
    qsizetype pos = 0;
    // For "a\r\nb", the first line ends at 1, pos jumps to 3, and "b" is read as the second line.
    while (pos < n) {
        qsizetype end = pos;
        while (end < n && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        Line read;
        read.start = pos;
        read.size = end - pos;
        read.section = section;
        // addLine classifies the line; a section line becomes the section of the lines that follow
        // it.
        const int line = addLine(read, m_last);
        if (m_lines[line].kind == Kind::Section)
            section = line;
        // CR LF, CR or LF; a line end after the last line starts no other.
        pos = end + (end + 1 < n && text[end] == u'\r' && text[end + 1] == u'\n' ? 2 : 1);
    }
}

// Examples: "  [Main] x" is section "Main" (text after ']' is ignored); "k = v" inside a section
// is key "k"; "; a=b" stays Other; "[x=1" has no ']', so it becomes key "[x".
void IniFile::classify(Line &line) const
{
    const QStringView text = textOf(line);
    const auto find = [&text](char16_t wanted, qsizetype from) -> qsizetype {
        for (qsizetype i = from; i < text.size(); ++i) {
            if (text[i] == wanted)
                return i;
        }
        return -1;
    };
    const auto setName = [&line, &text](qsizetype from, qsizetype to) {
        while (from < to && text[from].isSpace())
            ++from;
        while (to > from && text[to - 1].isSpace())
            --to;
        line.nameStart = from;
        line.nameSize = to - from;
        line.ascii = isAscii(text.mid(from, to - from));
    };

    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].isSpace())
        ++begin;
    while (end > begin && text[end - 1].isSpace())
        --end;
    // A line holding only blanks is Blank.
    line.kind = Kind::Blank;
    if (begin == end)
        return;
    line.kind = Kind::Other;
    if (text[begin] == u'[') {
        if (const qsizetype close = find(u']', begin + 1); close >= 0) {
            line.kind = Kind::Section;
            setName(begin + 1, close);
            return;
        }
    }
    // Lines before the first section hold no keys.
    if (line.section < 0)
        return;
    const qsizetype eq = find(u'=', 0);
    if (eq < 0)
        return;
    setName(0, eq);
    // A line like "=x", or a name starting with ';', stays Other.
    if (line.nameSize == 0 || text[line.nameStart] == u';')
        return;
    line.kind = Kind::Key;
    line.valueStart = eq + 1;
}

// Appends to the vector and links the line after `after` (-1: at the front). Vector indices never
// move, so removed lines keep their slots.
int IniFile::addLine(Line line, int after)
{
    classify(line);
    const int index = int(m_lines.size());
    line.prev = after;
    line.next = after >= 0 ? m_lines[after].next : m_first;
    m_lines.push_back(line);
    if (line.prev >= 0)
        m_lines[line.prev].next = index;
    else
        m_first = index;
    if (line.next >= 0)
        m_lines[line.next].prev = index;
    else
        m_last = index;
    return index;
}

// The line's start indexes m_written, and its written flag marks that buffer as its text.
int IniFile::appendText(const QString &text, int section, int after)
{
    Line line;
    line.start = m_written.size();
    line.size = text.size();
    line.section = section;
    line.written = true;
    m_written += text;
    return addLine(line, after);
}

QStringView IniFile::valueOf(const Line &line) const
{
    // The value is everything after the first '=', trimmed: "a=b=c" gives "b=c". Longer values are
    // cut to MaxValueLength characters.
    const QStringView value = textOf(line).mid(line.valueStart).trimmed();
    return value.size() > MaxValueLength ? value.first(MaxValueLength) : value;
}

// --- Look-ups

bool IniFile::sameSection(int section, const Name &name) const
{
    // `section` must be the index of a Section line.
    const Line &line = m_lines[size_t(section)];
    return name.matches(nameOf(line), line.ascii);
}

// In the index, a key's slot holds the first line of that section name and key name, so later
// duplicates are reached only after removeKey. Walks add the lines they visit to m_walked, which
// eventually switches the index on.
int IniFile::findKey(QStringView section, QStringView key) const
{
    const Name s(section);
    const Name k(key);
    if (useIndex()) {
        const size_t hash = combinedHash(s.hash(), k.hash());
        const size_t mask = m_slots.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const int at = m_slots[i];
            if (at == Free)
                return -1;
            if (at < 0)
                continue;
            const Line &line = m_lines[size_t(at)];
            if (line.kind == Kind::Key && line.hash == hash && k.matches(nameOf(line), line.ascii) &&
                sameSection(line.section, s))
                return at;
        }
    }
    // The first such key wins, also when its section stands twice.
    qsizetype walked = 0;
    bool inSection = false;
    int found = -1;
    for (int i = m_first; i >= 0; i = m_lines[size_t(i)].next) {
        ++walked;
        const Line &line = m_lines[size_t(i)];
        if (line.kind == Kind::Section) {
            inSection = s.matches(nameOf(line), line.ascii);
        } else if (inSection && line.kind == Kind::Key && k.matches(nameOf(line), line.ascii)) {
            found = i;
            break;
        }
    }
    m_walked += walked;
    return found;
}

// Returns the first section line of that name, by index or by walk.
int IniFile::findSection(QStringView section) const
{
    const Name s(section);
    if (useIndex()) {
        const size_t hash = s.hash();
        const size_t mask = m_slots.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const int at = m_slots[i];
            if (at == Free)
                return -1;
            if (at >= 0 && m_lines[size_t(at)].kind == Kind::Section && m_lines[size_t(at)].hash == hash &&
                sameSection(at, s))
                return at;
        }
    }
    qsizetype walked = 0;
    int found = -1;
    for (int i = m_first; i >= 0; i = m_lines[size_t(i)].next) {
        ++walked;
        if (m_lines[size_t(i)].kind == Kind::Section && sameSection(i, s)) {
            found = i;
            break;
        }
    }
    m_walked += walked;
    return found;
}

// After the last non-blank line of the section, up to the next section line.
int IniFile::insertionPoint(int section) const
{
    Line &head = m_lines[size_t(section)];
    if (head.lastNonBlank < 0) {
        int last = section;
        for (int i = head.next; i >= 0 && m_lines[size_t(i)].kind != Kind::Section;
             i = m_lines[size_t(i)].next) {
            if (m_lines[size_t(i)].kind != Kind::Blank)
                last = i;
        }
        head.lastNonBlank = last;
    }
    return head.lastNonBlank;
}

// --- The index

bool IniFile::useIndex() const
{
    // The index is built once walks have visited more than twice the line count plus 64 lines: a
    // 100-line file gets it after 265 visited lines. It then stays on.
    if (!m_indexed && m_walked > 2 * qsizetype(m_lines.size()) + 64)
        buildIndex();
    return m_indexed;
}

// Reads the section line's hash, so that hash must be set before the key's.
size_t IniFile::keyHash(int line) const
{
    const Line &key = m_lines[size_t(line)];
    return combinedHash(m_lines[size_t(key.section)].hash, foldedHash(nameOf(key), key.ascii));
}

// Section hashes are all set first because keyHash needs them. The capacity is a power of two (for
// the mask), at least 16 and at least four times the named lines: 50 named lines give 256.
void IniFile::buildIndex() const
{
    qsizetype named = 0;
    for (Line &line : m_lines) {
        if (line.kind == Kind::Section)
            line.hash = foldedHash(nameOf(line), line.ascii);
        if (line.kind == Kind::Section || line.kind == Kind::Key)
            ++named;
    }
    size_t capacity = 16;
    while (capacity < size_t(4 * named))
        capacity *= 2;
    m_slots.assign(capacity, Free);
    m_slotsUsed = 0;
    m_indexed = true;
    // From the last line back, so each name ends up at its first line and
    // the keys of the same names chain in file order.
    const size_t mask = capacity - 1;
    for (int i = m_last; i >= 0; i = m_lines[size_t(i)].prev) {
        Line &line = m_lines[size_t(i)];
        if (line.kind == Kind::Key)
            line.hash = keyHash(i);
        else if (line.kind != Kind::Section)
            continue;
        line.nextSame = -1;
        size_t slot = line.hash & mask;
        // The probe stops at a slot holding the same kind, hash and name (for a key, also the same
        // section name).
        for (; m_slots[slot] != Free; slot = (slot + 1) & mask) {
            const Line &other = m_lines[size_t(m_slots[slot])];
            if (other.kind != line.kind || other.hash != line.hash ||
                !sameName(nameOf(other), other.ascii, nameOf(line), line.ascii))
                continue;
            if (line.kind == Kind::Key &&
                !sameName(nameOf(m_lines[size_t(other.section)]), m_lines[size_t(other.section)].ascii,
                          nameOf(m_lines[size_t(line.section)]), m_lines[size_t(line.section)].ascii))
                continue;
            break;
        }
        // An earlier duplicate key takes the slot and chains the later one through nextSame. A
        // later duplicate section simply drops out of the index.
        if (m_slots[slot] == Free)
            ++m_slotsUsed;
        else if (line.kind == Kind::Key)
            line.nextSame = m_slots[slot];
        m_slots[slot] = i;
    }
}

// Adds a line whose names the index does not hold yet.
void IniFile::indexLine(int line) const
{
    // m_slotsUsed counts Removed slots too, so the table doubles before it would be over half
    // full. Only live lines are reinserted, which clears the Removed markers; chained keys follow
    // their head line.
    if (2 * (m_slotsUsed + 1) > qsizetype(m_slots.size())) {
        std::vector<int> live;
        for (const int at : m_slots) {
            if (at >= 0)
                live.push_back(at);
        }
        m_slots.assign(m_slots.size() * 2, Free);
        m_slotsUsed = 0;
        const size_t mask = m_slots.size() - 1;
        for (const int at : live) {
            size_t slot = m_lines[size_t(at)].hash & mask;
            while (m_slots[slot] != Free)
                slot = (slot + 1) & mask;
            m_slots[slot] = at;
            ++m_slotsUsed;
        }
    }
    Line &added = m_lines[size_t(line)];
    added.hash = added.kind == Kind::Key ? keyHash(line) : foldedHash(nameOf(added), added.ascii);
    added.nextSame = -1;
    const size_t mask = m_slots.size() - 1;
    size_t slot = added.hash & mask;
    // Takes the first Free or Removed slot, and only a Free one raises the used count.
    while (m_slots[slot] >= 0)
        slot = (slot + 1) & mask;
    if (m_slots[slot] == Free)
        ++m_slotsUsed;
    m_slots[slot] = line;
}

// The next key of the same names, if any, takes the removed key's place.
void IniFile::unindexKey(int line)
{
    // removeKey passes only lines findKey returned, which head their slots, so this probe finds
    // the line.
    const Line &removed = m_lines[size_t(line)];
    const size_t mask = m_slots.size() - 1;
    size_t slot = removed.hash & mask;
    while (m_slots[slot] != line)
        slot = (slot + 1) & mask;
    m_slots[slot] = removed.nextSame >= 0 ? removed.nextSame : Removed;
}

// --- Reading

bool IniFile::hasKey(QStringView section, QStringView key) const
{
    return findKey(section, key) >= 0;
}

// A missing key gives defaultValue; a key with an empty value gives an empty string.
QString IniFile::readString(QStringView section, QStringView key, const QString &defaultValue) const
{
    const int line = findKey(section, key);
    return line < 0 ? defaultValue : valueOf(m_lines[size_t(line)]).toString();
}

// Examples: "42" gives 42, "-7" gives -7, "+5" gives 5 through toInt, and "0x1F" gives 31. "12abc"
// and "-0x10" give defaultValue.
int IniFile::parseInteger(QStringView text, int defaultValue)
{
    const QStringView t = text.trimmed();
    // Most values are a few decimal digits: those need no general parser.
    const bool negative = !t.isEmpty() && t.front() == u'-';
    const QStringView digits = t.mid(negative ? 1 : 0);
    // Nine digits at most (999999999), so the fast path cannot overflow an int.
    if (!digits.isEmpty() && digits.size() <= 9 &&
        std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
        int value = 0;
        for (const QChar c : digits)
            value = value * 10 + (c.unicode() - u'0');
        return negative ? -value : value;
    }
    bool ok = false;
    int value = 0;
    if (t.size() >= 2 && t[0] == u'0' && (t[1] == u'x' || t[1] == u'X'))
        value = static_cast<int>(t.mid(2).toUInt(&ok, 16));
    else
        value = t.toInt(&ok, 10);
    return ok ? value : defaultValue;
}

int IniFile::readInteger(QStringView section, QStringView key, int defaultValue) const
{
    const int line = findKey(section, key);
    return line < 0 ? defaultValue : parseInteger(valueOf(m_lines[size_t(line)]), defaultValue);
}

bool IniFile::readBool(QStringView section, QStringView key, bool defaultValue) const
{
    // Any non-zero integer is true; text that does not parse, such as "yes", gives the default.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

// --- Writing

bool IniFile::isWritableKey(QStringView key)
{
    const QStringView name = key.trimmed();
    if (name.isEmpty() || name.front() == u'[' || name.front() == u';')
        return false;
    return !key.contains(u'=') && !holdsLineBreakOrNul(key) && AnsiText::isEncodable(key);
}

bool IniFile::isWritableSection(QStringView section)
{
    // A ']' would end the name early on reading: "a]b" would read back as section "a".
    return !section.contains(u']') && !holdsLineBreakOrNul(section) && AnsiText::isEncodable(section);
}

// Refused names return false and change nothing.
bool IniFile::writeString(QStringView section, QStringView key, const QString &value)
{
    if (!isWritableSection(section) || !isWritableKey(key))
        return false;
    // Values are one line: a line break would start a line of its own.
    QString v = value;
    v.replace(QLatin1String("\r\n"), QLatin1String(" "));
    v.replace(u'\r', u' ');
    v.replace(u'\n', u' ');

    const int existing = findKey(section, key);
    if (existing >= 0) {
        // Keep the key as the file spells it.
        Line &line = m_lines[size_t(existing)];
        const QString text = joined({nameOf(line), u"=", v});
        line.start = m_written.size();
        line.size = text.size();
        line.written = true;
        line.nameStart = 0;
        line.valueStart = line.nameSize + 1;
        m_written += text;
        return true;
    }

    const QString keyLine = joined({key, u"=", v});
    int head = findSection(section);
    int added = -1;
    if (head < 0) {
        // A new section goes after the last line with its key right below it. The section is
        // indexed before the key, since keyHash reads the section's hash.
        head = appendText(joined({u"[", section, u"]"}), -1, m_last);
        if (m_indexed)
            indexLine(head);
        added = appendText(keyLine, head, head);
    } else {
        added = appendText(keyLine, head, insertionPoint(head));
    }
    Q_ASSERT(m_lines[size_t(head)].kind == Kind::Section && m_lines[size_t(added)].kind == Kind::Key);
    // The new key is now the section's last non-blank line, so the next new key follows it.
    m_lines[size_t(head)].lastNonBlank = added;
    if (m_indexed)
        indexLine(added);
    return true;
}

bool IniFile::writeInteger(QStringView section, QStringView key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(QStringView section, QStringView key, bool value)
{
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

// Only the first matching key goes; a duplicate behind it then becomes the one findKey returns.
bool IniFile::removeKey(QStringView section, QStringView key)
{
    const int at = findKey(section, key);
    if (at < 0)
        return false;
    if (m_indexed)
        unindexKey(at);
    Line &line = m_lines[size_t(at)];
    if (line.prev >= 0)
        m_lines[size_t(line.prev)].next = line.next;
    else
        m_first = line.next;
    if (line.next >= 0)
        m_lines[size_t(line.next)].prev = line.prev;
    else
        m_last = line.prev;
    // Resetting lastNonBlank makes insertionPoint count again.
    Line &head = m_lines[size_t(line.section)];
    if (head.lastNonBlank == at)
        head.lastNonBlank = -1;
    // The line stays in the vector but is unlinked and Blank, so buildIndex neither counts nor
    // indexes it.
    line.kind = Kind::Blank;
    return true;
}

void IniFile::save()
{
    DataFiles::writeProfile(m_path, toBytes());
    m_exists = true;
}

QString IniFile::readValue(const QString &path, QStringView section, QStringView key,
                           const QString &defaultValue)
{
    // Reads and parses the whole file for one value.
    return IniFile(path).readString(section, key, defaultValue);
}

bool IniFile::writeValue(const QString &path, QStringView section, QStringView key, const QString &value)
{
    // Saves only when the write was accepted, so refused names leave the file untouched.
    IniFile ini(path);
    if (!ini.writeString(section, key, value))
        return false;
    ini.save();
    return true;
}
