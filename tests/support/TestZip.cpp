#include "TestZip.h"

#include <QFile>
#include <QTemporaryDir>

#include <zip.h>

QByteArray makeTestZip(const QList<QPair<QString, QByteArray>> &members)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("test.zip"));
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return {};
    for (const auto &[name, bytes] : members) {
        if (name.endsWith(QLatin1Char('/'))) {
            if (zip_dir_add(archive, name.toUtf8().constData(), ZIP_FL_ENC_GUESS) < 0) {
                zip_discard(archive);
                return {};
            }
            continue;
        }
        // libzip reads the buffer when the archive is closed; the list outlives that.
        zip_source_t *source = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        if (!source || zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_GUESS) < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return {};
        }
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        return {};
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
