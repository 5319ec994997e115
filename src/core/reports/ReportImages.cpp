/*
 * Names the report pages' two pictures and copies each one missing from the images directory out
 * of the program's resources, leaving existing files alone.
 */
#include "ReportImages.h"

#include "platform/DataFiles.h"
#include "platform/FileError.h"

namespace ReportImages {

QString logo()
{
    return QStringLiteral("snsr.jpg");
}

QString background()
{
    return QStringLiteral("back.jpg");
}

QString builtIn(const QString &name)
{
    return QStringLiteral(":/reports/images/") + name;
}

void install(const QString &imagesDirectory)
{
    for (const QString &name : {logo(), background()}) {
        const QString target = imagesDirectory + name;
        if (DataFiles::exists(target))
            continue;
        // A failed copy is swallowed, so install never throws FileError and still tries the next
        // picture.
        try {
            DataFiles::copy(builtIn(name), target);
        } catch (const FileError &) {
        }
    }
}

} // namespace ReportImages
