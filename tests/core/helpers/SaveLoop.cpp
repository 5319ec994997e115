// Saves one file over and over through the data-file layer, alternating two
// contents, until it is killed. The kill test uses it to stop a save at every
// possible moment. With --report it saves as report pages are saved.
#include "platform/DataFiles.h"

#include <QByteArray>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const bool report = argc == 3 && QByteArray(argv[2]) == "--report";
    if (argc != 2 && !report) {
        std::fprintf(stderr, "usage: save_loop FILE [--report]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const auto save = report ? &DataFiles::writeReport : &DataFiles::write;
    const QByteArray contents[2] = {QByteArray(256 * 1024, 'a'), QByteArray(384 * 1024, 'b')};
    for (unsigned long i = 0;; ++i) {
        save(path, contents[i % 2]);
        if (i == 0) {
            std::puts("saving");
            std::fflush(stdout);
        }
    }
}
