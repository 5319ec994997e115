#pragma once

#include "platform/Clock.h"

#include "ScriptExpander.h"

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

/// What a variable's value is computed from, at the moment of expansion.
struct VariableContext
{
    const CompanyProfile &company;
    const ApplicationProfile &application;
    const SiteEngine &engine;
    const FieldTranslations &translations;
    /// The entry a run is processing; null outside a run.
    const SiteEntrySource *entry;
    /// The clock as read by the first date or time variable of this
    /// expansion, so one template shows one moment.
    std::optional<QDateTime> &clockReading;
    ExpandMode mode;
    /// Set by a value that cannot be given (a category without a value).
    bool error = false;
    QString errorText;

    QDateTime now()
    {
        if (!clockReading)
            clockReading = Clock::now();
        return *clockReading;
    }
};

/// One variable of the templates, as the expander, the Site Builder's
/// variable list and the mass change know it.
struct ScriptVariable
{
    /// The name without its percent signs ("APPNAME"); matched exactly.
    QStringView name;
    /// The text the variable list shows beside the variable.
    QStringView description;
    QString (*value)(VariableContext &context);

    /// The name as written in a template: "%APPNAME%".
    QString token() const;
};

/// The one table of the template variables.
namespace ScriptVariables {

inline constexpr int Count = 61;

/// The variables in the order of the Site Builder's variable list.
const std::array<ScriptVariable, Count> &all();

/// The variable of that exact name (letter case included), or null.
const ScriptVariable *find(QStringView name);

} // namespace ScriptVariables
