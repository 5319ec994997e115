// An engine archive from outside, its member names and what they inflate to.
// Any text as a member name is either unpacked under a plain name (its last
// part, no folder, not hidden, no control character) or skipped with a
// reason. Any bytes as an archive unpack, with small limits, into nothing but
// plain files of that folder, never more members, bytes per member or bytes
// in all than the limits allow, whatever the headers claim.

#include "FuzzSupport.h"
#include "platform/ZipReader.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>

namespace {

void checkName(const QString &member)
{
    QString reason;
    const QString target = ZipReader::targetName(member, &reason);
    Fuzz::require(target.isEmpty() != reason.isEmpty(),
                  "a member is either unpacked or skipped with a reason", member);
    if (target.isEmpty())
        return;
    Fuzz::require(member.endsWith(target), "the name unpacked is the member's last part", target, member);
    Fuzz::require(!target.contains(QLatin1Char('/')) && !target.contains(QLatin1Char('\\')),
                  "no folder in a name unpacked", target);
    Fuzz::require(!target.startsWith(QLatin1Char('.')), "no hidden, \".\" or \"..\" name unpacked", target);
    Fuzz::require(std::none_of(target.begin(), target.end(),
                               [](QChar c) { return c.category() == QChar::Other_Control; }),
                  "no control character in a name unpacked", target);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = Fuzz::bytes(data, size);
    checkName(QString::fromUtf8(input));

    ZipReader::Limits limits;
    limits.memberBytes = 64 * 1024;
    limits.totalBytes = 160 * 1024;
    limits.members = 32;
    ZipReader zip;
    zip.setLimits(limits);
    if (!zip.openBytes(input))
        return 0;
    for (int i = 0; i < std::min(zip.memberCount(), limits.members); ++i)
        checkName(zip.memberName(i));

    QTemporaryDir parent;
    const QString folder = parent.filePath(QStringLiteral("unpack"));
    if (!parent.isValid() || !QDir().mkdir(folder))
        return 0;
    const bool whole = zip.extractAll(folder);
    Fuzz::require(whole == (zip.failure() == ZipReader::Failure::None), "a failure is told");

    Fuzz::require(QDir(parent.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot) ==
                      QStringList{QStringLiteral("unpack")},
                  "nothing is written beside the folder");
    const QFileInfoList files =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    Fuzz::require(files.size() <= limits.members, "no more files than the member limit");
    qint64 total = 0;
    for (const QFileInfo &file : files) {
        Fuzz::require(file.isFile() && !file.isSymLink(), "only plain files are written", file.fileName());
        Fuzz::require(ZipReader::targetName(file.fileName()) == file.fileName(),
                      "only plain names are written", file.fileName());
        Fuzz::require(file.size() <= limits.memberBytes, "no file beyond the member limit", file.fileName());
        total += file.size();
    }
    Fuzz::require(total <= limits.totalBytes, "no more bytes than the total limit");
    if (zip.memberCount() > limits.members)
        Fuzz::require(!whole && files.isEmpty(),
                      "an archive with too many members is refused before it unpacks");
    return 0;
}
