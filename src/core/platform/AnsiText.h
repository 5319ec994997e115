#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

/// Text on disk is 8-bit Windows-1252, the code page of the data files the
/// program exchanges with others. Every byte value decodes to one character
/// and encodes back to the same byte (the five bytes Windows-1252 leaves
/// undefined map to the C1 control characters of the same value).
namespace AnsiText {

QString decode(const QByteArray &bytes);
/// Characters outside Windows-1252 become '?'.
QByteArray encode(const QString &text);
/// Appends the encoded text to `bytes`.
void appendEncoded(QByteArray &bytes, QStringView text);
/// True when encode() keeps every character of `text` (none becomes '?').
bool isEncodable(QStringView text);

/// Splits text into lines at CR LF, CR or LF. A line end after the last line
/// does not start another (empty) line; an empty text has no lines.
QStringList splitLines(const QString &text);

/// Normalises every line end (CR LF, CR, LF) to CR LF.
QString toCrLf(const QString &text);

} // namespace AnsiText
