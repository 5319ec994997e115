#include "TempDataRoot.h"
#include "platform/AnsiText.h"
#include "platform/IniFile.h"

#include <QFile>

#include <gtest/gtest.h>

#include <random>

namespace {

QString q(const char *text)
{
    return QString::fromUtf8(text);
}

// The profile rules written out plainly: every look-up walks every line and
// folds every name. IniFile must give the same answers and the same bytes.
struct PlainIni
{
    QStringList lines;

    static bool isSection(const QString &trimmed)
    {
        return trimmed.startsWith(u'[') && trimmed.contains(u']');
    }
    static QString sectionName(const QString &trimmed)
    {
        return trimmed.mid(1, trimmed.indexOf(u']') - 1).trimmed();
    }
    static QString keyOf(const QString &line)
    {
        const qsizetype eq = line.indexOf(u'=');
        const QString key = eq < 0 ? QString() : line.left(eq).trimmed();
        return key.startsWith(u';') ? QString() : key;
    }
    static bool same(const QString &a, const QString &b) { return a.toCaseFolded() == b.toCaseFolded(); }

    int find(const QString &section, const QString &key, bool sectionOnly = false) const
    {
        bool inSection = false;
        for (int i = 0; i < lines.size(); ++i) {
            const QString trimmed = lines.at(i).trimmed();
            if (isSection(trimmed)) {
                inSection = same(sectionName(trimmed), section.trimmed());
                if (inSection && sectionOnly)
                    return i;
            } else if (inSection && !sectionOnly && !keyOf(lines.at(i)).isEmpty() &&
                       same(keyOf(lines.at(i)), key.trimmed())) {
                return i;
            }
        }
        return -1;
    }
    QString read(const QString &section, const QString &key) const
    {
        const int at = find(section, key);
        if (at < 0)
            return QStringLiteral("<none>");
        return lines.at(at).mid(lines.at(at).indexOf(u'=') + 1).trimmed().left(IniFile::MaxValueLength);
    }
    void write(const QString &section, const QString &key, QString value)
    {
        value.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(u'\r', u' ').replace(u'\n', u' ');
        if (const int at = find(section, key); at >= 0) {
            lines[at] = keyOf(lines.at(at)) + u'=' + value;
            return;
        }
        const int head = find(section, {}, true);
        if (head < 0) {
            lines << u'[' + section + u']' << key + u'=' + value;
            return;
        }
        int insertAt = head + 1;
        for (int i = head + 1; i < lines.size() && !isSection(lines.at(i).trimmed()); ++i) {
            if (!lines.at(i).trimmed().isEmpty())
                insertAt = i + 1;
        }
        lines.insert(insertAt, key + u'=' + value);
    }
    bool remove(const QString &section, const QString &key)
    {
        const int at = find(section, key);
        if (at >= 0)
            lines.removeAt(at);
        return at >= 0;
    }
    QByteArray bytes() const
    {
        QString text;
        for (const QString &line : lines)
            text += line + QLatin1String("\r\n");
        return AnsiText::encode(text);
    }
};

QString readOrNone(const IniFile &ini, const QString &section, const QString &key)
{
    return ini.hasKey(section, key) ? ini.readString(section, key) : QStringLiteral("<none>");
}

// Random files and edits from pieces chosen for the rules' corners: a section
// standing twice, keys that differ only in letter case (ASCII and not), keys
// before any section, comments, blank lines between keys and at a section's
// end, lines that only look like sections. Each file takes enough look-ups
// that the later ones run on the index, so both ways of finding a key meet
// the same expectations.
TEST(IniFile, EditsGiveWhatThePlainRulesGive)
{
    const QStringList pieces = {
        q("[S]"),    q("[s]"),        q("  [ T ] tail"), q("[É]"),      q("k=1"),  q("K = 2 "), q(" k=3"),
        q("key=v"),  q("KEY=w "),     q(";k=comment"),   q("k"),        q(""),     q("   "),    q("É=e"),
        q("é=f"),    q("Š=g"),        q("š=h"),          q("ß=i"),      q("SS=j"), q("[a=b"),   q("x=[y]"),
        q("=nokey"), q("\t k\t=\t4"), q("[unclosed"),    q("new1=old"),
    };
    const QStringList sections = {q("S"), q("s"), q(" T "), q("t"), q("é"), q("U"), q("ſ")};
    const QStringList keys = {q("k"), q("K"), q(" k "), q("key"),  q("é"),    q("Š"),     q("ss"),
                              q("ß"), q("x"), q("[a"),  q("new1"), q("NEW2"), q("\u212A")};
    const QStringList values = {q("v"), q("  padded  "), q("two\r\nlines\rand\nmore"), q(""),
                                QString(1100, u'z') + q("end")};

    std::mt19937 random(20240601);
    const auto pick = [&random](const QStringList &list) {
        return list.at(std::uniform_int_distribution<qsizetype>(0, list.size() - 1)(random));
    };
    for (int file = 0; file < 150; ++file) {
        QString text;
        const int lineCount = std::uniform_int_distribution<int>(0, 40)(random);
        for (int i = 0; i < lineCount; ++i)
            text += pick(pieces) + pick({q("\r\n"), q("\n"), q("\r")});
        const QByteArray bytes = AnsiText::encode(text);
        SCOPED_TRACE(bytes.toStdString());
        IniFile ini = IniFile::fromBytes(bytes);
        PlainIni plain{AnsiText::splitLines(AnsiText::decode(bytes))};
        ASSERT_EQ(ini.toBytes(), plain.bytes());

        for (int step = 0; step < 250; ++step) {
            const QString section = pick(sections);
            const QString key = pick(keys);
            const int what = std::uniform_int_distribution<int>(0, 9)(random);
            SCOPED_TRACE(
                QStringLiteral("step %1: %2 [%3] %4").arg(step).arg(what).arg(section, key).toStdString());
            if (what < 5) {
                ASSERT_EQ(readOrNone(ini, section, key), plain.read(section, key));
                continue;
            }
            if (what < 8) {
                const QString value = pick(values);
                const bool writable = IniFile::isWritableSection(section) && IniFile::isWritableKey(key);
                ASSERT_EQ(ini.writeString(section, key, value), writable);
                if (writable)
                    plain.write(section, key, value);
            } else {
                ASSERT_EQ(ini.removeKey(section, key), plain.remove(section, key));
            }
            ASSERT_EQ(ini.toBytes(), plain.bytes());
        }
    }
}

// The same rules on one readable file, once with a few look-ups and once
// after enough look-ups to build the index.
TEST(IniFile, FirstKeyWinsAndNewKeysGoToTheFirstSection)
{
    const QByteArray bytes = "early=0\r\n"
                             "[Main]\r\n"
                             "Port=1\r\n"
                             "; Port=comment\r\n"
                             "\r\n"
                             "[Other]\r\n"
                             "Port=9\r\n"
                             "[MAIN]\r\n"
                             "port=2\r\n"
                             "Host=h\r\n";
    for (const bool indexed : {false, true}) {
        SCOPED_TRACE(indexed ? "with the index" : "walking the lines");
        IniFile ini = IniFile::fromBytes(bytes);
        if (indexed) {
            for (int i = 0; i < 100; ++i)
                EXPECT_FALSE(ini.hasKey(u"Main", u"missing"));
        }
        EXPECT_FALSE(ini.hasKey(u"Main", u"early"));
        EXPECT_FALSE(ini.hasKey(u"Main", u"; Port"));
        EXPECT_EQ(ini.readString(u"main", u"PORT"), q("1"));
        // The second "[MAIN]" adds its keys to the section's.
        EXPECT_EQ(ini.readString(u"Main", u"host"), q("h"));

        EXPECT_TRUE(ini.writeString(u"MAIN", u"New", q("n")));
        EXPECT_TRUE(ini.writeString(u"main", u"PORT", q("80")));
        EXPECT_TRUE(ini.writeString(u"Added", u"A", q("a")));
        EXPECT_TRUE(ini.writeString(u"Added", u"B", q("b")));
        EXPECT_EQ(ini.toBytes(), QByteArray("early=0\r\n"
                                            "[Main]\r\n"
                                            "Port=80\r\n"
                                            "; Port=comment\r\n"
                                            "New=n\r\n"
                                            "\r\n"
                                            "[Other]\r\n"
                                            "Port=9\r\n"
                                            "[MAIN]\r\n"
                                            "port=2\r\n"
                                            "Host=h\r\n"
                                            "[Added]\r\n"
                                            "A=a\r\n"
                                            "B=b\r\n"));

        // Removing the first key uncovers the next of the same name.
        EXPECT_TRUE(ini.removeKey(u"Main", u"port"));
        EXPECT_EQ(ini.readString(u"Main", u"port"), q("2"));
        EXPECT_TRUE(ini.removeKey(u"Main", u"port"));
        EXPECT_FALSE(ini.removeKey(u"Main", u"port"));
        // With its last key gone, a new key goes after the section's comment.
        EXPECT_TRUE(ini.removeKey(u"Main", u"New"));
        EXPECT_TRUE(ini.writeString(u"Main", u"Later", q("l")));
        EXPECT_EQ(ini.toBytes(), QByteArray("early=0\r\n"
                                            "[Main]\r\n"
                                            "; Port=comment\r\n"
                                            "Later=l\r\n"
                                            "\r\n"
                                            "[Other]\r\n"
                                            "Port=9\r\n"
                                            "[MAIN]\r\n"
                                            "Host=h\r\n"
                                            "[Added]\r\n"
                                            "A=a\r\n"
                                            "B=b\r\n"));
    }
}

// Letters outside ASCII match by their folded forms, also where one folds to
// an ASCII letter (the Kelvin sign to "k", the long s to "s").
TEST(IniFile, NamesOutsideAsciiMatchByFolding)
{
    const IniFile ini =
        IniFile::fromBytes(AnsiText::encode(q("[Settings]\r\nk=kelvin\r\nÉté=summer\r\nŠ=caron\r\n")));
    EXPECT_EQ(ini.readString(q("ſettings"), q("\u212A")), q("kelvin"));
    EXPECT_EQ(ini.readString(q("SETTINGS"), q("éTÉ")), q("summer"));
    EXPECT_EQ(ini.readString(q("settings"), q("š")), q("caron"));
    EXPECT_FALSE(ini.hasKey(q("settings"), q("e")));
}

// A name that would not read back as itself is refused and nothing changes:
// "[" would turn the line into a section, ";" into a comment, "=" would move
// the value, a line break would split the line, and a character Windows-1252
// has not would come back as "?".
TEST(IniFile, WriterRefusesNamesThatCannotRoundTrip)
{
    struct Case
    {
        const char *why;
        QString section;
        QString key;
    };
    const QString s = q("S");
    const Case cases[] = {
        {"empty key", s, q("")},
        {"blank key", s, q("  ")},
        {"key of a section line", s, q("[")},
        {"key of a whole section line", s, q("[x]")},
        {"key starting with [ after blanks", s, q(" [x")},
        {"key of a comment", s, q(";k")},
        {"key holding =", s, q("a=b")},
        {"key holding LF", s, q("a\nb")},
        {"key holding CR", s, q("a\rb")},
        {"key holding NUL", s, QStringView(u"a\0b", 3).toString()},
        {"key not in Windows-1252", s, q("\u03A9")},
        {"section holding ]", q("a]b"), q("k")},
        {"section holding a line break", q("a\r\nb"), q("k")},
        {"section holding NUL", QStringView(u"a\0b", 3).toString(), q("k")},
        {"section not in Windows-1252", q("\u03A9"), q("k")},
    };
    TempDataRoot root;
    const QByteArray original = "[S]\r\nk=1\r\n";
    root.writeBytes(QStringLiteral("p.ini"), original);
    const QString path = root.file(QStringLiteral("p.ini"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        IniFile ini = IniFile::fromBytes(original);
        EXPECT_FALSE(ini.writeString(c.section, c.key, q("v")));
        EXPECT_FALSE(ini.writeInteger(c.section, c.key, 1));
        EXPECT_FALSE(ini.writeBool(c.section, c.key, true));
        EXPECT_EQ(ini.toBytes(), original);
        EXPECT_FALSE(IniFile::writeValue(path, c.section, c.key, q("v")));
        EXPECT_EQ(root.readBytes(QStringLiteral("p.ini")), original);
    }

    // Names at the edge of the rules are kept.
    IniFile ini = IniFile::fromBytes(original);
    EXPECT_TRUE(ini.writeString(s, q("K[1]"), q("a")));
    EXPECT_TRUE(ini.writeString(s, q("a;b"), q("b")));
    EXPECT_TRUE(ini.writeString(q("x[y"), q("Été"), q("c")));
    EXPECT_TRUE(ini.writeString(q(""), q("k"), q("d")));
    const IniFile back = IniFile::fromBytes(ini.toBytes());
    EXPECT_EQ(back.readString(s, q("k[1]")), q("a"));
    EXPECT_EQ(back.readString(s, q("A;B")), q("b"));
    EXPECT_EQ(back.readString(q("X[Y"), q("ÉTÉ")), q("c"));
    EXPECT_EQ(back.readString(q(""), q("k")), q("d"));
}

} // namespace
