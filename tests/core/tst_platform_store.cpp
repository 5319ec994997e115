/*
 * Tests for the platform storage layer: decoding and encoding bytes in the ANSI code page,
 * splitting lines, list and text files written with CR LF ends, file lookup without regard to
 * letter case, failures raised as FileError, and reading and writing INI files. Each file test
 * gets its own TempDataRoot. It writes raw bytes with writeBytes and checks the exact bytes with
 * readBytes, so encoding and line ends are checked byte for byte and not through the code under
 * test.
 */
#include "TempDataRoot.h"
#include "platform/AnsiText.h"
#include "platform/DataFiles.h"
#include "platform/FileError.h"
#include "platform/IniFile.h"
#include "platform/TextFiles.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Returns the 256 byte values 0 to 255 in ascending order, so index i holds byte i. The tests use
// it to show that every byte survives a decode followed by an encode.
QByteArray allBytes()
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(static_cast<char>(i));
    return bytes;
}

} // namespace

// decode maps each byte to exactly one character and encode reverses it. A character the code page
// cannot hold encodes as a single question mark, as the last check shows.
TEST(AnsiText, EveryByteRoundTrips)
{
    const QByteArray bytes = allBytes();
    const QString text = AnsiText::decode(bytes);
    EXPECT_EQ(text.size(), 256);
    EXPECT_EQ(AnsiText::encode(text), bytes);
    EXPECT_EQ(text.at(0x80), QChar(0x20AC)); // euro sign
    // Byte 0xB1 decodes to the character with the same code but byte 0x80 does not, so decode is
    // not a plain widening of each byte.
    EXPECT_EQ(text.at(0xB1), QChar(0x00B1));
    EXPECT_EQ(AnsiText::encode(QStringLiteral("\u4e2d")), QByteArray("?"));
}

// CR LF, a lone CR and a lone LF each end a line. A final line end adds no empty entry, but an
// empty line between two ends stays as an empty string, and an empty text gives an empty list.
TEST(AnsiText, SplitLinesAcceptsEveryLineEnd)
{
    EXPECT_EQ(AnsiText::splitLines(QStringLiteral("a\r\nb\rc\nd")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}));
    EXPECT_EQ(AnsiText::splitLines(QStringLiteral("a\r\n\r\nb\r\n")),
              (QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")}));
    EXPECT_TRUE(AnsiText::splitLines(QString()).isEmpty());
}

TEST(TextFiles, ListFileRoundTripsAllBytesWithCrLf)
{
    TempDataRoot root;
    const QString path = root.file(QStringLiteral("list.dat"));
    QStringList entries;
    for (const QString &line : AnsiText::splitLines(AnsiText::decode(allBytes())))
        entries.append(line);
    // writeList ends every entry with CR LF, the last one and empty ones included, and readList
    // gives the same entries back.
    TextFiles::writeList(path, {QStringLiteral("Alpha"), QString(), QStringLiteral("Gamma")});
    EXPECT_EQ(root.readBytes(QStringLiteral("list.dat")), QByteArray("Alpha\r\n\r\nGamma\r\n"));
    EXPECT_EQ(TextFiles::readList(path), (QStringList{QStringLiteral("Alpha"), QString(), QStringLiteral("Gamma")}));

    // Bytes other than the line ends come back unchanged.
    QByteArray raw = allBytes();
    // CR and LF are removed first because they would split the raw bytes into several entries and
    // the size check below would fail.
    raw.replace('\r', "");
    raw.replace('\n', "");
    root.writeBytes(QStringLiteral("raw.dat"), raw + "\r\n");
    const QStringList read = TextFiles::readList(root.file(QStringLiteral("raw.dat")));
    // ASSERT rather than EXPECT, because writing back a list of another length could never
    // reproduce the bytes.
    ASSERT_EQ(read.size(), 1);
    TextFiles::writeList(root.file(QStringLiteral("raw2.dat")), read);
    // The rewritten file equals the input byte for byte, so every remaining byte was read and
    // written again without loss.
    EXPECT_EQ(root.readBytes(QStringLiteral("raw2.dat")), raw + "\r\n");
}

TEST(TextFiles, TextSideFileHasNoTrailingLineEnd)
{
    TempDataRoot root;
    const QString path = root.file(QStringLiteral("a.lds"));
    // writeText turns a lone LF into CR LF, keeps an existing CR LF and adds no line end after the
    // last line.
    TextFiles::writeText(path, QStringLiteral("one\ntwo\r\nthree"));
    EXPECT_EQ(root.readBytes(QStringLiteral("a.lds")), QByteArray("one\r\ntwo\r\nthree"));
    EXPECT_EQ(TextFiles::readText(path), QStringLiteral("one\r\ntwo\r\nthree"));
    // Reading a missing file gives an empty string and raises no error.
    EXPECT_EQ(TextFiles::readText(root.file(QStringLiteral("missing.lds"))), QString());
}

TEST(DataFiles, NamesMatchWithoutRegardToCase)
{
    TempDataRoot root;
    root.writeBytes(QStringLiteral("sites/Sites.dat"), "Simtel\r\n");
    const QString asked = root.file(QStringLiteral("sites/sites.dat"));
    // exists and readList find Sites.dat although the path asks for sites.dat.
    EXPECT_TRUE(DataFiles::exists(asked));
    EXPECT_EQ(TextFiles::readList(asked), QStringList{QStringLiteral("Simtel")});

    // Replacing keeps the existing name; no second file appears.
    TextFiles::writeList(asked, {QStringLiteral("Other")});
    // Listing the directory shows that the match reused Sites.dat and created no sites.dat beside
    // it.
    EXPECT_EQ(QDir(root.file(QStringLiteral("sites"))).entryList(QDir::Files), QStringList{QStringLiteral("Sites.dat")});
    EXPECT_EQ(root.readBytes(QStringLiteral("sites/Sites.dat")), QByteArray("Other\r\n"));

    // remove returns true once it has deleted the file, here asked for in upper case.
    EXPECT_TRUE(DataFiles::remove(root.file(QStringLiteral("sites/SITES.DAT"))));
    EXPECT_FALSE(DataFiles::exists(asked));

    // A new file takes the name as given.
    TextFiles::writeList(root.file(QStringLiteral("sites/simtel.ini")), {});
    EXPECT_EQ(QDir(root.file(QStringLiteral("sites"))).entryList(QDir::Files), QStringList{QStringLiteral("simtel.ini")});
}

TEST(DataFiles, UnwritableDirectoryRaisesAndLeavesOldFile)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root ignores directory permissions";
    TempDataRoot root;
    root.writeBytes(QStringLiteral("ro/list.dat"), "old\r\n");
    const QString dir = root.file(QStringLiteral("ro"));
    // Only read and search permission are left on the directory, so no new or temporary file can
    // be created in it.
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    try {
        TextFiles::writeList(dir + QStringLiteral("/list.dat"), {QStringLiteral("new")});
        FAIL() << "no error raised";
    } catch (const FileError &e) {
        // The message is the fixed text followed by the full path that was asked for.
        EXPECT_EQ(e.message(), QStringLiteral("Cannot create file ") + dir + QStringLiteral("/list.dat"));
    }
    // IniFile::writeValue reports the same failure as a FileError, here for a file that does not
    // exist yet.
    EXPECT_THROW(IniFile::writeValue(dir + QStringLiteral("/p.dat"), QStringLiteral("S"), QStringLiteral("K"),
                                     QStringLiteral("v")),
                 FileError);
    // Write permission is given back before the checks below read the directory.
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The old file keeps its bytes, and no other file was left beside it.
    EXPECT_EQ(root.readBytes(QStringLiteral("ro/list.dat")), QByteArray("old\r\n"));
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{QStringLiteral("list.dat")});
}

TEST(DataFiles, FailedReplaceLeavesNoHalfWrittenFile)
{
    // A directory standing where the file should go makes the final rename
    // fail (also for root): the error names the path and no temporary remains.
    TempDataRoot root;
    QDir().mkpath(root.file(QStringLiteral("d/blocked.dat")));
    try {
        TextFiles::writeList(root.file(QStringLiteral("d/blocked.dat")), {QStringLiteral("v")});
        FAIL() << "no error raised";
    } catch (const FileError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot create file ") + root.file(QStringLiteral("d/blocked.dat")));
    }
    // Hidden is included so that a temporary file with a leading dot would show up too. Only the
    // blocking directory is listed.
    EXPECT_EQ(QDir(root.file(QStringLiteral("d"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("blocked.dat")});
}

TEST(IniFile, ReadsWithoutRegardToCaseAndTrimsValues)
{
    TempDataRoot root;
    // Lines starting with ';' are skipped. Blanks around keys and values are trimmed, a value is
    // split only at its first '=', and a section with LF-only line ends reads as well.
    root.writeBytes(QStringLiteral("p.ini"), "; comment\r\n[Settings]\r\n  Port =  8080  \r\nname=a=b\r\n[other]\nport=1\n");
    // The file on disk is p.ini, so opening it as P.INI matches without regard to case.
    const IniFile ini(root.file(QStringLiteral("P.INI")));
    EXPECT_TRUE(ini.exists());
    EXPECT_EQ(ini.readString(QStringLiteral("SETTINGS"), QStringLiteral("port")), QStringLiteral("8080"));
    EXPECT_EQ(ini.readString(QStringLiteral("settings"), QStringLiteral("NAME")), QStringLiteral("a=b"));
    EXPECT_EQ(ini.readString(QStringLiteral("OTHER"), QStringLiteral("PORT")), QStringLiteral("1"));
    // A missing section gives the default passed as the third argument.
    EXPECT_EQ(ini.readString(QStringLiteral("none"), QStringLiteral("port"), QStringLiteral("d")), QStringLiteral("d"));
}

TEST(IniFile, IntegersAndBooleans)
{
    struct Case
    {
        const char *text;
        int expected;
    } cases[] = {{"0x1F", 31}, {"0X1f", 31}, {"abc", 7}, {"42", 42}, {"-3", -3}, {"", 7}, {"12abc", 7}};
    TempDataRoot root;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The same file is overwritten for each case, and a new IniFile is opened each time, so
        // the value read is the one just written.
        root.writeBytes(QStringLiteral("i.ini"), QByteArray("[S]\r\nK=") + c.text + "\r\n");
        EXPECT_EQ(IniFile(root.file(QStringLiteral("i.ini"))).readInteger(QStringLiteral("S"), QStringLiteral("K"), 7),
                  c.expected);
    }
    root.writeBytes(QStringLiteral("b.ini"), "[S]\r\nA=0\r\nB=2\r\n");
    const IniFile b(root.file(QStringLiteral("b.ini")));
    // 0 reads as false, another number such as 2 as true, and a missing key gives the default.
    EXPECT_FALSE(b.readBool(QStringLiteral("S"), QStringLiteral("A"), true));
    EXPECT_TRUE(b.readBool(QStringLiteral("S"), QStringLiteral("B"), false));
    EXPECT_TRUE(b.readBool(QStringLiteral("S"), QStringLiteral("C"), true));
}

TEST(IniFile, LongValueIsCutAt1023)
{
    TempDataRoot root;
    const QString path = root.file(QStringLiteral("long.dat"));
    const QString value(1500, QLatin1Char('x'));
    IniFile::writeValue(path, QStringLiteral("APPINFO"), QStringLiteral("SHORTDESC"), value);
    // Writing 1500 characters and reading them back gives only the first 1023.
    EXPECT_EQ(IniFile::readValue(path, QStringLiteral("APPINFO"), QStringLiteral("SHORTDESC")), value.left(1023));
}

TEST(IniFile, WritingAKeyKeepsEveryOtherLine)
{
    TempDataRoot root;
    root.writeBytes(QStringLiteral("w.ini"),
                    "; keep me\r\n[A]\r\nOne=1\r\n# foreign\r\nTwo=2\r\n\r\n[B]\r\nx=y\r\n");
    IniFile ini(root.file(QStringLiteral("w.ini")));
    // A key is matched in any letter case and its value is replaced in place. The key keeps its
    // spelling from the file, One.
    ini.writeString(QStringLiteral("a"), QStringLiteral("ONE"), QStringLiteral("uno"));
    // A new key goes after the last line of its section, before the blank line that ends it, as
    // Three=3 shows.
    ini.writeString(QStringLiteral("A"), QStringLiteral("Three"), QStringLiteral("3"));
    // A missing section is added at the end of the file. Comments, foreign lines and blank lines
    // all stay.
    ini.writeString(QStringLiteral("C"), QStringLiteral("z"), QStringLiteral("w"));
    // save writes the changes made through writeString to the file.
    ini.save();
    EXPECT_EQ(root.readBytes(QStringLiteral("w.ini")),
              QByteArray("; keep me\r\n[A]\r\nOne=uno\r\n# foreign\r\nTwo=2\r\nThree=3\r\n\r\n[B]\r\nx=y\r\n[C]\r\nz=w\r\n"));

    // Writing one key into a missing file creates file and section.
    const QString fresh = root.file(QStringLiteral("fresh.ini"));
    // writeValue opens the file, changes it and saves it in one call. The section and key keep the
    // letter case given.
    IniFile::writeValue(fresh, QStringLiteral("SETTINGS"), QStringLiteral("PORT"), QStringLiteral("80"));
    EXPECT_EQ(root.readBytes(QStringLiteral("fresh.ini")), QByteArray("[SETTINGS]\r\nPORT=80\r\n"));
}
