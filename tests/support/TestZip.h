#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

/// A zip archive with exactly these members, names as given (folders, "../"
/// and control characters included), written with libzip; empty on failure.
QByteArray makeTestZip(const QList<QPair<QString, QByteArray>> &members);
