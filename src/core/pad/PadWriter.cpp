#include "PadWriter.h"

#include "platform/FileError.h"

#include <QDir>
#include <QSaveFile>

#include <QFileInfo>
#include <QXmlStreamWriter>

namespace PadWriter {

QByteArray document(const PadExport &values)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("XML_DIZ_INFO"));
    // The rules list the fields grouped by their parents: open and close the
    // parent elements as the paths change.
    QStringList open;
    for (const PadMapping::FieldRule &rule : PadMapping::fieldRules()) {
        QStringList parts = QString::fromLatin1(rule.path).split(QLatin1Char('/'));
        const QString leaf = parts.takeLast();
        qsizetype common = 0;
        while (common < open.size() && common < parts.size() && open.at(common) == parts.at(common))
            ++common;
        while (open.size() > common) {
            xml.writeEndElement();
            open.removeLast();
        }
        for (qsizetype i = common; i < parts.size(); ++i) {
            xml.writeStartElement(parts.at(i));
            open.append(parts.at(i));
        }
        xml.writeTextElement(leaf, values.values.value(QString::fromLatin1(rule.path)));
    }
    while (!open.isEmpty()) {
        xml.writeEndElement();
        open.removeLast();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

PadExport exportFile(const CompanyProfile &company, const ApplicationProfile &application,
                     const QString &path)
{
    const PadExport result = PadMapping::toPad(
        company, application, PadMapping::padUrlBeside(application.APPURL, QFileInfo(path).fileName()));
    // The file goes where the user chose it, by the name given (the data
    // tree's rule of names in any letter case does not apply out there).
    QSaveFile file(path);
    const QByteArray bytes = document(result);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw FileError::cannotCreate(QDir::toNativeSeparators(path));
    return result;
}

} // namespace PadWriter
