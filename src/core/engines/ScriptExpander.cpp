/*
 * Expands percent-delimited variables in a template by finding each "%NAME%" pair and asking
 * ScriptVariables for the value. Every call clears the error state first. One clock reading is
 * shared by all variables of a template, and any failure returns the template unchanged.
 */
#include "ScriptExpander.h"

#include "ScriptVariables.h"

ScriptExpander::ScriptExpander(const CompanyProfile &company, const ApplicationProfile &application,
                               const SiteEngine &engine, const FieldTranslations &translations)
    : m_company(company), m_application(application), m_engine(engine), m_translations(translations){
}

QString ScriptExpander::ExpandVariable(QStringView name, ExpandMode mode)
{
    // A fresh empty reading means each single-variable call reads the clock on its own.
    std::optional<QDateTime> clockReading;
    return expandVariable(name, mode, clockReading);
}

QString ScriptExpander::expandVariable(QStringView name, ExpandMode mode,
                                       std::optional<QDateTime> &clockReading)
{
    // Only the flag is reset here. An earlier error text stays until a new failure replaces it.
    m_error = false;
    const ScriptVariable *variable = ScriptVariables::find(name);
    if (!variable) {
        m_error = true;
        m_errorText = name.toString();
        return {};
    }
    // The context carries the shared clock reading by reference, so the first date or time
    // variable fills it for the rest of the template. The trailing false and empty text are the
    // error slots a variable may set.
    VariableContext context{m_company, m_application, m_engine, m_translations, m_entrySource,
                            clockReading, mode,          false,         {}};
    QString value = variable->value(context);
    if (context.error) {
        m_error = true;
        m_errorText = context.errorText;
    }
    return value;
}

QString ScriptExpander::ExpandScript(const QString &text, ExpandMode mode)
{
    m_error = false;
    m_errorText.clear();

    const QChar percent = u'%';
    // Fast path: text without any "%" is returned as it is, without copying or scanning.
    qsizetype next = text.indexOf(percent);
    if (next < 0)
        return text;

    const QStringView all(text);
    const qsizetype n = all.size();
    QString out;
    // Reserves a quarter more than the input on the guess that expanded values are somewhat longer
    // than their tokens.
    out.reserve(n + n / 4);
    std::optional<QDateTime> clockReading;
    qsizetype pos = 0; // start of the rest; `next` is its first "%"
    for (;;) {
        // Text before the next "%" is copied. For "ab%" the final "%" is kept. A "%" at the very
        // start, or one directly after a closed variable, skips this step and goes straight to the
        // closing search.
        if (next > pos) {
            out += all.sliced(pos, next - pos);
            pos = next;
            // A "%" standing alone at the end is kept as text.
            if (n - pos <= 1) {
                out += all.sliced(pos);
                return out;
            }
        }
        const qsizetype nameStart = pos + 1;
        const qsizetype close = all.indexOf(percent, nameStart);
        if (close < 0) {
            m_error = true; // no closing "%": ScriptErrorText stays empty
            return text;
        }
        // The name is the text between the two percent signs. For "x%APPNAME%y" that is "APPNAME"
        // at positions 2 to 8, and pos then moves to 9.
        const QString value = expandVariable(all.sliced(nameStart, close - nameStart), mode, clockReading);
        // A failed variable discards everything built so far. The whole template comes back
        // unchanged, never partly expanded.
        if (m_error)
            return text;
        out += value;
        pos = close + 1;
        next = all.indexOf(percent, pos);
        if (next < 0) {
            out += all.sliced(pos);
            return out;
        }
    }
}
