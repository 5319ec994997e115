// A program that claims the single running copy as sendora does and reports
// what happens on standard output: "second" when another copy runs (and
// ends), else "first"; then, each time a later start wakes it, "woken"
// with whether its window is still minimized and whether it is active.
#include "shell/SingleInstance.h"

#include <QApplication>
#include <QWidget>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    SingleInstance instance;
    if (!instance.claim()) {
        std::puts("second");
        return 0;
    }
    QWidget window;
    window.setWindowTitle(QStringLiteral("probe"));
    window.showMinimized();
    QObject::connect(&instance, &SingleInstance::wakeRequested, &window, [&window] {
        SingleInstance::bringToFront(&window);
        std::printf("woken minimized=%d visible=%d\n", int(window.isMinimized()), int(window.isVisible()));
        std::fflush(stdout);
    });
    std::puts("first");
    std::fflush(stdout);
    return app.exec();
}
