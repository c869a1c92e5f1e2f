/*
 * Checks the screen stack: pushing, popping with a result, replacing, clearing, and finding the
 * navigator a widget belongs to. The tests follow three things together, namely the order of the
 * stack, who gets a result, and whether screens that left are really deleted. Deletion is
 * deferred, so a test calls flushDeletes() before it looks at its QPointers.
 */
#include "ui/navigator.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Made without a parent: the navigator it is pushed to takes it over and deletes it when it leaves
// the stack. The object name is what names() reports.
QWidget* screen(const QString& name)
{
    auto* w = new QLabel(name);
    w->setObjectName(name);
    return w;
}

// Lists the stack from the bottom up, so the last name is the screen on top.
QStringList names(const Navigator& nav)
{
    QStringList out;
    for (QWidget* w : nav.screens())
        out << w->objectName();
    return out;
}

// Lets deleteLater() run.
void flushDeletes()
{
    // Deferred deletions are sent explicitly, because processEvents() alone does not run them when
    // no event loop is active, as in a test function.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}
} // namespace

class TestNavigator : public QObject {
    Q_OBJECT
private slots:
    void pushAndPopWithResult()
    {
        Navigator nav;
        nav.resize(400, 300);
        nav.show();
        // Created before the first push, so the expected count of 3 is two pushes and one pop.
        QSignalSpy changed(&nav, &Navigator::stackChanged);
        nav.push(screen("register"));
        QList<QVariant> results;
        QPointer<QWidget> form = screen("form");
        nav.push(form, [&results](const QVariant& r) { results << r; });
        QCOMPARE(names(nav), (QStringList{"register", "form"}));
        QCOMPARE(nav.top(), form.data());
        QCOMPARE(nav.currentWidget(), form.data());
        QVERIFY(nav.canPop());

        QVERIFY(nav.pop(QStringLiteral("saved")));
        QCOMPARE(results, (QList<QVariant>{QStringLiteral("saved")}));
        QCOMPARE(names(nav), QStringList{"register"});
        QCOMPARE(nav.currentWidget()->objectName(), QStringLiteral("register"));
        flushDeletes();
        QVERIFY(form.isNull()); // a popped screen is deleted
        QCOMPARE(changed.count(), 3);
    }

    void popWithoutResultGivesEmptyResult()
    {
        Navigator nav;
        nav.push(screen("a"));
        // Starts as a valid value, so the invalid one at the end shows that the handler ran and
        // was given an empty result.
        QVariant got = QStringLiteral("untouched");
        int calls = 0;
        nav.push(screen("b"), [&](const QVariant& r) { got = r; ++calls; });
        QVERIFY(nav.pop());
        QCOMPARE(calls, 1);
        QVERIFY(!got.isValid());
    }

    void lastScreenIsNotPopped()
    {
        Navigator nav;
        QPointer<QWidget> only = screen("only");
        nav.push(only);
        QVERIFY(!nav.canPop());
        // Even with a result to hand over, the pop is refused and returns false, and the screen
        // stays alive.
        QVERIFY(!nav.pop(1));
        flushDeletes();
        QVERIFY(!only.isNull());
        QCOMPARE(nav.top(), only.data());
    }

    void resultHandlerMayOpenAnotherScreen()
    {
        Navigator nav;
        nav.push(screen("register"));
        // The handler pushes while pop() is still at work. The stack ends as "register", "next"
        // only if the form is taken off and not the newly pushed screen.
        nav.push(screen("form"), [&nav](const QVariant&) { nav.push(screen("next")); });
        nav.pop(true);
        QCOMPARE(names(nav), (QStringList{"register", "next"}));
        QCOMPARE(nav.currentWidget()->objectName(), QStringLiteral("next"));
    }

    void replaceSwapsTheTopWithAFade()
    {
        Navigator nav;
        nav.resize(400, 300);
        nav.show();
        nav.push(screen("base"));
        int calls = 0;
        QPointer<QWidget> splash = screen("splash");
        nav.push(splash, [&calls](const QVariant&) { ++calls; });
        QPointer<QWidget> login = screen("login");
        // The second argument is the fade's length in milliseconds. The stack and current widget
        // change at once; only the opacity runs on, and the effect is removed when it ends.
        nav.replace(login, 300);
        QCOMPARE(names(nav), (QStringList{"base", "login"}));
        QCOMPARE(nav.currentWidget(), login.data());
        // Comes in from transparent.
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(login->graphicsEffect());
        QVERIFY(effect);
        QVERIFY(effect->opacity() < 0.5);
        QTRY_VERIFY_WITH_TIMEOUT(login->graphicsEffect() == nullptr, 3000);
        flushDeletes();
        QVERIFY(splash.isNull());
        QCOMPARE(calls, 0); // a replaced screen answers nobody
        // Going back cannot reach the replaced screen.
        QVERIFY(nav.pop());
        QCOMPARE(names(nav), QStringList{"base"});
    }

    void replaceWithoutFade()
    {
        Navigator nav;
        nav.push(screen("a"));
        // Replacing works on the only screen too, where pop() would refuse, and without a length
        // no opacity effect is set.
        nav.replace(screen("b"));
        QCOMPARE(names(nav), QStringList{"b"});
        QVERIFY(!nav.top()->graphicsEffect());
    }

    void pushAndClearLeavesOneScreen()
    {
        Navigator nav;
        QList<QPointer<QWidget>> old;
        int calls = 0;
        for (const char* n : {"login", "main", "accounts"}) {
            old << QPointer<QWidget>(screen(n));
            nav.push(old.last(), [&calls](const QVariant&) { ++calls; });
        }
        // Created after the three pushes, so it counts the clearing alone: one signal although
        // three screens go, and none of their handlers is called.
        QSignalSpy changed(&nav, &Navigator::stackChanged);
        nav.pushAndClear(screen("dashboard"));
        QCOMPARE(names(nav), QStringList{"dashboard"});
        QVERIFY(!nav.canPop());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(calls, 0);
        flushDeletes();
        for (const auto& w : old)
            QVERIFY(w.isNull());
    }

    void navigatorOfAWidget()
    {
        Navigator root;
        Navigator::setRoot(&root);
        Navigator inner;
        auto* page = screen("page");
        auto* child = new QLabel(page);
        inner.push(page);
        // A widget deep inside a page finds the navigator that holds the page, even with another
        // set as root; one outside any navigator falls back to the root.
        QCOMPARE(Navigator::of(child), &inner);
        QCOMPARE(Navigator::of(page), &inner);
        QLabel orphan;
        QCOMPARE(Navigator::of(&orphan), &root);
        QCOMPARE(Navigator::root(), &root);
        // The root is static and points at a local object here, so it is reset before that object
        // goes out of scope.
        Navigator::setRoot(nullptr);
    }
};

QTEST_MAIN(TestNavigator)
#include "tst_navigator.moc"
