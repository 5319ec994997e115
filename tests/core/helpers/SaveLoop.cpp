// Saves one file over and over through the data-file layer, alternating two
// contents, until it is killed. The kill test uses it to stop a save at every
// possible moment. With --report it saves as report pages are saved, with
// --frequent as the run saves the site list after each site.
#include "platform/DataFiles.h"

#include <QByteArray>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QByteArray mode = argc == 3 ? QByteArray(argv[2]) : QByteArray();
    if (argc < 2 || argc > 3 || (argc == 3 && mode != "--report" && mode != "--frequent")) {
        std::fprintf(stderr, "usage: save_loop FILE [--report | --frequent]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const auto save = mode == "--report"     ? &DataFiles::writeReport
                      : mode == "--frequent" ? &DataFiles::writeFrequent
                                             : &DataFiles::write;
    const QByteArray contents[2] = {QByteArray(256 * 1024, 'a'), QByteArray(384 * 1024, 'b')};
    for (unsigned long i = 0;; ++i) {
        save(path, contents[i % 2]);
        if (i == 0) {
            std::puts("saving");
            std::fflush(stdout);
        }
    }
}
