/*
 * Exercises DocumentPages through its life: a loading page, a form built behind it, a read handed
 * over, a save ended and a refusal shown. Most tests are driven by rows from the matching _data
 * slot, and each one creates the pages as a child of a screen, so the screen owns them. Database
 * work ends later, through the event loop, so those tests wait or settle before they judge the
 * outcome. Notice::last() outlives a single row, which is why the tests that read it reset it
 * first.
 */
#include "support/log_capture.h"
#include "support/screen_stage.h"
#include "support/test_env.h"
#include "ui/notice.h"
#include "widgets/custom_app_bar.h"
#include "widgets/document_pages.h"
#include "widgets/responsive_layout.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtTest>

#include <optional>
#include <stdexcept>

namespace {
// What a form's opening reads, in the shape the document forms use.
struct Read {
    int value = 0;
    // Empty means the read succeeded; load puts the text of a thrown exception here too.
    QString error;
};
// The log line is this prefix followed directly by the error text, so the trailing space matters
// to the match.
const QString logText = QStringLiteral("Error loading offline form data: ");
} // namespace

// addColumn and QFETCH carry values by meta-type, so both column types are declared here, at
// global scope, before the class uses them.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(NoticeKind)

class TestDocumentPages : public QObject {
    Q_OBJECT
private slots:
    void framing_data()
    {
        QTest::addColumn<std::optional<QString>>("route");
        QTest::newRow("in the drawer frame") << std::optional<QString>(QStringLiteral("Sales & Quotes"));
        // An empty optional, unlike an empty string, is what asks for no drawer.
        QTest::newRow("without the drawer") << std::optional<QString>();
    }
    // The loading page and the form page are framed alike: the drawer item
    // lit, or a back button and no drawer.
    void framing()
    {
        QFETCH(std::optional<QString>, route);
        QWidget screen;
        auto* pages = new DocumentPages(&screen, route);
        QCOMPARE(pages->parentWidget(), &screen);
        QCOMPARE(pages->count(), 1);
        // Run once on the loading page and once on the form page. A failed check inside returns
        // from the lambda only, though the failure is still recorded.
        auto check = [&](const QString& title) {
            auto* bar = pages->currentWidget()->findChild<CustomAppBar*>();
            QVERIFY(bar);
            QCOMPARE(bar->title(), title);
            QCOMPARE(bar->showBackButton(), !route.has_value());
            // With a route the page itself must be the ResponsiveLayout; without one the cast must
            // give null, so the route is compared only when a frame exists.
            auto* frame = qobject_cast<ResponsiveLayout*>(pages->currentWidget());
            QCOMPARE(frame != nullptr, route.has_value());
            if (frame)
                QCOMPARE(frame->currentRoute(), *route);
        };
        check(QStringLiteral("Loading..."));

        // The name passed here becomes the scroll area's object name, by which it is found further
        // down.
        QVBoxLayout* column = pages->beginForm(QStringLiteral("saleFormScroll"));
        auto* field = new QLabel(QStringLiteral("Customer & Settings"));
        column->addWidget(field);
        auto* footer = new QLabel(QStringLiteral("footer"));
        CustomAppBar* bar = pages->endForm(footer, QStringLiteral("New Sales Invoice"));
        // The loading page stays at index 0 while the form is added at index 1; showForm then
        // drops the loading page, which brings the count back to 1.
        QCOMPARE(pages->count(), 2);
        QCOMPARE(pages->currentIndex(), 0); // the form waits until it is filled
        pages->showForm();
        QCOMPARE(pages->count(), 1);
        check(QStringLiteral("New Sales Invoice"));
        QCOMPARE(pages->currentWidget()->findChild<CustomAppBar*>(), bar);

        auto* scroll = pages->currentWidget()->findChild<QScrollArea*>(QStringLiteral("saleFormScroll"));
        QVERIFY(scroll);
        QVERIFY(scroll->isAncestorOf(field));
        QVERIFY(!scroll->isAncestorOf(footer)); // the footer stays put while the column scrolls
        // The width cap sits on the widget holding the column, not on the field, while the footer
        // is capped itself.
        QCOMPARE(field->parentWidget()->maximumWidth(), 900);
        QCOMPARE(footer->maximumWidth(), 900);
    }

    void loadHandsOverWhatWasRead_data()
    {
        QTest::addColumn<int>("kind"); // 0 read, 1 read reporting an error, 2 read throwing
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("error");
        QTest::newRow("read") << 0 << 7 << QString();
        // A reported error keeps the value that was read, 7; a thrown one leaves no Read to pass
        // on, so the callback gets the default value 0 with the exception's text.
        QTest::newRow("reported failure") << 1 << 7 << QStringLiteral("no such table: products");
        QTest::newRow("thrown failure") << 2 << 0 << QStringLiteral("disk I/O error");
    }
    void loadHandsOverWhatWasRead()
    {
        QFETCH(int, kind);
        QFETCH(int, value);
        QFETCH(QString, error);
        TestEnv env;
        LogCapture log;
        QWidget screen;
        auto* pages = new DocumentPages(&screen, QStringLiteral("Sales & Quotes"));
        std::optional<Read> got;
        pages->load(
            [kind, error](DatabaseHandle&) {
                if (kind == 2)
                    throw std::runtime_error(error.toStdString());
                return Read{7, kind == 1 ? error : QString()};
            },
            logText, [&got](const Read& r) { got = r; });
        QVERIFY(!got); // never inside the call
        // Runs the event loop until the callback has delivered, or fails on timeout.
        QTRY_VERIFY(got.has_value());
        QCOMPARE(got->value, value);
        QCOMPARE(got->error, error);
        // In the plain row the error is empty, so this checks that the bare prefix was not logged
        // at all.
        QCOMPARE(log.has(logText + error), !error.isEmpty());
    }

    // A screen closed while its masters are read never builds.
    void screenGoneFirstNeverBuilds()
    {
        TestEnv env;
        QPointer<QWidget> screen = new QWidget;
        auto* pages = new DocumentPages(screen, QStringLiteral("Sales & Quotes"));
        bool built = false;
        pages->load([](DatabaseHandle&) { return Read{1, {}}; }, logText, [&built](const Read&) { built = true; });
        // The callback cannot have run yet, since load does not call it inside the call. Deleting
        // the screen also deletes the pages, its child.
        delete screen;
        settle();
        QVERIFY(!built);
    }

    void saveEnds_data()
    {
        QTest::addColumn<int>("kind"); // 0 done, 1 refused, 2 failed, 3 thrown
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<NoticeKind>("noticeKind");
        QTest::addColumn<bool>("closed");
        const QString saved = QStringLiteral("Sales Invoice Saved!");
        // Done: closes with the saved bill's id (its register makes it current), else the screen's result.
        QTest::newRow("done closes with the saved id") << 0 << QString() << saved << NoticeKind::Success << true;
        // Kind 4 is a done outcome without an id, so the screen closes with the result given to
        // finishSave.
        QTest::newRow("done naming no row closes with the result")
            << 4 << QString() << saved << NoticeKind::Success << true;
        QTest::newRow("plain refusal stays") << 1 << QStringLiteral("Please select a customer.")
                                             << QStringLiteral("Please select a customer.") << NoticeKind::Info << false;
        QTest::newRow("red refusal stays") << 1 << QStringLiteral("Grand total must be > 0.")
                                           << QStringLiteral("Grand total must be > 0.") << NoticeKind::Error << false;
        QTest::newRow("failure") << 2 << QStringLiteral("Error: database is locked")
                                 << QStringLiteral("Error: database is locked") << NoticeKind::Error << false;
        // A thrown message gains the "Error: " prefix when shown, whereas a failed outcome is
        // shown exactly as it was given.
        QTest::newRow("thrown failure") << 3 << QStringLiteral("disk I/O error")
                                        << QStringLiteral("Error: disk I/O error") << NoticeKind::Error << false;
    }
    // The save's end: the saving state clears first, then the notice, and
    // only a done save closes the screen, with the screen's result.
    void saveEnds()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QFETCH(NoticeKind, noticeKind);
        QFETCH(bool, closed);
        TestEnv env;
        ScreenStage stage;
        LogCapture log;
        // Both done rows show the same text, so a notice left from the first could satisfy the
        // wait in the second before its save had ended.
        Notice::resetLast();
        QWidget* screen = stage.push<QWidget>();
        auto* pages = new DocumentPages(screen, QStringLiteral("Sales & Quotes"));
        // Picks the notice kind for a refusal: Error when the predicate matches, Info otherwise.
        pages->setRedRefusal([](const QString& m) { return m.startsWith(QLatin1String("Grand total")); });
        auto saved = LocalDatabaseService::instance().run([kind, message](DatabaseHandle&) {
            if (kind == 3)
                throw std::runtime_error(message.toStdString());
            return kind == 0   ? Outcome::done(5)
                   : kind == 4 ? Outcome::done()
                   : kind == 1 ? Outcome::refused(message)
                               : Outcome::failed(message);
        });
        // Stays -1 if the callback never runs; becomes 1 if no notice had been shown when it ran,
        // and 0 if one had.
        int endedWith = -1;
        pages->finishSave(
            saved, QStringLiteral("Sales Invoice Saved!"), [&] { endedWith = int(Notice::last().text.isEmpty()); }, true,
            QStringLiteral("Offline Sale Save Error: "));
        QTRY_COMPARE(Notice::last().text, shown);
        QCOMPARE(endedWith, 1); // ended before any notice showed
        QCOMPARE(Notice::last().kind, noticeKind);
        QCOMPARE(stage.returned, closed);
        if (closed) {
            const QVariant expected = kind == 0 ? QVariant(qlonglong(5)) : QVariant(true);
            QCOMPARE(stage.result, expected);
            // QVariant compares numbers across types, so equal values alone would not prove that
            // the id is held as a qlonglong or the result as a bool.
            QCOMPARE(stage.result.typeId(), expected.typeId());
            // A plain true must not be read as an id: 5 comes back as 5, true as nullopt.
            QCOMPARE(Navigator::savedId(stage.result), kind == 0 ? std::optional<qint64>(5) : std::nullopt);
        }
        // Only the exception is logged under this prefix; refused and failed outcomes reach the
        // user through the notice alone.
        QCOMPARE(log.has(QStringLiteral("Offline Sale Save Error: ") + message), kind == 3);
    }

    void checksShowAsRefusals_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<NoticeKind>("noticeKind");
        QTest::newRow("plain") << QStringLiteral("Please add at least one item.") << NoticeKind::Info;
        QTest::newRow("red") << QStringLiteral("Grand total must be > 0.") << NoticeKind::Error;
    }
    // Needs no database and no waiting: showRefusal must have put up its notice by the time it
    // returns, using the same predicate as a refused save.
    void checksShowAsRefusals()
    {
        QFETCH(QString, message);
        QFETCH(NoticeKind, noticeKind);
        ScreenStage stage;
        Notice::resetLast();
        QWidget* screen = stage.push<QWidget>();
        auto* pages = new DocumentPages(screen, QStringLiteral("Purchases"));
        pages->setRedRefusal([](const QString& m) { return m == QLatin1String("Grand total must be > 0."); });
        pages->showRefusal(message);
        QCOMPARE(Notice::last().text, message);
        QCOMPARE(Notice::last().kind, noticeKind);
        // A refusal leaves the screen open, so the user can correct the form.
        QVERIFY(!stage.returned);
    }
};

// Widgets need a QApplication, which this main creates. The moc include below is needed because
// the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TestDocumentPages)
#include "tst_document_pages.moc"
