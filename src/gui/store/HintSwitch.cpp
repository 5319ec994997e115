#include "HintSwitch.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QToolTip>

namespace {

class HintFilter : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ToolTip) {
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// Owned by the application object, so it goes with it (a test may create
// more than one application in turn).
QPointer<HintFilter> &filter()
{
    static QPointer<HintFilter> instance;
    return instance;
}

} // namespace

void HintSwitch::setHintsShown(bool shown)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    QPointer<HintFilter> &current = filter();
    if (shown) {
        delete current.data();
        return;
    }
    if (!current) {
        current = new HintFilter(app);
        app->installEventFilter(current);
    }
    // A tooltip already on the screen goes at once too.
    QToolTip::hideText();
}

bool HintSwitch::hintsShown()
{
    return filter().isNull();
}
