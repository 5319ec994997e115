#pragma once

#include "PadMapping.h"

#include <QByteArray>


/// Writes PAD 4.0 files (UTF-8) from the company and application profiles.
namespace PadWriter {

/// The whole file: every field of a PAD 4.0 file in its order, empty where
/// the export has no value.
QByteArray document(const PadExport &values);

/// Writes `application` with `company` to `path` (replaced atomically) and
/// returns what the user should know about the file. The PAD file's own
/// address is taken to lie beside the application's info page.
PadExport exportFile(const CompanyProfile &company, const ApplicationProfile &application,
                     const QString &path);

} // namespace PadWriter
