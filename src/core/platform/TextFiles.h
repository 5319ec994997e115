#pragma once

#include <QString>
#include <QStringList>

/// List files, text side files and delimited list files of the data tree.
/// All are Windows-1252 with CR LF written and CR LF, CR or LF read; all are
/// replaced atomically and throw FileError "Cannot create file" when they
/// cannot be written, "Cannot open file" when they exist but cannot be read.
namespace TextFiles {

/// One entry per line; a missing file is an empty list.
QStringList readList(const QString &path);
/// Every entry followed by CR LF; an empty list writes an empty file.
void writeList(const QString &path, const QStringList &entries);
/// The same saved with DataFiles::writeUnlessSame.
void writeListUnlessSame(const QString &path, const QStringList &entries);
/// The same saved with DataFiles::writeFrequent.
void writeListFrequent(const QString &path, const QStringList &entries);
/// Its first half (DataFiles::prepareFrequent); DataFiles::commitFrequent ends it.
void prepareListFrequent(const QString &path, const QStringList &entries);

/// A long text exactly as typed, with CR LF between lines. A missing file is
/// the empty text.
QString readText(const QString &path);
/// Writes the text with CR LF between lines and no line end added after the last.
void writeText(const QString &path, const QString &text);

/// The field separator of delimited list files: the byte 0xB1 ("±").
inline constexpr QChar FieldSeparator = QChar(0x00B1);

QStringList splitFields(const QString &line);
QString joinFields(const QStringList &fields);

} // namespace TextFiles
