// A screen that stays open after its save (the settings screens, the firm
// profile, the cash register, the till) takes what it saved as its new
// starting point before the save's hold ends. A way out taken during the
// save or after it then leaves without "Discard changes?"; after a save that
// failed it still asks, and so it does once the saved values are changed again.
#include "support/discard_question.h"
#include "support/screen_stage.h"
#include "support/signed_in.h"
#include "support/slow_disk.h"
#include "support/test_env.h"
#include "ui/held_keys.h"
#include "ui/keyboard_nav.h"
#include "ui/notice.h"
#include "ui/screen_catalogue.h"
#include "views/core/main_layout.h"
#include "views/pos/pos_register_screen.h"
#include "views/pos/pos_terminal_screen.h"
#include "widgets/form_frame.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

template <typename T>
T* shownNamed(const QWidget* in, const QString& name)
{
    for (T* w : in->findChildren<T*>(name)) {
        if (w->isVisible())
            return w;
    }
    return nullptr;
}

void retype(QLineEdit* edit, const QString& text)
{
    QVERIFY(edit);
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// One screen that stays open after saving: how it is made ready, changed
// and saved, what a failing disk refuses of it, and what it shows once saved.
struct Staying {
    const char* name;
    QString title; // its catalogue title
    std::function<void(TestEnv&)> books = {};
    std::function<bool(QWidget*)> ready;
    std::function<void(QWidget*)> change;
    QString save; // its save button
    QString failing; // the statement that makes its save fail
    // The entry that changed and what it shows once the save has landed (none: not checked).
    QString entry = {};
    QString stored = {};
    // Its save leaves a question in front (the till's receipt), over every way out but those taken during it.
    bool answersInFront = false;
    // A way out taken while it writes waits for the write. The register's
    // shift is written under an opening's hold, which holds no way out.
    bool holdsDuring = true;
    // A change once saved, where the entry first changed no longer shows (none: the first change again).
    std::function<void(QWidget*)> changeAfter = {};
};

bool frameReady(QWidget* screen)
{
    auto* frame = screen->findChild<FormFrame*>();
    return frame && !frame->isLoading();
}

QString refusing(const char* when, const char* table)
{
    return QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON %2 BEGIN SELECT RAISE(ABORT, 'disk full'); END")
        .arg(QLatin1String(when), QLatin1String(table));
}

const QList<Staying>& stayingScreens()
{
    static const QList<Staying> all = {
        {"communications", QStringLiteral("WhatsApp API"), {}, frameReady,
         [](QWidget* s) { retype(s->findChild<QLineEdit*>(QStringLiteral("smsApiKey")), QStringLiteral("  sms-key-42 ")); },
         QStringLiteral("saveSettings"), refusing("INSERT", "communications"), QStringLiteral("smsApiKey"),
         QStringLiteral("sms-key-42")},
        {"firm profile", QStringLiteral("Firm Profile"), {}, frameReady,
         [](QWidget* s) {
             retype(s->findChild<QLineEdit*>(QStringLiteral("businessNameController")), QStringLiteral(" Sharma Traders "));
         },
         QStringLiteral("updateProfile"), refusing("UPDATE", "company_profile"),
         QStringLiteral("businessNameController"), QStringLiteral("Sharma Traders")},
        {"cash register", QStringLiteral("POS Register"), {},
         [](QWidget* s) { return !static_cast<PosRegisterScreen*>(s)->isLoading(); },
         [](QWidget* s) { retype(s->findChild<QLineEdit*>(QStringLiteral("openingCashController")), QStringLiteral("500")); },
         QStringLiteral("openShift"), refusing("INSERT", "pos_registers"), {}, {}, false, false,
         [](QWidget* s) { retype(s->findChild<QLineEdit*>(QStringLiteral("countedCashController")), QStringLiteral("450")); }},
        {"till", QStringLiteral("Open Terminal"),
         [](TestEnv& env) {
             env.insert("accounts", {{"name", "Walk-in Customer"}, {"type", "Customer"}});
             env.insert("products", {{"name", "Basmati"}, {"sale_price", 50.0}, {"is_active", 1}, {"tenant_id", 1}});
         },
         [](QWidget* s) { return !static_cast<PosTerminalScreen*>(s)->state().isLoading; },
         [](QWidget* s) {
             auto* till = static_cast<PosTerminalScreen*>(s);
             till->addToCart(till->state().catalogue.products.row(0));
         },
         QStringLiteral("confirmPrint"), refusing("INSERT", "transactions"), {}, {}, true},
    };
    return all;
}

const Staying* stayingNamed(const QString& name)
{
    for (const Staying& each : stayingScreens()) {
        if (QLatin1String(each.name) == name)
            return &each;
    }
    return nullptr;
}

// The way out clicked: a visible row of the side menu other than the
// screen's own and the dashboard's, or the back arrow.
QWidget* wayOut(QWidget* screen, const QString& way, const QString& ownTitle)
{
    if (way == QLatin1String("back arrow"))
        return shownNamed<QWidget>(screen, QStringLiteral("leadingButton"));
    for (auto* row : screen->window()->findChildren<QPushButton*>()) {
        const QString title = row->property("menuTitle").toString();
        if (row->isVisible() && !title.isEmpty() && title != ownTitle && title != QLatin1String("Dashboard"))
            return row;
    }
    return nullptr;
}

// Opens `title` in the shell as a clerk does: its side-menu row, or as its menu-bar entry does.
bool openInShell(RootWindow& root, const QString& title)
{
    settle();
    QWidget* shell = root.nav->top();
    for (auto* row : shell->findChildren<QPushButton*>()) {
        if (row->isVisible() && row->property("menuTitle").toString() == title) {
            QTest::mouseClick(row, Qt::LeftButton);
            return root.nav->count() == 2;
        }
    }
    // Offered by the menu bar alone: its entry opens the title so.
    root.nav->openTitle(title);
    return root.nav->count() == 2;
}

} // namespace

class TestSavedStart : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { KeyboardNav::install(*qApp); }

    void wayOutAfterASave_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("inShell");
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("when");
        QTest::addColumn<bool>("fails");
        for (const Staying& s : stayingScreens()) {
            for (const bool inShell : {false, true}) {
                for (const char* way : {"back arrow", "drawer row"}) {
                    for (const char* when : {"during the save", "after the save", "after the save before its reads"}) {
                        if (QLatin1String(when) == QLatin1String("during the save") ? !s.holdsDuring : s.answersInFront)
                            continue;
                        for (const bool fails : {false, true}) {
                            // A failed save reads nothing after it.
                            if (fails && QLatin1String(when) == QLatin1String("after the save before its reads"))
                                continue;
                            QTest::addRow("%s, %s, %s, clicked %s, %s", s.name,
                                          inShell ? "in the shell" : "on its own stack", way, when,
                                          fails ? "failed" : "saved")
                                << QString::fromLatin1(s.name) << inShell << QString::fromLatin1(way)
                                << QString::fromLatin1(when) << fails;
                        }
                    }
                }
                // Saved, then changed again: the new starting point still guards what is typed after it.
                if (!s.answersInFront) {
                    QTest::addRow("%s, %s, back arrow, changed again after the save", s.name,
                                  inShell ? "in the shell" : "on its own stack")
                        << QString::fromLatin1(s.name) << inShell << QStringLiteral("back arrow")
                        << QStringLiteral("changed again") << false;
                }
            }
        }
    }

    void wayOutAfterASave()
    {
        QFETCH(QString, screen);
        QFETCH(bool, inShell);
        QFETCH(QString, way);
        QFETCH(QString, when);
        QFETCH(bool, fails);
        const Staying* c = stayingNamed(screen);
        QVERIFY(c);
        TestEnv env;
        signInAsAdministrator(env);
        if (c->books)
            c->books(env);
        if (fails)
            env.exec(c->failing);

        // Wide enough for the side menu beside the page.
        RootWindow root(QSize(1400, 900));
        QVERIFY(activated(root.window));
        if (inShell) {
            root.nav->push(new MainLayout);
            QVERIFY(openInShell(root, c->title));
        } else {
            root.nav->push(new QWidget);
            root.nav->push(ScreenCatalogue::make(c->title));
        }
        QPointer<QWidget> page = root.nav->top();
        QWidget* below = root.nav->widget(root.nav->count() - 2);
        QTRY_VERIFY_WITH_TIMEOUT(c->ready(page), 10000);
        settle();
        c->change(page);
        QVERIFY(Navigator::holdsChangedEntries(page));
        QVERIFY(activated(root.window));
        QPushButton* save = shownNamed<QPushButton>(page, c->save);
        QVERIFY(save);
        QWidget* out = wayOut(page, way, c->title);
        QVERIFY2(out, qPrintable(way));
        Notice::resetLast();

        const int screens = root.nav->count();
        if (when == QLatin1String("during the save")) {
            SlowDisk disk;
            QTest::mouseClick(save, Qt::LeftButton);
            spinWhileHeldUp();
            QVERIFY(HeldKeys::saveIn(page));
            QTest::mouseClick(out, Qt::LeftButton);
            spinWhileHeldUp();
            // The way out waits for the save.
            QCOMPARE(root.nav->top(), page.data());
            QVERIFY(!discardQuestion(&root.window));
            disk.open();
            if (fails) {
                QTRY_VERIFY_WITH_TIMEOUT(Notice::last().text.contains(QStringLiteral("disk full")), 10000);
                // The question, once the save is over: what failed is still unsaved.
                QTRY_VERIFY(discardQuestion(&root.window));
                QCOMPARE(root.nav->top(), page.data());
                return;
            }
            QTRY_VERIFY_WITH_TIMEOUT(page.isNull(), 10000);
        } else if (when == QLatin1String("after the save before its reads")) {
            // The disk held from the moment the save's answer shows: whatever
            // the screen reads after it waits, and the way out comes first.
            std::unique_ptr<SlowDisk> reads;
            const QMetaObject::Connection shown = connect(&NoticeBoard::instance(), &NoticeBoard::changed, this, [&reads] {
                if (!reads && !Notice::last().text.isEmpty())
                    reads = std::make_unique<SlowDisk>();
            });
            QTest::mouseClick(save, Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(reads, 10000);
            disconnect(shown);
            QTRY_VERIFY(!HeldKeys::saveIn(&root.window));
            spinWhileHeldUp();
            QTest::mouseClick(out, Qt::LeftButton);
            spinWhileHeldUp();
            QVERIFY(!discardQuestion(&root.window));
            QTRY_VERIFY(page.isNull());
            reads->open();
        } else {
            QTest::mouseClick(save, Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(!Notice::last().text.isEmpty(), 10000);
            QTRY_VERIFY(!HeldKeys::saveIn(&root.window));
            settle();
            QCOMPARE(Notice::last().text.contains(QStringLiteral("disk full")), fails);
            QCOMPARE(root.nav->top(), page.data());
            if (!fails && !c->entry.isEmpty())
                QCOMPARE(page->findChild<QLineEdit*>(c->entry)->text(), c->stored);
            const bool changedAgain = when == QLatin1String("changed again");
            if (changedAgain)
                (c->changeAfter ? c->changeAfter : c->change)(page);
            QTest::mouseClick(out, Qt::LeftButton);
            settle();
            if (fails || changedAgain) {
                QVERIFY(discardQuestion(&root.window));
                QCOMPARE(root.nav->top(), page.data());
                return;
            }
            QTRY_VERIFY(page.isNull());
        }
        // Left without a question, and nothing else opened or closed.
        settle();
        QVERIFY(!discardQuestion(&root.window));
        QCOMPARE(root.nav->count(), way == QLatin1String("back arrow") ? screens - 1 : screens);
        if (way == QLatin1String("back arrow"))
            QCOMPARE(root.nav->top(), below);
        else
            QVERIFY(root.nav->top() != below);
    }
};

QTEST_MAIN(TestSavedStart)
#include "tst_saved_start.moc"
