#include "PadWriter.h"

#include "platform/FileError.h"

#include <QDir>
#include <QSaveFile>

#include <QFileInfo>
#include <QXmlStreamWriter>

namespace {

/// The text without the characters XML 1.0 cannot hold (control characters
/// other than tab and line ends, lone surrogates, U+FFFE and U+FFFF), which a
/// profile may carry: the XML writer drops most of them but stops at a lone
/// surrogate and leaves a file no reader takes.
QString xmlText(const QString &text)
{
    QString clean;
    clean.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            clean += text.at(i);
            clean += text.at(++i);
            continue;
        }
        const bool allowed = c == u'\t' || c == u'\n' || c == u'\r' || (c >= 0x20 && c < 0xD800) ||
                             (c >= 0xE000 && c < 0xFFFE);
        if (allowed)
            clean += QChar(c);
    }
    return clean;
}

} // namespace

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
        xml.writeTextElement(leaf, xmlText(values.values.value(QString::fromLatin1(rule.path))));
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
