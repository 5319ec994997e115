#pragma once

#include <QMap>
#include <QString>
#include <QTemporaryDir>

#include "QtPrinters.h"

/// A fresh data root in a temporary directory, removed afterwards.
class TempDataRoot
{
public:
    TempDataRoot();
    const QString &path() const { return m_path; }
    /// path() + "/" + relative
    QString file(const QString &relative) const;
    /// Writes raw bytes, creating directories on the way.
    void writeBytes(const QString &relative, const QByteArray &bytes) const;
    QByteArray readBytes(const QString &relative) const;
    /// Every file of the tree (relative path) with its bytes, to show that an
    /// action wrote nothing.
    QMap<QString, QByteArray> snapshot() const;
    /// The permission bits (07777) of every folder and file of the tree by
    /// relative path, folders ending in "/"; the root itself is not listed.
    QMap<QString, unsigned> permissions() const;

private:
    QTemporaryDir m_dir;
    QString m_path;
};
