// Every screen that loads on opening must survive being closed before its
// load has answered: the answer then arrives for a screen that is gone.
#include "ui/navigator.h"
#include "support/test_env.h"
#include "ui/screen_catalogue.h"
#include "views/core/home_screen.h"
#include "views/core/main_layout.h"
#include "views/masters/account_form_screen.h"
#include "views/masters/account_group_form_screen.h"
#include "views/masters/category_form_screen.h"
#include "views/masters/charge_form_screen.h"
#include "views/masters/godown_form_screen.h"
#include "views/masters/product_form_screen.h"
#include "views/sales/print_document_screen.h"
#include "views/sales/quotation_form_screen.h"
#include "views/sales/return_form_screen.h"

#include <QSemaphore>
#include <QtTest>

using Factory = std::function<QWidget*()>;
// Lets a std::function travel through QTest's data table, which stores its columns as metatypes.
Q_DECLARE_METATYPE(Factory)

class TestScreensCloseEarly : public QObject {
    Q_OBJECT
private slots:
    // Catalogue screens come in by themselves through their entries; forms and screens built with
    // arguments are listed by hand.
    void closeBeforeLoadAnswers_data()
    {
        QTest::addColumn<Factory>("make");
        for (const ScreenCatalogue::Entry& e : ScreenCatalogue::entries())
            QTest::newRow(qPrintable(e.title)) << e.make;
        // Enough of a row to open the forms in edit mode. The test inserts no such record.
        const Row existing{{"id", 1}, {"name", QStringLiteral("Existing")}};
        QTest::newRow("dashboard") << Factory([] { return new HomeScreen; });
        QTest::newRow("main layout") << Factory([] { return new MainLayout; });
        QTest::newRow("account form") << Factory([] { return new AccountFormScreen; });
        QTest::newRow("account form, edit") << Factory([existing] { return new AccountFormScreen(existing); });
        QTest::newRow("group form") << Factory([] { return new AccountGroupFormScreen; });
        QTest::newRow("category form") << Factory([] { return new CategoryFormScreen; });
        QTest::newRow("charge form") << Factory([] { return new ChargeFormScreen; });
        QTest::newRow("godown form") << Factory([] { return new GodownFormScreen; });
        QTest::newRow("product form") << Factory([] { return new ProductFormScreen; });
        QTest::newRow("product form, edit") << Factory([existing] { return new ProductFormScreen(existing); });
        QTest::newRow("print document") << Factory([] { return new PrintDocumentScreen(QStringLiteral("sale"), 1); });
        QTest::newRow("return form, edit") << Factory([] { return new ReturnFormScreen(1, QStringLiteral("sale_return")); });
        QTest::newRow("quotation form, edit") << Factory([] { return new QuotationFormScreen(1); });
    }

    // Opens a screen while the database thread is blocked, closes and deletes it, then unblocks
    // the thread so that the answer arrives late. Passing means getting to the end without a
    // crash, with the blank screen left.
    void closeBeforeLoadAnswers()
    {
        QFETCH(Factory, make);
        TestEnv env;
        QWidget window;
        auto* nav = new Navigator(&window);
        nav->resize(1280, 720);
        window.resize(1280, 720);
        // A blank screen at the bottom gives pop() something to return to, hence the count of 1 at
        // the end.
        nav->push(new QWidget);
        window.show();

        // Hold the database thread so the screen's load stays unanswered.
        QSemaphore entered, release;
        // The job borrows both semaphores by reference, so it has to finish before this function
        // returns; waitForFinished() below sees to that.
        auto held = LocalDatabaseService::instance().run([&](DatabaseHandle&) {
            entered.release();
            release.acquire();
        });
        // Goes on once the job is really running, so a load started from here on queues behind it.
        entered.acquire();

        // The QPointer turns null when the screen is deleted, which is how the deletion is seen
        // below.
        QPointer<QWidget> screen = make();
        nav->push(screen);
        // Gives a load that starts from a posted event its chance to be queued before the close.
        QCoreApplication::processEvents();
        QVERIFY(nav->pop());
        // processEvents() does not deliver deferred deletes, so they are sent explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The screen must be gone before the thread is released, or the answer would find it alive
        // and prove nothing.
        QTRY_VERIFY(screen.isNull());

        release.release();
        held.waitForFinished();
        // The answers come back through the event loop, so it turns a few times for them to land.
        settle(5);
        QCOMPARE(nav->count(), 1);
    }
};

QTEST_MAIN(TestScreensCloseEarly)
#include "tst_screens_close_early.moc"
