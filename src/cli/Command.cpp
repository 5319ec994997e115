/*
 * Lays out command usage and help text for a 79-column terminal. Words are wrapped greedily, and
 * option rows are indented under one label column. The file also keeps the one shared list of
 * commands, and gives CommandContext its error reporting: plain failures, usage errors followed by
 * the usage text, and range checks on numeric options.
 */
#include "Command.h"

#include "platform/VisibleText.h"

#include <QTextStream>

#include <algorithm>

namespace {

constexpr qsizetype LineWidth = 79;

/// `words` joined by spaces into lines of at most `width` characters (a
/// longer word stands on a line of its own).
QStringList wrapped(const QStringList &words, qsizetype width)
{
    // Words are packed greedily. With width 10, "ab cde fghij" gives "ab cde", because adding "
    // fghij" would reach 12, and then "fghij". A word longer than the width still lands whole on
    // an empty line.
    QStringList lines;
    QString line;
    for (const QString &word : words) {
        if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
            lines.append(line);
            line.clear();
        }
        line += line.isEmpty() ? word : QLatin1Char(' ') + word;
    }
    if (!line.isEmpty())
        lines.append(line);
    return lines;
}

QStringList wrapped(const QString &text, qsizetype width)
{
    // Splitting at single spaces and dropping empty parts collapses runs of spaces. Line breaks
    // inside a paragraph are not split and stay inside words.
    return wrapped(text.split(QLatin1Char(' '), Qt::SkipEmptyParts), width);
}

QString wrappedParagraphs(const QString &text)
{
    QStringList paragraphs;
    for (const QString &paragraph : text.split(QStringLiteral("\n\n")))
        paragraphs.append(wrapped(paragraph, LineWidth).join(QLatin1Char('\n')));
    return paragraphs.join(QStringLiteral("\n\n")) + QLatin1Char('\n');
}

} // namespace

QString helpRows(const std::vector<std::pair<QString, QString>> &rows)
{
    qsizetype labelWidth = 0;
    for (const auto &row : rows)
        labelWidth = std::max(labelWidth, row.first.size());
    // The indent is two spaces, the widest label, then two spaces. With a widest label of 16, the
    // indent is 20 and descriptions wrap at 59. Descriptions never wrap narrower than 30, however
    // long the labels.
    const qsizetype indent = 2 + labelWidth + 2;
    QString text;
    for (const auto &[label, description] : rows) {
        const QStringList lines = wrapped(description, std::max<qsizetype>(LineWidth - indent, 30));
        text += QStringLiteral("  ") + label.leftJustified(labelWidth + 2);
        // Continuation lines start at the indent. trimmed() clears surrounding whitespace, so an
        // empty description leaves just the padded label.
        text +=
            lines.join(QLatin1Char('\n') + QString(indent, QLatin1Char(' '))).trimmed() + QLatin1Char('\n');
    }
    return text;
}

QString Command::usage() const
{
    // The start ends with a space, and synopsis lines wrap in the room left after it. Continuation
    // lines are indented by the start's width.
    const QString start =
        QStringLiteral("Usage: %1 [--data-root DIR] %2 ").arg(QLatin1String(ProgramName), name);
    const QStringList lines = wrapped(synopsis, LineWidth - start.size());
    return (start + lines.join(QLatin1Char('\n') + QString(start.size(), QLatin1Char(' ')))).trimmed() +
           QLatin1Char('\n');
}

QString Command::help() const
{
    std::vector<std::pair<QString, QString>> rows;
    for (const Option &option : options)
        rows.emplace_back(option.label(), option.description);
    rows.emplace_back(QStringLiteral("-h, --help"), QStringLiteral("Displays help on the command."));
    return usage() + QLatin1Char('\n') + wrappedParagraphs(description) + QStringLiteral("\nOptions:\n") +
           helpRows(rows);
}

std::vector<Command> &Command::all()
{
    // The list is a function-local static, so it is built on first use. Registrations running
    // during static initialization in other files therefore find it ready, whatever their order.
    static std::vector<Command> commands;
    return commands;
}

int CommandContext::fail(const QString &message)
{
    // A message may carry a server's words or a name from a file.
    err << ProgramName << ' ' << command.name << ": " << VisibleText::of(message) << '\n';
    // Returns ExitFailure so that a caller can write `return c.fail(...)`.
    return ExitFailure;
}

bool CommandContext::numberOption(const QString &option, int minimum, int maximum, int &value)
{
    const std::optional<QString> given = arguments.value(option);
    // An option that was not given leaves `value` unchanged, so the caller's default stands.
    if (!given)
        return true;
    bool number = false;
    const int read = given->toInt(&number);
    // The range is inclusive. With 1 to 10, "0", "11" and "ten" are all refused, after a usage
    // error has been printed.
    if (!number || read < minimum || read > maximum) {
        usageError(option, QStringLiteral("must be a number from %1 to %2").arg(minimum).arg(maximum));
        return false;
    }
    value = read;
    return true;
}

int CommandContext::usageError(const QString &argument, const QString &reason)
{
    // The full usage text follows the reason, so the user sees the right form straight away.
    err << ProgramName << ' ' << command.name << ": " << argument << ": " << reason << '\n'
        << command.usage();
    return ExitUsage;
}
