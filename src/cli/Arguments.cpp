/*
 * Reads a command's arguments against a list of options in one pass, left to right, and keeps each
 * option given in m_given under its long name, whether it was written in its long or its short
 * form. A help flag stops the pass at once. Any refusal also stops the pass, after filling Problem
 * with the argument and the reason. Options stored before a refusal stay stored. The value() and
 * isSet() calls read what parse() left.
 */
#include "Arguments.h"

#include <algorithm>

// For example, name "--output", value name "FILE" and alias "-o" give "-o, --output FILE".
QString Option::label() const
{
    const QString named = valueName.isEmpty() ? name : name + QLatin1Char(' ') + valueName;
    return alias.isEmpty() ? named : alias + QStringLiteral(", ") + named;
}

bool Arguments::parse(const std::vector<Option> &options, const QStringList &arguments, Problem &problem,
                      QStringList *rest, QStringList *operands)
{
    const auto refuse = [&problem](const QString &argument, const QString &reason) {
        problem = {argument, reason};
        return false;
    };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // Help is checked before anything else, so "-h" ends parsing with true. Arguments after it
        // are not read, and `rest` is not touched.
        if (argument == QLatin1String("-h") || argument == QLatin1String("--help")) {
            m_help = true;
            return true;
        }
        // When both `rest` and `operands` are given, `rest` wins and `operands` gets nothing.
        if (rest && !argument.startsWith(QLatin1Char('-'))) {
            *rest = arguments.mid(i);
            return true;
        }
        if (operands && !argument.startsWith(QLatin1Char('-'))) {
            operands->append(argument);
            continue;
        }
        // Only "--" arguments are split at '='. So "--app=Tool" gives "--app" and "Tool", while
        // "-o=x" is looked up whole and refused as unknown.
        const qsizetype equals =
            argument.startsWith(QLatin1String("--")) ? argument.indexOf(QLatin1Char('=')) : -1;
        const QString given = equals < 0 ? argument : argument.left(equals);
        const auto option = std::find_if(options.begin(), options.end(), [&](const Option &o) {
            return o.name == given || (!o.alias.isEmpty() && o.alias == given);
        });
        // A non-option gets here only when neither `rest` nor `operands` was given.
        if (option == options.end()) {
            return refuse(argument, argument.startsWith(QLatin1Char('-'))
                                        ? QStringLiteral("unknown option")
                                        : QStringLiteral("unexpected argument"));
        }
        const QString &name = option->name;
        // The check is by long name, so "-v" followed by "--version" is refused as given twice.
        if (m_given.contains(name))
            return refuse(given, QStringLiteral("given twice"));
        if (option->valueName.isEmpty()) {
            if (equals >= 0)
                return refuse(given, QStringLiteral("takes no value"));
            m_given.insert(name, QString());
            continue;
        }
        // Without '=', the next argument is taken as the value even when it starts with '-'. So
        // "--app --check" gives "--app" the value "--check".
        QString value;
        if (equals >= 0)
            value = argument.mid(equals + 1);
        else if (i + 1 < arguments.size())
            value = arguments.at(++i);
        else
            return refuse(given, QStringLiteral("needs a value (%1)").arg(option->valueName));
        if (value.isEmpty() && option->emptyValue == Option::EmptyRefused)
            return refuse(given, QStringLiteral("the value (%1) is empty").arg(option->valueName));
        m_given.insert(name, value);
    }
    // A pass that met no non-option leaves `rest` empty rather than holding stale contents.
    if (rest)
        rest->clear();
    return true;
}

std::optional<QString> Arguments::value(const QString &name) const
{
    // An option without a value that was given yields an empty string, not nullopt.
    const auto it = m_given.constFind(name);
    if (it == m_given.constEnd())
        return std::nullopt;
    return *it;
}
