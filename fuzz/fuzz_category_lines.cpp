// Category lines: the input is a category file. Every line divides into the
// value submitted (a start of the line) and the text shown (an end of it);
// a line made of a value, `">` and a shown text divides back into the two.

#include "FuzzSupport.h"
#include "engines/SiteEngine.h"

#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList lines = AnsiText::splitLines(Fuzz::text(data, size));
    const QString pair = QStringLiteral("\">");
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        const QString shown = CategoryLine::shownText(line);
        const QString value = CategoryLine::value(line);
        Fuzz::require(line.endsWith(shown) && (shown.isEmpty() == line.isEmpty()),
                      "the shown text is a non-empty end of the line", shown, line);
        Fuzz::require(line.startsWith(value) && (value.isEmpty() == line.isEmpty()),
                      "the value is a non-empty start of the line", value, line);
        if (!line.contains(pair)) {
            Fuzz::require(shown == line && value == line, "a line without the pair is both value and text",
                          line);
        }

        // This line without '>' as a value, the next line as the shown text.
        QString madeValue = line;
        madeValue.remove(u'>');
        const QString madeShown = lines.value(i + 1);
        if (madeValue.isEmpty() || madeShown.isEmpty())
            continue;
        const QString made = madeValue + pair + madeShown;
        Fuzz::require(CategoryLine::value(made) == madeValue, "a made line gives its value back",
                      CategoryLine::value(made), madeValue);
        Fuzz::require(CategoryLine::shownText(made) == madeShown, "a made line gives its shown text back",
                      CategoryLine::shownText(made), madeShown);
    }
    return 0;
}
