#pragma once

// What the main layout's tests share: finding its menu entries, drawer rows
// and layout switch, and clicking as a user would.
#include "views/core/main_layout.h"
#include "widgets/app_drawer.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QtTest>

namespace MainLayoutTest {
inline QString key(const char* k)
{
    return QString::fromLatin1(k);
}

inline QString className(const QWidget* w)
{
    return w ? QString::fromLatin1(w->metaObject()->className()) : QString();
}

inline QString layoutModeText(MainLayout* shell)
{
    auto* button = shell->findChild<QPushButton*>(QStringLiteral("layoutMode"));
    return button && button->isVisible() ? button->text() : QString();
}

inline QAction* menuAction(MainLayout* shell, const QString& title)
{
    for (QAction* top : shell->menuBar()->actions()) {
        for (QAction* a : top->menu()->actions()) {
            if (a->data().toString() == title)
                return a;
        }
    }
    return nullptr;
}

inline QPushButton* drawerRow(AppDrawer* drawer, const QString& title)
{
    for (QPushButton* b : drawer->findChildren<QPushButton*>()) {
        if (b->property("menuTitle").toString() == title)
            return b;
    }
    return nullptr;
}

// Clicks a widget once the layout has placed it, as a user would.
inline void click(QWidget* w)
{
    QVERIFY(w);
    QCoreApplication::processEvents();
    QTest::mouseClick(w, Qt::LeftButton);
    QCoreApplication::processEvents();
}
} // namespace MainLayoutTest
