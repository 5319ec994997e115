// Writes the application icon as PNG files for the desktop's icon theme:
// DIR/NxN/apps/NAME.png for the usual sizes. Run at build time.
#include "shell/Artwork.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>

#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("usage: sendora_write_icons DIR NAME\n", stderr);
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    const QString name = QString::fromLocal8Bit(argv[2]);
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        if (!root.mkpath(folder) || !Artwork::logo(size).save(root.filePath(folder + QLatin1Char('/') + name +
                                                                            QStringLiteral(".png")))) {
            std::fprintf(stderr, "sendora_write_icons: cannot write %s\n", qPrintable(root.filePath(folder)));
            return 1;
        }
    }
    return 0;
}
