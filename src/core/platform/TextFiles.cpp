/*
 * Reads and writes the data tree's list and text files, taking the bytes from DataFiles and the
 * encoding and line ends from AnsiText. All four list writers build their bytes with the same
 * listBytes helper, so they differ only in which DataFiles save they call.
 */
#include "TextFiles.h"

#include "AnsiText.h"
#include "DataFiles.h"

namespace TextFiles {

QStringList readList(const QString &path)
{
    const auto bytes = DataFiles::read(path);
    // No bytes at all gives an empty list, not a list holding one empty entry.
    if (!bytes)
        return {};
    return AnsiText::splitLines(AnsiText::decode(*bytes));
}

namespace {

QByteArray listBytes(const QStringList &entries)
{
    QString text;
    // Each entry gets its own CR LF: ["a","b"] gives "a\r\nb\r\n", and an empty list gives zero
    // bytes.
    for (const QString &entry : entries) {
        text += entry;
        text += QLatin1String("\r\n");
    }
    return AnsiText::encode(text);
}

} // namespace

void writeList(const QString &path, const QStringList &entries)
{
    DataFiles::write(path, listBytes(entries));
}

void writeListUnlessSame(const QString &path, const QStringList &entries)
{
    DataFiles::writeUnlessSame(path, listBytes(entries));
}

void writeListFrequent(const QString &path, const QStringList &entries)
{
    DataFiles::writeFrequent(path, listBytes(entries));
}

void prepareListFrequent(const QString &path, const QStringList &entries)
{
    DataFiles::prepareFrequent(path, listBytes(entries));
}

QString readText(const QString &path)
{
    const auto bytes = DataFiles::read(path);
    if (!bytes)
        return {};
    // Line ends are brought to CR LF after decoding, whichever kind the file held.
    return AnsiText::toCrLf(AnsiText::decode(*bytes));
}

void writeText(const QString &path, const QString &text)
{
    // Only existing line ends are converted, so no line end is added after the last line.
    DataFiles::write(path, AnsiText::encode(AnsiText::toCrLf(text)));
}

QStringList splitFields(const QString &line)
{
    // Splits on the ± separator: "a±b" gives ["a","b"], and an empty line gives one empty field.
    return line.split(FieldSeparator);
}

QString joinFields(const QStringList &fields)
{
    return fields.join(FieldSeparator);
}

} // namespace TextFiles
