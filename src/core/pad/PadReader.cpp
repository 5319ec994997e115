#include "PadReader.h"

#include "platform/FileError.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

namespace {

const QString RootElement = QStringLiteral("XML_DIZ_INFO");
const QString Descriptions = QStringLiteral("Program_Descriptions");
// A PAD file nests four levels below its root; anything far deeper is not one,
// and refusing it keeps the paths short whatever the input.
constexpr int DepthLimit = 16;

QString shown(const QString &name)
{
    return QDir::toNativeSeparators(name);
}

[[noreturn]] void notPad(const QString &name, const QString &reason)
{
    throw FileError(QStringLiteral("%1 is not a PAD file: %2").arg(shown(name), reason));
}

} // namespace

namespace PadReader {

PadDocument readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError::cannotOpen(shown(path));
    // A file known to be too large is refused without reading any of it.
    if (!file.isSequential() && file.size() > SizeLimit)
        notPad(path, QStringLiteral("it is larger than %1 KB.").arg(SizeLimit / 1024));
    return read(file, path);
}

PadDocument read(QIODevice &device, const QString &name)
{
    QByteArray bytes;
    // One byte beyond the limit tells a file of exactly the limit from a larger one.
    while (bytes.size() <= SizeLimit) {
        const QByteArray chunk = device.read(qMin<qint64>(64 * 1024, SizeLimit + 1 - bytes.size()));
        if (chunk.isEmpty())
            break;
        bytes += chunk;
    }
    if (bytes.size() > SizeLimit)
        notPad(name, QStringLiteral("it is larger than %1 KB.").arg(SizeLimit / 1024));
    return parse(bytes, name);
}

PadDocument parse(const QByteArray &bytes, const QString &name)
{
    PadDocument document;
    QXmlStreamReader xml(bytes);
    // Nothing is ever resolved from outside the file.
    xml.setEntityResolver(nullptr);

    QStringList path;      // the open elements below the root
    QString text;          // the text of the innermost open element
    bool hasChild = false; // whether the innermost open element holds elements
    bool rootSeen = false;

    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            throw FileError(QStringLiteral("%1 is refused: it declares a document type or entities, which a "
                                           "PAD file never does.")
                                .arg(shown(name)));
        case QXmlStreamReader::StartElement: {
            const QString element = xml.name().toString();
            if (!rootSeen) {
                if (element != RootElement)
                    notPad(name,
                           QStringLiteral("its root element is <%1>, not <%2>.").arg(element, RootElement));
                rootSeen = true;
                break;
            }
            if (path.size() >= DepthLimit)
                notPad(name, QStringLiteral("its elements nest deeper than %1 levels.").arg(DepthLimit));
            if (path.size() == 1 && path.first() == Descriptions && !document.languages.contains(element))
                document.languages.append(element);
            path.append(element);
            text.clear();
            hasChild = false;
            break;
        }
        case QXmlStreamReader::Characters:
            if (!path.isEmpty())
                text += xml.text();
            break;
        case QXmlStreamReader::EndElement:
            if (path.isEmpty())
                break; // the root
            if (!hasChild) {
                const QString key = path.join(QLatin1Char('/'));
                if (!document.values.contains(key))
                    document.values.insert(key, text);
            }
            path.removeLast();
            text.clear();
            // The element just closed is a child of the one now innermost.
            hasChild = true;
            break;
        default:
            break;
        }
    }
    if (xml.hasError()) {
        if (!rootSeen && xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
            notPad(name, QStringLiteral("it holds no XML."));
        notPad(name, QStringLiteral("it is not well-formed XML (line %1, column %2: %3).")
                         .arg(xml.lineNumber())
                         .arg(xml.columnNumber())
                         .arg(xml.errorString()));
    }
    document.version = document.value(QStringLiteral("MASTER_PAD_VERSION_INFO/MASTER_PAD_VERSION")).trimmed();
    if (document.value(QStringLiteral("Program_Info/Program_Name")).trimmed().isEmpty())
        notPad(name, QStringLiteral("it names no program (Program_Info/Program_Name)."));
    return document;
}

} // namespace PadReader
