#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

/// The forms of a web page as a browser's HTML parser sees them (gumbo, the
/// HTML5 parsing algorithm, so broken markup reads as a browser reads it),
/// and the names an engine's HTTP script sends. Decides form drift: the
/// fields the script sends that the form no longer has, and the fields the
/// form requires that the script does not send.
namespace FormFields {

struct Field
{
    QString name;
    /// The control carries the "required" attribute (and is one a person fills in).
    bool required = false;
};

struct Form
{
    /// The action resolved against the page's address (the page itself when empty).
    QString action;
    QList<Field> fields;
};

struct Page
{
    /// False when the text could not be read as HTML; `problem` tells why.
    bool parsed = false;
    QString problem;
    QList<Form> forms;
};

/// The most text a page may have to be read (bytes of UTF-8).
constexpr qsizetype MaxPageBytes = 1024 * 1024;
/// The deepest nesting of elements a page may have to be read; real pages
/// stay far below it, a hostile one would cost the parser minutes.
constexpr int MaxNesting = 1000;

/// Parses an HTML page given as UTF-8; `pageUrl` resolves relative actions.
Page parse(const QByteArray &utf8Html, const QString &pageUrl);

/// The field names of a form script ("name=value&other=..."), in order,
/// each once; "%XX" and "+" in a name are decoded as a form encodes them.
QStringList sentNames(const QString &script);

/// True when two addresses name the same form handler: scheme, host (any
/// letter case), port and path equal; the query and fragment do not count.
bool sameHandler(const QString &a, const QString &b);

struct Drift
{
    /// Sent by the script, absent from the form.
    QStringList gone;
    /// Required by the form, not sent by the script.
    QStringList requiredUnsent;
    bool none() const { return gone.isEmpty() && requiredUnsent.isEmpty(); }
};
Drift compare(const Form &form, const QStringList &sent);

} // namespace FormFields
