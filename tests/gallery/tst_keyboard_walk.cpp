// Tab through every screen, form, sheet and dialog the gallery renders.

#include "gallery_rows.h"
#include "support/screen_stage.h"

#include "ui/keyboard_nav.h"
#include "ui/theme.h"
#include "platform/secret_store.h"
#include "services/preferences.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QScrollArea>
#include <QtTest>

namespace {
// Hidden whole by a widget drawn over it or over one of its holders (a drawer's scrim).
bool hiddenUnder(QWidget* w, QWidget* scope)
{
    for (QWidget* p = w; p && p != scope; p = p->parentWidget()) {
        const QObjectList& siblings = p->parentWidget()->children();
        for (qsizetype i = siblings.indexOf(p) + 1; i < siblings.size(); ++i) {
            auto* s = qobject_cast<QWidget*>(siblings.at(i));
            if (s && s->isVisible() && !s->testAttribute(Qt::WA_TransparentForMouseEvents)
                && s->geometry().contains(p->geometry()))
                return true;
        }
    }
    return false;
}

// Every widget a user could put the focus on by Tab, found without the reading order.
QList<QWidget*> focusable(QWidget* scope)
{
    QList<QWidget*> out;
    for (QWidget* w : scope->findChildren<QWidget*>()) {
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus
            && !w->focusProxy() && !qobject_cast<QScrollArea*>(w) && KeyboardNav::scopeOf(w) == scope
            && !hiddenUnder(w, scope) && !KeyboardNav::otherThanTheChosen(w))
            out.append(w);
    }
    return out;
}

// The child of `ancestor` holding `w` (w itself when it is a child).
QWidget* childHolding(QWidget* ancestor, QWidget* w)
{
    while (w && w->parentWidget() != ancestor)
        w = w->parentWidget();
    return w;
}

QWidget* commonAncestor(QWidget* a, QWidget* b)
{
    for (QWidget* p = a; p; p = p->parentWidget()) {
        if (p == b || p->isAncestorOf(b))
            return p;
    }
    return nullptr;
}

// `b` reads before `a`: wholly above it, or in its row and wholly to its left.
bool readsBefore(const QRect& b, const QRect& a)
{
    if (b.bottom() < a.top())
        return true;
    const int overlap = qMin(a.bottom(), b.bottom()) - qMax(a.top(), b.top()) + 1;
    const bool sameRow = overlap > 0 && overlap * 2 >= qMin(a.height(), b.height());
    return sameRow && b.right() < a.left();
}

QString describe(const QWidget* w)
{
    return QStringLiteral("%1 '%2' (%3)").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(),
                                              w->accessibleName());
}

// The window's pixels around `w`, where its ring is drawn.
QImage around(QWidget* window, QWidget* w)
{
    const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
    return window->grab(r.adjusted(-3, -3, 3, 3)).toImage();
}
} // namespace

class KeyboardWalkTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { KeyboardNav::install(*qApp); }

    void walk_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<bool>("dark");
        const QList<GalleryEntry>& entries = galleryEntries();
        for (int i = 0; i < entries.size(); ++i) {
            if (!inGalleryShard(i, "KESTRO_WALK_SHARD"))
                continue;
            QTest::newRow(qPrintable(entries.at(i).name)) << i << false;
            // The dark theme for the screens of data entry.
            const QString& name = entries.at(i).name;
            if (name.contains(QLatin1String("form")) || name.contains(QLatin1String("dialog"))
                || name.contains(QLatin1String("sheet")))
                QTest::newRow(qPrintable(name + QStringLiteral(" dark"))) << i << true;
        }
    }

    // Tab visits every focusable widget once, in reading order, and draws the focus.
    void walk()
    {
        QFETCH(int, entry);
        QFETCH(bool, dark);
        const GalleryEntry& e = galleryEntries().at(entry);
        TestEnv env;
        openGalleryBook(env, e);
        ThemeManager::instance().setThemeMode(dark ? ThemeMode::Dark : ThemeMode::Light);
        Theme::apply();

        RootWindow root(e.sizes.first());
        root.window.setObjectName(QStringLiteral("myApp"));
        root.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&root.window));
        if (!e.atRoot)
            root.nav->push(new QWidget);
        root.nav->push(e.make());
        settle();
        // Before the walk, as before a picture: the entry's own least time (a
        // focus the screen moves on its own lands), then until nothing loads,
        // spins or moves.
        const int pump = qMax(e.waitMs, e.focusDelayMs > 0 ? e.focusDelayMs + 100 : 0);
        const auto settled = [&] {
            galleryPump(pump);
            QString why;
            QVERIFY2(gallerySettle(&root.window, 30000, &why), qPrintable(why));
        };
        settled();
        if (QTest::currentTestFailed())
            return;
        if (e.prepare) {
            e.prepare(root.nav->top());
            settle();
            settled();
            if (QTest::currentTestFailed())
                return;
        }

        // The open dialog or sheet, else the window.
        QWidget* scope = &root.window;
        for (QDialog* d : root.window.findChildren<QDialog*>()) {
            if (d->isVisible() && d->isModal() && KeyboardNav::scopeOf(d) == d)
                scope = d;
        }
        const QList<QWidget*> order = KeyboardNav::readingOrder(scope);
        const QList<QWidget*> all = focusable(scope);
        for (QWidget* w : all)
            QVERIFY2(order.contains(w), qPrintable(QStringLiteral("skipped: ") + describe(w)));
        QCOMPARE(order.size(), all.size());
        if (order.isEmpty())
            return;

        // Keys go to the active window: a screen may have shown a popup of its own meanwhile.
        root.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&root.window));
        // The unfocused look of every stop.
        if (QWidget* f = QApplication::focusWidget())
            f->clearFocus();
        QApplication::processEvents();
        QHash<QWidget*, QImage> unfocused;
        for (QWidget* w : order)
            unfocused.insert(w, around(&root.window, w));

        // A side menu is entered at its row of the screen shown (else its first):
        // its rows above that one are reached by Shift+Tab from there, not by the round.
        QWidget* entryArea = nullptr;
        for (QWidget* w : order) {
            for (QWidget* p = w->parentWidget(); p && p != scope; p = p->parentWidget()) {
                if (p->property("tabEntryArea").toBool())
                    entryArea = p;
            }
        }
        QList<QWidget*> aboveEntry;
        QWidget* entryStop = nullptr;
        if (entryArea) {
            QList<QWidget*> inArea;
            for (QWidget* w : order) {
                if (entryArea->isAncestorOf(w))
                    inArea << w;
            }
            for (QWidget* w : inArea) {
                if (w->property("tabEntry").toBool())
                    entryStop = w;
            }
            if (!entryStop && !inArea.isEmpty())
                entryStop = inArea.first();
            // With every stop in the menu, the round runs through all of its rows.
            for (QWidget* w : inArea) {
                if (w == entryStop || inArea.size() == order.size())
                    break;
                aboveEntry << w;
            }
        }

        // Into the scope from nothing, then round it by Tab: every stop once.
        QTest::keyClick(scope->window(), Qt::Key_Tab);
        QList<QWidget*> visited;
        for (int i = 0; i < order.size() - aboveEntry.size(); ++i) {
            QWidget* f = QApplication::focusWidget();
            QVERIFY2(f, qPrintable(QStringLiteral("no focus after %1 tabs").arg(i)));
            if (visited.contains(f)) {
                QStringList missed;
                for (QWidget* w : all) {
                    if (!visited.contains(w) && !aboveEntry.contains(w))
                        missed << describe(w);
                }
                QFAIL(qPrintable(QStringLiteral("tab %1 came back to %2, never reaching %3")
                                     .arg(i)
                                     .arg(describe(f), missed.join(QStringLiteral(", ")))));
            }
            QVERIFY2(all.contains(f) && !aboveEntry.contains(f),
                     qPrintable(QStringLiteral("tab %1 left for %2").arg(i).arg(describe(f))));
            visited.append(f);
            QApplication::processEvents();
            QVERIFY2(around(&root.window, f) != unfocused.value(f),
                     qPrintable(QStringLiteral("focus not drawn on ") + describe(f)));
            QTest::keyClick(f, Qt::Key_Tab);
        }
        QCOMPARE(QApplication::focusWidget(), visited.first()); // round to the start

        // Each step reads on: never to a place wholly above, or left within its row.
        for (int i = 0; i + 1 < visited.size(); ++i) {
            QWidget* a = visited.at(i);
            QWidget* b = visited.at(i + 1);
            QWidget* c = commonAncestor(a, b);
            if (!c || c == a || c == b)
                continue;
            // A round that began at the menu's entry wraps from the last stop to the first.
            if (a == order.last() && b == order.first())
                continue;
            // A stop set last among its siblings (a row's remove button) reads after them wherever it stands.
            if (KeyboardNav::isTabLast(childHolding(c, a)) || KeyboardNav::isTabLast(childHolding(c, b)))
                continue;
            const QRect ra = childHolding(c, a)->geometry();
            const QRect rb = childHolding(c, b)->geometry();
            QVERIFY2(!readsBefore(rb, ra), qPrintable(QStringLiteral("%1 at %2,%3 follows %4 at %5,%6")
                                                          .arg(describe(b))
                                                          .arg(rb.x())
                                                          .arg(rb.y())
                                                          .arg(describe(a))
                                                          .arg(ra.x())
                                                          .arg(ra.y())));
        }
        // Shift+Tab goes back the same way; from outside the side menu it enters at its entry.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        const bool intoArea = entryArea && entryArea->isAncestorOf(visited.last())
                              && !entryArea->isAncestorOf(visited.first());
        QCOMPARE(QApplication::focusWidget(), intoArea ? entryStop : visited.last());
        // The menu's rows above its entry follow by Shift+Tab from it.
        if (!aboveEntry.isEmpty()) {
            entryStop->setFocus(Qt::TabFocusReason);
            for (qsizetype i = aboveEntry.size() - 1; i >= 0; --i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
                QCOMPARE(QApplication::focusWidget(), aboveEntry.at(i));
            }
        }
    }
};

QTEST_MAIN(KeyboardWalkTest)
#include "tst_keyboard_walk.moc"
