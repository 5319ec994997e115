#pragma once

#include "platform/AnsiText.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

/// What every fuzz target shares: the input as bytes or as text in the data
/// files' code page, and a check that stops the run (libFuzzer keeps the
/// input as a crash file) when a property does not hold.
namespace Fuzz {

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

/// The input decoded as Windows-1252, as the program reads its data files.
inline QString text(const uint8_t *data, size_t size)
{
    return AnsiText::decode(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
}

/// A text with every character outside printable ASCII written as \uXXXX,
/// so a failure message shows exactly what differs.
inline QByteArray escaped(const QString &text)
{
    QByteArray out;
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F && c != u'\\')
            out += char(c.unicode());
        else
            out += "\\u" + QByteArray::number(c.unicode(), 16).rightJustified(4, '0');
    }
    return out;
}

/// Stops with the property's name and, when given, the texts that broke it.
inline void require(bool holds, const char *property, const QString &got = {}, const QString &expected = {})
{
    if (holds)
        return;
    std::fprintf(stderr, "property broken: %s\n", property);
    if (!got.isEmpty() || !expected.isEmpty()) {
        std::fprintf(stderr, "  got:      \"%s\"\n  expected: \"%s\"\n", escaped(got).constData(),
                     escaped(expected).constData());
    }
    std::abort();
}

} // namespace Fuzz
