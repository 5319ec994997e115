// Script expansion: the input is a template and the values of the records it
// reads. Layout: one byte of switches (bits 0-1 the engine's BYTE_FORMAT,
// 2 and 3 USE_CAT1 and USE_CAT2, 4 a site list entry being processed), then
// Windows-1252 text: the template up to the first NUL, then values divided by
// NUL that fill the company, application, engine, field translations and site
// list entry fields in turn, over again from the first value when they run out.
//
// The template is expanded in both modes: a failed expansion gives the
// template back; a text without "%" comes back as it is; and each variable
// expands alone in a template to what ExpandVariable gives for it.

#include "FuzzSupport.h"
#include "engines/FieldTranslations.h"
#include "engines/ScriptExpander.h"
#include "engines/ScriptVariables.h"
#include "engines/SiteEngine.h"
#include "platform/Clock.h"
#include "engines/SiteEntrySource.h"
#include "store/ApplicationProfile.h"
#include "store/CompanyProfile.h"

#include <QStringList>

namespace {

/// The records a template is expanded over, filled from the input's values.
struct Records
{
    CompanyProfile company;
    ApplicationProfile application;
    SiteEngine engine;
    FieldTranslations translations;
    FixedSiteEntry entry;

    Records(quint8 switches, const QStringList &values)
    {
        engine.BYTE_FORMAT = switches & 3;
        engine.USE_CAT1 = switches & 4;
        engine.USE_CAT2 = switches & 8;
        if (values.isEmpty())
            return;
        int next = 0;
        const auto value = [&]() -> const QString & { return values.at(next++ % values.size()); };
        for (const auto &key : CompanyProfile::keys())
            company.*key.field = value();
        application.name = value();
        for (const auto &key : ApplicationProfile::appInfoKeys())
            application.*key.field = value();
        application.longDescription = value();
        application.notesToReviewer = value();
        application.specialRequirements = value();
        engine.Name = value();
        engine.Categories1 = AnsiText::splitLines(value());
        engine.Categories2 = AnsiText::splitLines(value());
        for (const auto &key : FieldTranslations::keys())
            translations.*key.field = value();
        SiteEntryView view;
        view.Site = value();
        view.Submit = value();
        view.Category1 = value();
        view.Category2 = value();
        entry.setEntry(view);
    }
};

void checkExpansions(ScriptExpander &expander, const QString &text, ExpandMode mode)
{
    const QString result = expander.ExpandScript(text, mode);
    if (expander.ScriptError())
        Fuzz::require(result == text, "a failed expansion gives the template back", result, text);
    if (!text.contains(u'%')) {
        Fuzz::require(!expander.ScriptError() && result == text, "a text without variables stays as it is",
                      result, text);
    }

    for (const ScriptVariable &variable : ScriptVariables::all()) {
        const QString value = expander.ExpandVariable(variable.name, mode);
        const bool failed = expander.ScriptError();
        const QString errorText = expander.ScriptErrorText();
        const QString alone = u'<' + variable.token() + u'>';
        const QString expanded = expander.ExpandScript(alone, mode);
        Fuzz::require(expander.ScriptError() == failed, "a variable fails alone as it fails in a template",
                      variable.token());
        if (failed) {
            Fuzz::require(expanded == alone, "a failed variable gives the template back", expanded, alone);
            Fuzz::require(expander.ScriptErrorText() == errorText, "a failed variable names the same error",
                          expander.ScriptErrorText(), errorText);
        } else {
            const QString expected = u'<' + value + u'>';
            Fuzz::require(expanded == expected, "a variable expands to its value, never scanned again",
                          expanded, expected);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const quint8 switches = data[0];
    QStringList parts = Fuzz::text(data + 1, size - 1).split(QChar(0));
    const QString text = parts.takeFirst();

    Records records(switches, parts);
    ScriptExpander expander(records.company, records.application, records.engine, records.translations);
    if (switches & 16)
        expander.setSiteEntrySource(&records.entry);
    const QDateTime now(QDate(2007, 3, 5), QTime(16, 9, 34));
    const Clock::Override fixed([now] { return now; });

    checkExpansions(expander, text, ExpandMode::Run);
    checkExpansions(expander, text, ExpandMode::Check);
    return 0;
}
