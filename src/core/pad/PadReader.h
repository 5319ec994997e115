#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

class QIODevice;

/// The fields of a PAD file (Portable Application Description, the XML file
/// in which publishers describe a program to download sites), by their path
/// below the root element: "Program_Info/Program_Name",
/// "Program_Descriptions/English/Char_Desc_45".
struct PadDocument
{
    /// MASTER_PAD_VERSION as the file gives it ("3.11", "4.0").
    QString version;
    /// The text of every element without child elements, by path. An element
    /// given twice keeps its first text.
    QHash<QString, QString> values;
    /// The language blocks of Program_Descriptions, in file order.
    QStringList languages;

    QString value(const QString &path) const { return values.value(path); }
};

/// Reads PAD files. Input from outside is taken with care: at most
/// `SizeLimit` bytes are read, a document type declaration (and with it every
/// entity declaration) is refused before anything after it is parsed, and
/// nothing is ever fetched. Every refusal is a FileError with the user's text.
namespace PadReader {

/// Larger than any PAD file (their longest fields hold 2000 and 20000
/// characters), small enough that a hostile file costs nothing.
inline constexpr qint64 SizeLimit = 1024 * 1024;

/// Reads the file at `path` (any place, not only the data tree).
PadDocument readFile(const QString &path);
/// Reads from a device; stops after SizeLimit + 1 bytes whatever the device holds.
/// `name` is the file's name in messages.
PadDocument read(QIODevice &device, const QString &name);
/// Parses bytes already read.
PadDocument parse(const QByteArray &bytes, const QString &name);

} // namespace PadReader
