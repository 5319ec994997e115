/*
 * Writes the archive to a temporary file and has Python's zipfile list it, so the check does not
 * rest on the program's own zip reader; deflatedMember builds the line that listing prints for a
 * member deflated at the highest level, for direct comparison.
 */
#include "ZipListing.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

QStringList zipMembers(const QByteArray &zip)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("z.zip")));
    // A write failure gives one line rather than an empty list, so a comparison fails visibly.
    if (!file.open(QIODevice::WriteOnly) || file.write(zip) != zip.size())
        return {QStringLiteral("(cannot write)")};
    file.close();
    QProcess python;
    // For method 8, flag bits 1–2 equal to 1 mark the highest compression level, which the script
    // prints as "+max".
    python.start(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral(
             "import hashlib, sys, zipfile\n"
             "z = zipfile.ZipFile(sys.argv[1])\n"
             "for i in z.infolist():\n"
             "    level = '+max' if i.compress_type == 8 and (i.flag_bits >> 1) & 3 == 1 else ''\n"
             "    print(i.filename, str(i.compress_type) + level, hashlib.md5(z.read(i)).hexdigest())\n"),
         file.fileName()});
    python.waitForFinished(30000);
    // Standard error is appended so a reader's traceback shows up as lines in the list.
    const QString out = QString::fromUtf8(python.readAllStandardOutput() + python.readAllStandardError());
    return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString deflatedMember(const QString &name, const QByteArray &bytes)
{
    // Mirrors the script's print format; toHex gives lowercase hex like hexdigest.
    return name + QStringLiteral(" 8+max ") +
           QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}
