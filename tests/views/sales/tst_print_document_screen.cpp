/*
 * These tests drive PrintDocumentScreen against a seeded database, from opening a document by kind
 * and id to printing or sharing it. The screen loads after it is pushed, so a test waits for its
 * loaded signal before checking state, title and buttons. Print and share are caught by test
 * hooks, which record what the screen hands over in place of showing a dialog. A test that changes
 * stored data does so before opening the screen, because the screen reads on load.
 */
#include "platform/print_dialog.h"
#include "platform/share.h"
#include "services/preferences.h"
#include "support/document_fixture.h"
#include "support/screen_stage.h"
#include "support/test_env.h"
#include "ui/notice.h"
#include "views/sales/print_document_screen.h"
#include "widgets/custom_app_bar.h"

#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolButton>
#include <QtTest>

namespace F = DocumentFixture;

namespace {
// The title of the app bar the screen shows now.
QString shownTitle(QWidget* screen)
{
    // Hidden bars are skipped, so the title belongs to the state on show. With no visible bar the
    // result is an empty string, and the caller's comparison fails cleanly.
    for (CustomAppBar* bar : screen->findChildren<CustomAppBar*>()) {
        if (bar->isVisible())
            return bar->title();
    }
    return {};
}
} // namespace

class TestPrintDocumentScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;

    // Pushes the screen and waits up to 20 seconds for loaded, which also fires when the document
    // is missing or the read fails. A timeout gives nullptr, so callers check the pointer first.
    PrintDocumentScreen* open(ScreenStage& stage, const QString& kind, qint64 id)
    {
        auto* screen = stage.push<PrintDocumentScreen>(kind, id);
        QSignalSpy loaded(screen, &PrintDocumentScreen::loaded);
        if (!loaded.wait(20000))
            return nullptr;
        return screen;
    }

private slots:
    // Qt's test mode points QStandardPaths at separate test locations, which keeps the user's own
    // files and settings folders out of the run.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Runs before each test and each data row, so a table dropped or a number changed by one test
    // is not seen by the next.
    void init()
    {
        env = std::make_unique<TestEnv>();
        env->db([](DatabaseHandle& db) { F::seed(db); });
        Notice::resetLast();
    }
    void cleanup()
    {
        // The hooks capture locals of the test by reference, so they must be cleared once it ends.
        // QtTest calls cleanup after a failed check too.
        Share::setPresenterForTests({});
        PrintDialog::setRunnerForTests({});
        env.reset();
    }

    void shownDocument_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("title");
        QTest::newRow("sale") << "sale" << F::kSale << "TAX INVOICE";
        QTest::newRow("credit note") << "sale_return" << F::kCreditNote << "CREDIT NOTE";
        QTest::newRow("quotation") << "quotation" << F::kQuotation << "QUOTATION";
        QTest::newRow("challan") << "challan" << F::kChallan << "DELIVERY CHALLAN";
        QTest::newRow("weighbridge") << "weighbridge" << F::kSlip << "WEIGHBRIDGE SLIP";
    }
    void shownDocument()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, id);
        QFETCH(QString, title);
        ScreenStage stage;
        // The helper open() is not used here, because it returns only after loading and the
        // "reading" state has to be seen before that.
        auto* screen = stage.push<PrintDocumentScreen>(kind, id);
        QCOMPARE(screen->shownState(), QStringLiteral("reading"));
        QCOMPARE(shownTitle(screen), QStringLiteral("Generating..."));
        QSignalSpy loaded(screen, &PrintDocumentScreen::loaded);
        QVERIFY(loaded.wait(20000));
        QCOMPARE(screen->shownState(), QStringLiteral("shown"));
        QCOMPARE(shownTitle(screen), QStringLiteral("Print Preview"));
        QCOMPARE(screen->state().printData->title, title);
        auto* preview = screen->findChild<DocumentPreview*>(QStringLiteral("documentPreview"));
        QVERIFY(preview && preview->isVisible());
        QCOMPARE(preview->width(), 700);
        QCOMPARE(preview->document().title, title);
        QVERIFY(screen->findChild<QPushButton*>(QStringLiteral("printSave")));
        auto* share = screen->findChild<QToolButton*>(QStringLiteral("shareDocument"));
        QVERIFY(share);
        QCOMPARE(share->toolTip(), QStringLiteral("Share Document"));
    }

    // An id that names no row, or a kind that is none, ends in the not-found state.
    void notFound_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("id");
        // The cast matters: QtTest requires streamed data to match the column type exactly, and a
        // plain literal would be an int.
        QTest::newRow("unknown id") << "sale" << qint64(424242);
        QTest::newRow("unknown kind") << "receipt" << F::kSale;
    }
    void notFound()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, id);
        ScreenStage stage;
        PrintDocumentScreen* screen = open(stage, kind, id);
        QVERIFY(screen);
        QCOMPARE(screen->shownState(), QStringLiteral("notFound"));
        QCOMPARE(shownTitle(screen), QStringLiteral("Error"));
        auto* text = screen->findChild<QLabel*>(QStringLiteral("notFoundText"));
        QVERIFY(text && text->isVisible());
        QCOMPARE(text->text(), QStringLiteral("Document not found."));
        QCOMPARE(Notice::last().text, QStringLiteral("Document not found locally"));
        QCOMPARE(Notice::last().ms, 4000);
        // Both buttons must be absent from the widget tree, not just hidden, since findChild also
        // finds hidden widgets.
        QVERIFY(!screen->findChild<QPushButton*>(QStringLiteral("printSave")));
        QVERIFY(!screen->findChild<QToolButton*>(QStringLiteral("shareDocument")));
    }

    // A failing read is reported and leaves the not-found state.
    void readFailure()
    {
        // Reading a sale needs this table, so dropping it makes the load fail although the sale
        // row itself is still there.
        env->exec("DROP TABLE transaction_charges");
        ScreenStage stage;
        PrintDocumentScreen* screen = open(stage, QStringLiteral("sale"), F::kSale);
        QVERIFY(screen);
        QCOMPARE(screen->shownState(), QStringLiteral("notFound"));
        QVERIFY2(Notice::last().text.startsWith(QStringLiteral("Error generating document: ")), qPrintable(Notice::last().text));
    }

    // A tenant preference that is not a number reads the seller of tenant 1.
    void tenantPreference()
    {
        Preferences::setString(QString::fromLatin1(PrefKeys::tenantId), QStringLiteral("abc"));
        ScreenStage stage;
        PrintDocumentScreen* screen = open(stage, QStringLiteral("sale"), F::kSale);
        QVERIFY(screen);
        QCOMPARE(screen->state().printable().sellerName, QStringLiteral("SHREE GANESH TRADERS"));
    }

    void printJob()
    {
        ScreenStage stage;
        PrintDocumentScreen* screen = open(stage, QStringLiteral("order"), F::kSaleOrder);
        QVERIFY(screen);
        QString jobName;
        // Starts as Custom so that the A4 check below can pass only if the runner really read the
        // page size from the printer.
        QPageSize::PageSizeId paper = QPageSize::Custom;
        int pages = 0;
        const QString out = env->dir() + QStringLiteral("/printed.pdf");
        PrintDialog::setRunnerForTests([&](QPrinter& printer, const PrintDialog::Paint& paint) {
            jobName = printer.docName();
            paper = printer.pageLayout().pageSize().id();
            // Format and file name must be set before paint, because QPrinter does not accept such
            // changes once painting has begun.
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(out);
            paint(printer);
            // Set once paint has returned, so it shows that the runner ran to its end; it is not a
            // count of printed pages.
            pages = 1;
        });
        screen->findChild<QPushButton*>(QStringLiteral("printSave"))->click();
        QCOMPARE(jobName, QStringLiteral("Document_ORD-1.pdf"));
        QCOMPARE(paper, QPageSize::A4);
        QCOMPARE(pages, 1);
        QVERIFY(QFile(out).size() > 1000);
    }

    // A number holding "/" names the print job's file without a folder, so
    // Print / Save writes it where the user chose.
    void numberWithSlashesPrints()
    {
        env->exec("UPDATE transactions SET invoice_no = 'INV/2026/001' WHERE id = 701");
        ScreenStage stage;
        PrintDocumentScreen* screen = open(stage, QStringLiteral("sale"), F::kSale);
        QVERIFY(screen);
        QString jobName;
        PrintDialog::setRunnerForTests([&](QPrinter& printer, const PrintDialog::Paint& paint) {
            jobName = printer.docName();
            printer.setOutputFormat(QPrinter::PdfFormat);
            // The path is built from the job name itself. A "/" left in it would point into a
            // folder that does not exist, no file would be written and the size check below would
            // see 0.
            printer.setOutputFileName(QDir(env->dir()).filePath(printer.docName()));
            paint(printer);
        });
        screen->findChild<QPushButton*>(QStringLiteral("printSave"))->click();
        QCOMPARE(jobName, QStringLiteral("Document_INV_2026_001.pdf"));
        QVERIFY(QFile(QDir(env->dir()).filePath(jobName)).size() > 1000);
    }

    // Sharing writes the PDF under its sanitised name and shows it with the text;
    // sharing again replaces the file.
    void share()
    {
        env->exec("UPDATE transactions SET invoice_no = '../../x' WHERE id = 701");
        ScreenStage stage;
        PrintDocumentScreen* screen = open(stage, QStringLiteral("sale"), F::kSale);
        QVERIFY(screen);
        QStringList files;
        QString text;
        int shown = 0;
        Share::setPresenterForTests([&](const QStringList& f, const QString& t) {
            files = f;
            text = t;
            ++shown;
        });
        auto* button = screen->findChild<QToolButton*>(QStringLiteral("shareDocument"));
        button->click();
        QCOMPARE(shown, 1);
        QCOMPARE(text, QStringLiteral("Please find the attached document."));
        QCOMPARE(files.size(), 1);
        // From "../../x" the leading dots are dropped and each "/" becomes "_", giving "_.._x"
        // after the "Document_" prefix, so the file stays directly in the share folder.
        QCOMPARE(files.first(), Share::folder() + QStringLiteral("/Document__.._x.pdf"));
        QFile first(files.first());
        QVERIFY(first.open(QIODevice::ReadOnly));
        QVERIFY(first.readAll().startsWith("%PDF"));
        first.close();
        // Cutting the file to 3 bytes makes the second share provable: only a full rewrite can
        // bring it back above 1000 bytes.
        QFile::resize(files.first(), 3);
        button->click();
        QCOMPARE(shown, 2);
        QVERIFY(QFile(files.first()).size() > 1000);
    }
};

// The .moc include must follow the class, because moc's output for a Q_OBJECT class defined in a
// .cpp needs the full definition.
QTEST_MAIN(TestPrintDocumentScreen)
#include "tst_print_document_screen.moc"
