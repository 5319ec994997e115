#pragma once

#include <QString>
#include <QStringView>

/// Text that came from outside (a server's reply or reason phrase, an
/// answer's lines, a name from an archive or a site list) as the program
/// shows it: on the terminal, in the window's lists, in the report pages and
/// in JSON. A control character there could retitle or clear a terminal, or
/// hide text; every one of them (C0, DEL and C1) is shown as "\x" and two
/// hexadecimal digits ("\x1b") instead. Line ends are control characters too:
/// text that holds lines is split first.
namespace VisibleText {

inline bool isControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

/// `text` with every control character made visible.
QString of(QStringView text);
/// The same with tabs kept, for the lines of a document they indent.
QString ofDocumentLine(QStringView text);

} // namespace VisibleText
