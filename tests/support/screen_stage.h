#pragma once

// A root window with its navigator, and a stage on it for pushing the screen
// under test and recording how that screen closes.

#include "ui/navigator.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>

#include <utility>

// The application window as the program builds it: a navigator filling it,
// made the root navigator while the window lives.
struct RootWindow {
    QWidget window;
    Navigator* nav;
    explicit RootWindow(QSize size = QSize(1280, 800))
    {
        auto* lay = new QVBoxLayout(&window);
        lay->setContentsMargins(0, 0, 0, 0);
        nav = new Navigator(&window);
        lay->addWidget(nav);
        Navigator::setRoot(nav);
        window.resize(size);
        window.show();
    }
    ~RootWindow() { Navigator::setRoot(nullptr); }
    RootWindow(const RootWindow&) = delete;
    RootWindow& operator=(const RootWindow&) = delete;
};

// A root window whose stack starts with a blank screen (unless Alone), so a
// pushed screen can close and hand back its result.
struct ScreenStage : RootWindow {
    enum Base { BlankBase, Alone };

    QVariant result;
    bool returned = false;

    explicit ScreenStage(Base base = BlankBase, QSize size = QSize(1280, 800))
        : RootWindow(size)
    {
        if (base == BlankBase)
            nav->push(new QWidget);
    }

    template <typename Screen, typename... Args>
    Screen* push(Args&&... args)
    {
        return pushScreen(new Screen(std::forward<Args>(args)...));
    }

    template <typename Screen>
    Screen* pushScreen(Screen* screen)
    {
        nav->push(screen, [this](const QVariant& r) {
            result = r;
            returned = true;
        });
        return screen;
    }
};

// The first visible widget of type T (named `name`, when given) in the
// window holding `w`: the open dialog or picker of a test.
template <typename T>
T* visibleIn(const QWidget* w, const QString& name = QString())
{
    QWidget* top = w->window();
    const QList<T*> found = name.isNull() ? top->findChildren<T*>() : top->findChildren<T*>(name);
    for (T* t : found) {
        if (t->isVisible())
            return t;
    }
    return nullptr;
}
