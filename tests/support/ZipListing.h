#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

/// The members of a zip archive as Python's zipfile reads them (not the
/// program): "NAME METHOD MD5" each, in the archive's order, the method 8 for
/// deflate with "+max" after it when the archive says it was compressed at
/// the highest level; the reader's complaint when the bytes are no archive.
QStringList zipMembers(const QByteArray &zip);

/// A member line as zipMembers gives it for `bytes` deflated at the highest level.
QString deflatedMember(const QString &name, const QByteArray &bytes);
