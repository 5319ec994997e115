#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

/// One option of a command: "--app NAME" takes a value, "--check" none.
struct Option
{
    /// Whether an empty value means something (an empty template) or is a slip.
    enum EmptyValue
    {
        EmptyRefused,
        EmptyAllowed
    };

    Option(QString name, QString valueName, QString description, EmptyValue empty = EmptyRefused,
           QString alias = {})
        : name(std::move(name))
        , valueName(std::move(valueName))
        , description(std::move(description))
        , emptyValue(empty)
        , alias(std::move(alias))
    {
    }

    QString name;        // "--app"
    QString valueName;   // "NAME"; empty for an option without a value
    QString description; // for the --help text
    EmptyValue emptyValue;
    QString alias; // a short form ("-v"), if any

    /// "--app NAME", "-v, --version" or "-o, --output FILE", as --help lists it.
    QString label() const;
};

/// Arguments read against a list of options, the same way for the program and
/// every command: a value as "--app NAME" or "--app=NAME", each option at most
/// once, "-h" or "--help" asks for help. A refusal names the argument and the
/// reason ("--app", "needs a value").
class Arguments
{
public:
    struct Problem
    {
        QString argument;
        QString reason;
    };

    /// Reads `arguments`; on a usage error returns false and fills `problem`.
    /// With `rest` given, the first argument that is no option ends the
    /// options: it and all after it are left in `rest`. With `operands` given,
    /// every argument that is no option (before or after the options) is
    /// collected there in order.
    bool parse(const std::vector<Option> &options, const QStringList &arguments, Problem &problem,
               QStringList *rest = nullptr, QStringList *operands = nullptr);

    bool helpRequested() const { return m_help; }
    bool isSet(const QString &name) const { return m_given.contains(name); }
    /// The value of an option that takes one, when given.
    std::optional<QString> value(const QString &name) const;

private:
    QHash<QString, QString> m_given; // option name -> value (empty for an option without one)
    bool m_help = false;
};
