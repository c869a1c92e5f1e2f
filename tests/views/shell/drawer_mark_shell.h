#pragma once

// What the drawer-mark tests share: the shell at the real window's size, the
// drawer shown in it, and one row's round: a screen opened from the drawer
// (by a click or by Enter), after a save, a delete or a closed form, with its
// row alone marked and in sight, and Shift+Tab from the page's first stop
// landing on that row.
#include "services/admin/admin_access.h"
#include "support/register_cells.h"
#include "support/test_env.h"
#include "ui/keyboard_nav.h"
#include "ui/notice.h"
#include "views/core/main_layout.h"
#include "views/shell/main_layout_helpers.h"
#include "views/shell/shell_fixture.h"
#include "widgets/app_drawer.h"
#include "widgets/custom_app_bar.h"
#include "widgets/register_frame.h"
#include "widgets/responsive_layout.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>

namespace DrawerMark {
using namespace MainLayoutTest;

inline QWidget* focused() { return QApplication::focusWidget(); }

inline QString nameOf(const QWidget* w)
{
    if (!w)
        return QStringLiteral("nothing");
    const QString title = w->property("menuTitle").toString();
    return QString::fromLatin1(w->metaObject()->className()) + u' ' + (title.isEmpty() ? w->objectName() : title);
}

// The drawer shown in the window now.
inline AppDrawer* shownDrawer(QWidget& window)
{
    for (AppDrawer* d : window.findChildren<AppDrawer*>()) {
        if (d->isVisible())
            return d;
    }
    return nullptr;
}

inline QStringList highlighted(const AppDrawer* drawer)
{
    QStringList out;
    for (QPushButton* b : drawer->findChildren<QPushButton*>()) {
        if (b->property("menuTitle").isValid() && b->property("highlighted").toBool())
            out << b->property("menuTitle").toString();
    }
    return out;
}

// The shell at the real window's size, and the screen shown on it once its rows are read.
struct Shell {
    RootWindow root{QSize(1366, 768)};

    bool start()
    {
        root.window.activateWindow();
        if (!QTest::qWaitForWindowActive(&root.window))
            return false;
        root.nav->push(new MainLayout);
        settle();
        return true;
    }

    // Opens `title` from the drawer shown: a click, or Enter on its row.
    bool open(const QString& title, bool byKey)
    {
        AppDrawer* drawer = shownDrawer(root.window);
        QPushButton* row = drawer ? drawerRow(drawer, title) : nullptr;
        if (!row)
            return false;
        const qsizetype before = root.nav->count();
        QCoreApplication::processEvents();
        if (byKey) {
            row->setFocus(Qt::TabFocusReason);
            QTest::keyClick(row, Qt::Key_Return);
        } else {
            QTest::mouseClick(row, Qt::LeftButton);
        }
        settle();
        return root.nav->count() == before + 1;
    }

    // The rows of the register shown are read.
    bool loaded()
    {
        auto* frame = root.nav->top()->findChild<RegisterFrame*>();
        if (!frame || !QTest::qWaitFor([frame] { return !frame->isLoading(); }, 5000))
            return false;
        settle();
        return true;
    }
};

inline void answerDelete(QWidget& window)
{
    for (QDialog* d : window.findChildren<QDialog*>(QStringLiteral("confirmDialog"))) {
        if (d->isVisible())
            d->findChild<QPushButton*>(QStringLiteral("delete"))->click();
    }
}

// The rows of one path ("click", "enter") for every screen of the drawer.
inline void addScreenRows(const QString& path)
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("path");
    for (const QString& title : expectedDrawerTitles()) {
        if (title == QLatin1String("Dashboard"))
            continue;
        if (path == QLatin1String("click"))
            QTest::addRow("%s, clicked in the dashboard's drawer", qPrintable(title)) << title << path;
        else
            QTest::addRow("%s, Enter in another screen's drawer", qPrintable(title)) << title << path;
    }
}

// One row: `title` opened by `path` ("click", "enter", "save", "delete", "form").
inline void markedAndEntered(const QString& title, const QString& path)
{
    TestEnv env;
    if (path == "delete")
        env.insert("product_categories", {{"name", "Paddy"}, {"type", "Raw_Crop"}});
    Shell shell;
    QVERIFY(shell.start());
    if (path == "enter") {
        const QString other = title == QLatin1String("Parties & Ledgers") ? QStringLiteral("Chart of Accounts")
                                                                          : QStringLiteral("Parties & Ledgers");
        QVERIFY(shell.open(other, false));
        QVERIFY(shell.open(title, true));
    } else {
        QVERIFY(shell.open(title, false));
    }
    QWidget* page = shell.root.nav->top();
    if (path == "save" || path == "delete")
        QVERIFY(shell.loaded());
    if (path == "save") {
        page->findChild<QPushButton*>(QStringLiteral("newCategory"))->click();
        QWidget* form = shell.root.nav->top();
        QVERIFY(form != page);
        form->findChild<QLineEdit*>(QStringLiteral("nameController"))->setText(QStringLiteral("Rice"));
        auto* type = form->findChild<QComboBox*>(QStringLiteral("selectedType"));
        type->setCurrentIndex(1);
        emit type->activated(1);
        form->findChild<QPushButton*>(QStringLiteral("saveCategory"))->click();
        QTRY_COMPARE(shell.root.nav->top(), page);
        QVERIFY(shell.loaded());
        QCOMPARE(Notice::last().text, QString("Category saved!"));
    } else if (path == "delete") {
        auto* frame = page->findChild<RegisterFrame*>();
        QVERIFY(clickAction(frame, 0, "deleteCategory"));
        answerDelete(shell.root.window);
        QTRY_COMPARE(Notice::last().text, QString("Category deleted"));
        QVERIFY(shell.loaded());
    } else if (path == "form") {
        // A form of the register's, naming itself as such forms do, closes with what it saved.
        auto* form = new ResponsiveLayout(new QWidget, QStringLiteral("New Entry"),
                                          new CustomAppBar(QStringLiteral("New Entry")));
        shell.root.nav->push(form);
        settle();
        QVERIFY(shell.root.nav->pop(Navigator::savedResult(7)));
        settle();
    }
    QCOMPARE(shell.root.nav->top(), page);
    AppDrawer* drawer = shownDrawer(shell.root.window);
    QVERIFY(drawer);
    QCOMPARE(highlighted(drawer), QStringList{title});
    QCOMPARE(drawer->highlightedTitle(), title);
    // And the marked row is in sight, however far down the menu it is.
    auto* menu = drawer->findChild<QScrollArea*>(QStringLiteral("drawerMenu"));
    QVERIFY(menu);
    QPushButton* marked = drawerRow(drawer, title);
    QTRY_VERIFY2(marked->mapTo(menu->viewport(), QPoint(0, 0)).y() >= 0
                     && marked->mapTo(menu->viewport(), QPoint(0, marked->height())).y()
                            <= menu->viewport()->height(),
                 qPrintable(QStringLiteral("row at %1, menu %2 high")
                                .arg(marked->mapTo(menu->viewport(), QPoint(0, 0)).y())
                                .arg(menu->viewport()->height())));

    // Shift+Tab from the page's first stop enters the drawer at the marked row.
    QList<QWidget*> stops;
    for (QWidget* w : KeyboardNav::readingOrder(&shell.root.window)) {
        if (page->isAncestorOf(w))
            stops << w;
    }
    QVERIFY(!stops.isEmpty());
    stops.first()->setFocus(Qt::TabFocusReason);
    QCOMPARE(focused(), stops.first());
    QTest::keyClick(focused(), Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY2(focused() == drawerRow(drawer, title), qPrintable(nameOf(focused())));
}
} // namespace DrawerMark
