// List files, text side files and the 0xB1-delimited lines of list files:
// the input is a file's bytes. Read as a list and as a text, written back and
// read again, it gives the same entries and text; every line splits into
// fields that join back into the line.
//
// The list and text readers take a path only, so each input is written to a
// file (on tmpfs when there is one) and read from there; that is slower than
// the in-memory targets.

#include "FuzzSupport.h"
#include "platform/DataFiles.h"
#include "platform/TextFiles.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

const QTemporaryDir &workDir()
{
    static const QTemporaryDir dir = [] {
        QTemporaryDir shm(QStringLiteral("/dev/shm/sendora-fuzz-XXXXXX"));
        return shm.isValid() ? std::move(shm) : QTemporaryDir();
    }();
    return dir;
}

QString pathOf(const char *name)
{
    return workDir().filePath(QString::fromLatin1(name));
}

// No line end but CR LF: every CR is followed by LF and every LF follows a CR.
bool crLfOnly(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'\r' && (i + 1 == text.size() || text.at(i + 1) != u'\n'))
            return false;
        if (text.at(i) == u'\n' && (i == 0 || text.at(i - 1) != u'\r'))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = pathOf("input.dat");
    DataFiles::write(input, Fuzz::bytes(data, size));

    const QStringList entries = TextFiles::readList(input);
    Fuzz::require(entries == AnsiText::splitLines(Fuzz::text(data, size)), "a list has one entry per line");
    const QString list = pathOf("list.dat");
    TextFiles::writeList(list, entries);
    QByteArray expected;
    for (const QString &entry : entries)
        expected += AnsiText::encode(entry) + "\r\n";
    Fuzz::require(DataFiles::read(list) == expected, "a list is written with every entry followed by CR LF");
    Fuzz::require(TextFiles::readList(list) == entries, "a written list reads back the same");

    const QString text = TextFiles::readText(input);
    Fuzz::require(crLfOnly(text), "a text reads with CR LF line ends", text);
    Fuzz::require(AnsiText::splitLines(text) == entries, "a text has the lines of the list");
    const QString textFile = pathOf("text.txt");
    TextFiles::writeText(textFile, text);
    Fuzz::require(DataFiles::read(textFile) == AnsiText::encode(text), "a text is written as it reads");
    Fuzz::require(TextFiles::readText(textFile) == text, "a written text reads back the same");

    for (const QString &entry : entries) {
        const QStringList fields = TextFiles::splitFields(entry);
        Fuzz::require(fields.size() == entry.count(TextFiles::FieldSeparator) + 1,
                      "a line has one field more than separators", entry);
        Fuzz::require(TextFiles::joinFields(fields) == entry, "fields join back into their line", entry);
    }
    return 0;
}
