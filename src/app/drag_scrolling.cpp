/*
 * Turns a left-button press and drag into scrolling, through one event filter on the application
 * that hooks item views and scroll areas as they are polished.
 */
#include "app/drag_scrolling.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QScrollArea>
#include <QScroller>

namespace {

class Grabber : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish) {
            QWidget* viewport = nullptr;
            if (auto* view = qobject_cast<QAbstractItemView*>(watched))
                viewport = view->viewport();
            else if (auto* area = qobject_cast<QScrollArea*>(watched))
                viewport = area->viewport();
            // A widget can be polished again, as after a style sheet change, so a viewport that
            // already has a scroller is left alone.
            if (viewport && !QScroller::hasScroller(viewport))
                QScroller::grabGesture(viewport, QScroller::LeftMouseButtonGesture);
        }
        return false;
    }
};

} // namespace

void DragScrolling::install(QApplication& app)
{
    app.installEventFilter(new Grabber(&app));
}
