/*
 * Turns an HTML page into its forms and their named controls, and compares them with the fields a
 * script sends. parse first refuses pages that are too large, hold NUL bytes or nest too deeply,
 * then parses with gumbo. It walks the tree without recursion and assigns each control to its
 * form, resolving controls outside every form after the walk. sentNames pulls the field names out
 * of a script's name=value text, sameHandler decides whether two URLs reach the same handler, and
 * compare reports sent names the form lacks and required fields the script omits.
 */
#include "FormFields.h"

#include <QHash>
#include <QSet>
#include <QUrl>

#include <gumbo.h>

#include <cctype>
#include <memory>
#include <vector>

namespace FormFields {

namespace {

// Lets a unique_ptr free gumbo's output with the default options it was parsed with.
struct OutputDeleter
{
    void operator()(GumboOutput *output) const { gumbo_destroy_output(&kGumboDefaultOptions, output); }
};

// `present` is set even when the value is empty, which is how the boolean attributes "required"
// and "form" are tested.
QString attribute(const GumboElement &element, const char *name, bool *present = nullptr)
{
    const GumboAttribute *a = gumbo_get_attribute(&element.attributes, name);
    if (present)
        *present = a != nullptr;
    return a ? QString::fromUtf8(a->value) : QString();
}

bool isControl(GumboTag tag)
{
    return tag == GUMBO_TAG_INPUT || tag == GUMBO_TAG_SELECT || tag == GUMBO_TAG_TEXTAREA ||
           tag == GUMBO_TAG_BUTTON;
}

/// A control a person fills in: the "required" attribute means nothing on
/// hidden fields and buttons.
bool canBeRequired(const GumboElement &element)
{
    if (element.tag != GUMBO_TAG_INPUT)
        return element.tag == GUMBO_TAG_SELECT || element.tag == GUMBO_TAG_TEXTAREA;
    // An input without a type yields an empty string here and counts as fillable.
    const QString type = attribute(element, "type").toLower();
    return type != QLatin1String("hidden") && type != QLatin1String("submit") &&
           type != QLatin1String("button") && type != QLatin1String("image") &&
           type != QLatin1String("reset");
}

// Nameless controls are skipped. A repeated name, such as a radio group, stays one field in
// first-seen order and is required if any of its controls is.
void addField(Form &form, const GumboElement &element)
{
    const QString name = attribute(element, "name");
    if (name.isEmpty())
        return;
    bool required = false;
    attribute(element, "required", &required);
    required = required && canBeRequired(element);
    for (Field &f : form.fields) {
        if (f.name == name) {
            f.required = f.required || required;
            return;
        }
    }
    form.fields.append({name, required});
}

// Form-URL decoding: '+' becomes a blank and a valid %XX becomes one byte; the bytes are then read
// as UTF-8. Example: "first%20name+x" gives "first name x", while "%zz" stays literal.
QString decodeName(const QString &name)
{
    QByteArray bytes;
    const QByteArray utf8 = name.toUtf8();
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8.at(i);
        if (c == '+') {
            bytes += ' ';
        } else if (c == '%' && i + 2 < utf8.size() && std::isxdigit(uchar(utf8.at(i + 1))) &&
                   std::isxdigit(uchar(utf8.at(i + 2)))) {
            bytes += char(QByteArray::fromHex(utf8.mid(i + 1, 2)).at(0));
            i += 2;
        } else {
            bytes += c;
        }
    }
    return QString::fromUtf8(bytes);
}

/// A quick upper estimate of how deep a page nests its elements. The HTML5
/// tree builder scans its stack of open elements for many tags, so a page
/// of nothing but "<div>" costs time with the square of its size; such a page
/// is refused before it reaches the parser. Elements the parser closes by
/// themselves (a "<p>" after a "<p>", void elements) do not count.
int nestingEstimate(const QByteArray &html, int limit)
{
    static const QSet<QByteArray> voids = {"area",   "base",  "br",     "col",     "embed", "hr",
                                           "img",    "input", "keygen", "link",    "meta",  "param",
                                           "source", "track", "wbr",    "!doctype"};
    static const QSet<QByteArray> selfClosing = {"p", "li", "option", "dt", "dd", "tr", "td", "th"};
    static const QSet<QByteArray> closesParagraph = {
        "address", "article",  "aside",      "blockquote", "center", "details", "dialog", "dir", "div",
        "dl",      "fieldset", "figcaption", "figure",     "footer", "form",    "h1",     "h2",  "h3",
        "h4",      "h5",       "h6",         "header",     "hgroup", "main",    "menu",   "nav", "ol",
        "p",       "pre",      "section",    "summary",    "table",  "ul",      "li",     "dd",  "dt"};
    // Removes the nearest open element of that name and everything opened after it; with no match
    // nothing changes. Example: [div, p, span] popped to "p" leaves [div].
    const auto popTo = [](std::vector<QByteArray> &stack, const QByteArray &name) {
        for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
            if (*it == name) {
                stack.erase(std::next(it).base(), stack.end());
                return;
            }
        }
    };
    static const QSet<QByteArray> rawText = {"script", "style",   "textarea", "title",    "xmp",
                                             "iframe", "noembed", "noframes", "plaintext"};
    std::vector<QByteArray> open;
    int deepest = 0;
    const qsizetype size = html.size();
    qsizetype i = 0;
    // An unterminated comment ends the scan, and so does a '<' in the last byte.
    while ((i = html.indexOf('<', i)) >= 0 && i + 1 < size) {
        if (html.mid(i, 4) == "<!--") {
            const qsizetype end = html.indexOf("-->", i + 4);
            if (end < 0)
                break;
            i = end + 3;
            continue;
        }
        const bool closing = html.at(i + 1) == '/';
        qsizetype n = i + (closing ? 2 : 1);
        const qsizetype nameStart = n;
        while (n < size && (std::isalnum(uchar(html.at(n))) || (n == nameStart && html.at(n) == '!')))
            ++n;
        QByteArray name = html.mid(nameStart, n - nameStart).toLower();
        const qsizetype tagEnd = html.indexOf('>', n);
        // A '<' without a tag name or closing '>' is stepped past and not counted.
        if (name.isEmpty() || tagEnd < 0) {
            i = n;
            continue;
        }
        i = tagEnd + 1;
        if (closing) {
            popTo(open, name);
            continue;
        }
        if (voids.contains(name) || html.at(tagEnd - 1) == '/')
            continue;
        // Skips the element's text up to its closing tag, or to the end when there is none, so
        // markup inside a script does not count.
        if (rawText.contains(name)) {
            const qsizetype end = html.indexOf("</" + name, i);
            i = end < 0 ? size : end;
            continue;
        }
        // Opening a block element closes any open paragraph first, as the parser does.
        if (closesParagraph.contains(name))
            popTo(open, "p");
        if (selfClosing.contains(name))
            popTo(open, name);
        open.push_back(name);
        deepest = std::max(deepest, int(open.size()));
        // Stops as soon as the limit is passed; the caller needs only to know it was exceeded.
        if (deepest > limit)
            break;
    }
    return deepest;
}

} // namespace

Page parse(const QByteArray &utf8Html, const QString &pageUrl)
{
    Page page;
    // Each check is cheaper than the next, so the costly nesting scan and parse run only on pages
    // that passed the earlier checks.
    if (utf8Html.size() > MaxPageBytes) {
        page.problem = QStringLiteral("the page is larger than %1 KiB").arg(MaxPageBytes / 1024);
        return page;
    }
    if (utf8Html.contains('\0')) {
        page.problem = QStringLiteral("the page holds binary data, not HTML");
        return page;
    }
    if (nestingEstimate(utf8Html, MaxNesting) > MaxNesting) {
        page.problem = QStringLiteral("it nests its elements deeper than %1").arg(MaxNesting);
        return page;
    }
    GumboOptions options = kGumboDefaultOptions;
    // Errors of a broken page are not read; keeping them all costs memory.
    options.max_errors = 50;
    const std::unique_ptr<GumboOutput, OutputDeleter> output(
        gumbo_parse_with_options(&options, utf8Html.constData(), size_t(utf8Html.size())));
    if (!output || !output->root) {
        page.problem = QStringLiteral("the page could not be parsed as HTML");
        return page;
    }
    page.parsed = true;
    const QUrl base(pageUrl);

    // Walk the tree in document order without recursion (a hostile page may
    // nest deeply). Controls inside a form belong to it; a control outside
    // every form belongs to the form named by its "form" attribute, or to the
    // last form before it that holds no control of its own (a form that the
    // parser closed at once, as in "<table><form><tr>...").
    struct Pending
    {
        const GumboNode *node;
        int form; // index of the enclosing form, -1 for none
    };
    std::vector<Pending> stack{{output->root, -1}};
    QHash<QString, int> formsById;
    QList<std::pair<const GumboElement *, int>> orphans; // control, candidate form
    QList<bool> formHasControls;
    int lastEmptyCandidate = -1;
    while (!stack.empty()) {
        const Pending p = stack.back();
        stack.pop_back();
        if (p.node->type != GUMBO_NODE_ELEMENT && p.node->type != GUMBO_NODE_TEMPLATE)
            continue;
        const GumboElement &element = p.node->v.element;
        int form = p.form;
        if (element.tag == GUMBO_TAG_FORM) {
            Form f;
            const QString action = attribute(element, "action").trimmed();
            f.action = action.isEmpty() ? base.toString() : base.resolved(QUrl(action)).toString();
            page.forms.append(f);
            formHasControls.append(false);
            form = int(page.forms.size()) - 1;
            lastEmptyCandidate = form;
            const QString id = attribute(element, "id");
            // When several forms share an id, the first keeps it.
            if (!id.isEmpty() && !formsById.contains(id))
                formsById.insert(id, form);
        } else if (isControl(element.tag)) {
            bool owned = false;
            attribute(element, "form", &owned);
            // A "form" attribute overrides the enclosing form, even for a control inside one.
            if (owned) {
                // Resolved once every form is known.
                orphans.append({&element, -1});
            } else if (form >= 0) {
                addField(page.forms[form], element);
                formHasControls[form] = true;
            } else {
                // The candidate is the last form opened before this control in document order;
                // whether it really lacks controls is checked only once the walk is over.
                orphans.append({&element, lastEmptyCandidate});
            }
        }
        // Children in reverse, so they come off the stack in document order.
        const GumboVector &children = element.children;
        for (unsigned i = children.length; i > 0; --i)
            stack.push_back({static_cast<const GumboNode *>(children.data[i - 1]), form});
    }
    // Example: in "<table><form><tr><td><input name=q>" the parser closes the form at once, so q
    // is an orphan whose candidate holds no controls, and q joins that form. An unknown "form" id
    // drops the control.
    for (const auto &[element, candidate] : std::as_const(orphans)) {
        bool owned = false;
        const QString owner = attribute(*element, "form", &owned);
        const int form = owned ? formsById.value(owner, -1)
                               : (candidate >= 0 && !formHasControls.at(candidate) ? candidate : -1);
        if (form >= 0)
            addField(page.forms[form], *element);
    }
    return page;
}

QStringList sentNames(const QString &script)
{
    QStringList names;
    QString flat = script;
    // Each line becomes a separate pair. Example: "a=1\r\nb=2&a=3" turns into "a=1&b=2&a=3" and
    // gives [a, b].
    flat.remove(QLatin1Char('\r')).replace(QLatin1Char('\n'), QLatin1Char('&'));
    for (const QString &part : flat.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const QString name = decodeName(part.section(QLatin1Char('='), 0, 0).trimmed());
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    return names;
}

bool sameHandler(const QString &a, const QString &b)
{
    const QUrl x(a.trimmed());
    const QUrl y(b.trimmed());
    if (!x.isValid() || !y.isValid())
        return false;
    const auto defaultPort = [](const QUrl &u) {
        return u.port(u.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
    };
    const auto path = [](const QUrl &u) { return u.path().isEmpty() ? QStringLiteral("/") : u.path(); };
    return x.scheme().compare(y.scheme(), Qt::CaseInsensitive) == 0 &&
           x.host().compare(y.host(), Qt::CaseInsensitive) == 0 && defaultPort(x) == defaultPort(y) &&
           path(x) == path(y);
}

// gone keeps the order of `sent`, and requiredUnsent the order of the form's fields.
Drift compare(const Form &form, const QStringList &sent)
{
    Drift drift;
    QSet<QString> names;
    for (const Field &f : form.fields)
        names.insert(f.name);
    for (const QString &name : sent) {
        if (!names.contains(name))
            drift.gone.append(name);
    }
    for (const Field &f : form.fields) {
        if (f.required && !sent.contains(f.name))
            drift.requiredUnsent.append(f.name);
    }
    return drift;
}

} // namespace FormFields
