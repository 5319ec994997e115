#pragma once

#include <QApplication>

/// The program's QApplication. An error that escapes an event handler is
/// shown by the general error handler instead of crossing the event loop;
/// the program goes on.
class Application : public QApplication
{
    Q_OBJECT

public:
    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};
