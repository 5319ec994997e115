// PAD files come from anywhere: a publisher's site, a mail, a download. The
// reader either refuses the input with a FileError or gives values that are
// parts of it; the mapping takes only what the profiles can hold and says why
// it leaves the rest; and whatever the profiles hold, the file written from
// them reads back.

#include "FuzzSupport.h"
#include "pad/PadMapping.h"
#include "pad/PadReader.h"
#include "pad/PadWriter.h"
#include "platform/FileError.h"
#include "store/ApplicationStore.h"

namespace {

PadDocument readBack(const PadExport &exported)
{
    try {
        return PadReader::parse(PadWriter::document(exported), QStringLiteral("export"));
    } catch (const FileError &e) {
        Fuzz::require(false, "a written PAD file reads back", e.message());
    }
    return {};
}

void checkImport(const PadImport &import)
{
    for (const PadReportLine &line : import.report) {
        if (line.outcome == PadReportLine::NotTaken || line.outcome == PadReportLine::NoPlace)
            Fuzz::require(!line.note.isEmpty(), "what is not taken says why", line.field + line.padField);
    }
    for (QString ApplicationProfile::*field : PadMapping::importedApplicationFields())
        Fuzz::require(AnsiText::isEncodable(import.application.*field), "taken values fit the data files",
                      import.application.*field);
    for (QString CompanyProfile::*field : PadMapping::importedCompanyFields())
        Fuzz::require(AnsiText::isEncodable(import.company.*field), "taken values fit the data files",
                      import.company.*field);
    for (QString ApplicationProfile::*field : {&ApplicationProfile::DAY, &ApplicationProfile::MONTH,
                                               &ApplicationProfile::YEAR, &ApplicationProfile::SIZE32}) {
        for (const QChar c : import.application.*field)
            Fuzz::require(c.isDigit() && c.unicode() < 128, "digit fields hold digits",
                          import.application.*field);
    }
    const QString &status = import.application.STATUS;
    Fuzz::require(status.isEmpty() || ApplicationStore::statusChoices().contains(status),
                  "a status of the list", status);
    const QString &platform = import.application.PLATFORM;
    Fuzz::require(platform.isEmpty() || ApplicationStore::platformChoices().contains(platform),
                  "a platform of the list", platform);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = Fuzz::bytes(data, size);

    // Any profile at all, its fields cut from the input, is written as a file
    // that reads back.
    {
        const QStringList parts = Fuzz::text(data, size).split(QLatin1Char('\n'));
        CompanyProfile company;
        ApplicationProfile application;
        qsizetype next = 0;
        auto take = [&]() { return next < parts.size() ? parts.at(next++) : QString(); };
        application.name = take().trimmed();
        if (application.name.isEmpty())
            application.name = QStringLiteral("x");
        company.CONAME = take();
        for (QString CompanyProfile::*field : PadMapping::importedCompanyFields())
            company.*field = take();
        for (QString ApplicationProfile::*field : PadMapping::importedApplicationFields())
            application.*field = take();
        const PadDocument back = readBack(PadMapping::toPad(company, application, take()));
        Fuzz::require(back.value(QStringLiteral("MASTER_PAD_VERSION_INFO/MASTER_PAD_VERSION")) ==
                          QLatin1String("4.0"),
                      "the file says PAD 4.0");
    }

    PadDocument document;
    try {
        document = PadReader::parse(input, QStringLiteral("fuzz"));
    } catch (const FileError &) {
        return 0;
    }
    qsizetype total = 0;
    for (const QString &value : std::as_const(document.values))
        total += value.size();
    Fuzz::require(total <= input.size(), "values are parts of the input");

    const PadImport import = PadMapping::fromPad(document);
    checkImport(import);
    // What was imported is exported and imported again under the same name.
    const PadImport again =
        PadMapping::fromPad(readBack(PadMapping::toPad(import.company, import.application, {})));
    Fuzz::require(again.application.name == import.application.name, "the program keeps its name",
                  again.application.name, import.application.name);
    checkImport(again);
    return 0;
}
