#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

/// A zip archive with exactly these members, names as given (folders, "../"
/// and control characters included), written with libzip; empty on failure.
QByteArray makeTestZip(const QList<QPair<QString, QByteArray>> &members);

/// `zip` with the uncompressed size of every member, in its local header and
/// in the central directory alike, replaced by `claimed`: an archive whose
/// headers lie about what its members inflate to. Empty when `zip` is not a
/// plain archive of stored sizes (no data descriptors, no zip64).
QByteArray withClaimedSizes(const QByteArray &zip, quint32 claimed);
