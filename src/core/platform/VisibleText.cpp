/*
 * Makes control characters visible as "\x" escapes through one helper. Both entry points call it
 * and differ only in whether tabs stay.
 */
#include "VisibleText.h"

namespace {

QString visible(QStringView text, bool keepTabs)
{
    const auto shown = [keepTabs](char16_t c) {
        return !VisibleText::isControl(c) || (keepTabs && c == u'\t');
    };
    // If no character needs escaping, the text is returned as a copy without rebuilding it.
    qsizetype first = 0;
    while (first < text.size() && shown(text[first].unicode()))
        ++first;
    if (first == text.size())
        return text.toString();
    QString out;
    out.reserve(text.size() + 8);
    out += text.first(first);
    for (qsizetype i = first; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (shown(c)) {
            out += QChar(c);
            continue;
        }
        static constexpr char Hex[] = "0123456789abcdef";
        out += QLatin1String("\\x");
        // Two hex digits are enough because a control character is at most 0x9F: ESC (0x1B)
        // becomes "\x1b".
        out += QLatin1Char(Hex[c >> 4]);
        out += QLatin1Char(Hex[c & 0xF]);
    }
    return out;
}

} // namespace

QString VisibleText::of(QStringView text)
{
    return visible(text, false);
}

QString VisibleText::ofDocumentLine(QStringView text)
{
    return visible(text, true);
}
