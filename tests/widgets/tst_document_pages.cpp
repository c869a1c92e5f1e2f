#include "support/log_capture.h"
#include "support/test_env.h"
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
    QString error;
};
const QString logText = QStringLiteral("Error loading offline form data: ");
} // namespace

Q_DECLARE_METATYPE(std::optional<QString>)

class TestDocumentPages : public QObject {
    Q_OBJECT
private slots:
    void framing_data()
    {
        QTest::addColumn<std::optional<QString>>("route");
        QTest::newRow("in the drawer frame") << std::optional<QString>(QStringLiteral("Sales & Quotes"));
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
        auto check = [&](const QString& title) {
            auto* bar = pages->currentWidget()->findChild<CustomAppBar*>();
            QVERIFY(bar);
            QCOMPARE(bar->title(), title);
            QCOMPARE(bar->showBackButton(), !route.has_value());
            auto* frame = qobject_cast<ResponsiveLayout*>(pages->currentWidget());
            QCOMPARE(frame != nullptr, route.has_value());
            if (frame)
                QCOMPARE(frame->currentRoute(), *route);
        };
        check(QStringLiteral("Loading..."));

        QVBoxLayout* column = pages->beginForm(QStringLiteral("saleFormScroll"));
        auto* field = new QLabel(QStringLiteral("Customer & Settings"));
        column->addWidget(field);
        auto* footer = new QLabel(QStringLiteral("footer"));
        CustomAppBar* bar = pages->endForm(footer, QStringLiteral("New Sales Invoice"));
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
        QCOMPARE(field->parentWidget()->maximumWidth(), 900);
        QCOMPARE(footer->maximumWidth(), 900);
    }

    void loadHandsOverWhatWasRead_data()
    {
        QTest::addColumn<int>("kind"); // 0 read, 1 read reporting an error, 2 read throwing
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("error");
        QTest::newRow("read") << 0 << 7 << QString();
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
        QTRY_VERIFY(got.has_value());
        QCOMPARE(got->value, value);
        QCOMPARE(got->error, error);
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
        delete screen;
        settle();
        QVERIFY(!built);
    }
};

QTEST_MAIN(TestDocumentPages)
#include "tst_document_pages.moc"
