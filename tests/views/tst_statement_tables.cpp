// A report's table fills its card: with more rows than fit, the rows run to
// the card's foot at the window sizes a clerk uses, and the scroll bar shows
// the rest.

#include "support/narrow_fit.h"
#include "support/screen_stage.h"
#include "support/test_env.h"
#include "views/accounting/cash_bank_book_screen.h"
#include "views/accounting/daybook_screen.h"
#include "views/accounting/outstanding_screen.h"
#include "views/accounting/party_ledger_screen.h"
#include "views/accounting/payables_report_screen.h"
#include "views/accounting/receivables_report_screen.h"
#include "views/accounting/trial_balance_screen.h"
#include "views/inventory/stock_ledger_screen.h"
#include "views/tax/eway_tracker_screen.h"
#include "views/tax/gstr_return_screen.h"
#include "views/tax/mandi_returns_screen.h"
#include "widgets/register_frame.h"
#include "widgets/register_table.h"

#include <QScrollBar>
#include <QtTest>

#include <functional>

namespace {

// Holds a factory, not a widget: the screen is built when its data row runs, after that row's
// TestEnv exists, and no two rows share one.
struct Report {
    const char* name;
    std::function<QWidget*()> make;
};

// The data rows carry an index into this list, not a name, so the data function and the test must
// both read it from here. Being static, it keeps the same order for both.
const QList<Report>& reports()
{
    static const QList<Report> all{
        {"trial balance", [] { return new TrialBalanceScreen; }},
        {"day book", [] { return new DaybookScreen; }},
        {"cash and bank book", [] { return new CashBankBookScreen; }},
        {"party ledger", [] { return new PartyLedgerScreen(1); }},
        {"outstanding", [] { return new OutstandingScreen; }},
        {"receivables", [] { return new ReceivablesReportScreen; }},
        {"payables", [] { return new PayablesReportScreen; }},
        {"GSTR-1", [] { return new Gstr1Screen; }},
        {"GSTR-2", [] { return new Gstr2Screen; }},
        {"e-way bills", [] { return new EwayTrackerScreen; }},
        {"mandi returns", [] { return new MandiReturnsScreen; }},
        {"item ledger", [] { return new StockLedgerScreen(1, QStringLiteral("Rice")); }},
    };
    return all;
}

// The report's table: the tallest register shown in the window.
RegisterFrame* shownFrame(QWidget* window)
{
    // Stays null when no register is visible. The strict comparison keeps the first one found when
    // two are equally tall.
    RegisterFrame* found = nullptr;
    for (RegisterFrame* f : window->findChildren<RegisterFrame*>()) {
        if (f->isVisible() && (!found || f->height() > found->height()))
            found = f;
    }
    return found;
}

// A window with no visible register counts as busy too, so waiting for !busy() cannot succeed
// before the screen has put its table up. A hidden register that is still loading also holds the
// wait.
bool busy(QWidget* window)
{
    for (RegisterFrame* f : window->findChildren<RegisterFrame*>()) {
        if (f->isLoading())
            return true;
    }
    return !shownFrame(window);
}

} // namespace

class TestStatementTables : public QObject {
    Q_OBJECT
private slots:
    void tableReachesTheFootOfItsCard_data()
    {
        QTest::addColumn<int>("report");
        QTest::addColumn<QSize>("window");
        // Twelve reports at two sizes give 24 rows, tagged like "trial balance 1280x720".
        for (int i = 0; i < reports().size(); ++i) {
            for (const QSize size : {QSize(1280, 720), QSize(1024, 768)})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2x%3")
                                             .arg(QLatin1String(reports().at(i).name))
                                             .arg(size.width())
                                             .arg(size.height())))
                    << i << size;
        }
    }
    void tableReachesTheFootOfItsCard()
    {
        QFETCH(int, report);
        QFETCH(QSize, window);
        // Declared before the stage, so it is destroyed after the stage and its screen.
        TestEnv env;
        const NarrowFit::Themed themed;
        ScreenStage stage(ScreenStage::BlankBase, window);
        stage.pushScreen(reports().at(report).make());
        QTRY_VERIFY(!busy(&stage.window));
        settle();
        // Waited for again, since events handled in settle() may start another load. The frame is
        // picked after that, when the heights of the registers can be compared.
        QTRY_VERIFY(!busy(&stage.window));
        RegisterFrame* frame = shownFrame(&stage.window);
        // What the lines say is no matter to the layout: many of them.
        Rows many;
        for (int i = 1; i <= 60; ++i)
            many.append(Row{{"id", i}, {"name", QStringLiteral("Line %1").arg(i)}});
        // The loader holds its own copy of the rows and answers with a finished future, so the
        // screen's own query no longer decides the row count. Nothing changes until reload() runs
        // it.
        frame->setLoader([many] { return QtFuture::makeReadyFuture(std::optional<Rows>(many)); }, QString());
        frame->reload();
        // The geometry below means something once all 60 rows are in the model.
        QTRY_COMPARE(frame->model()->rowCount(), int(many.size()));
        settle();
        QApplication::processEvents();

        QTableView* card = frame->table();
        QVERIFY(card->isVisible());
        // A maximum above 0 proves that the rows overflow the view; otherwise the case under test
        // has not been set up.
        QVERIFY(card->verticalScrollBar()->maximum() > 0);
        // The viewport's geometry and the contents rectangle are both in the table's own
        // coordinates, so their bottoms can be subtracted directly.
        const int rowsEnd = card->viewport()->geometry().bottom();
        int cardEnd = card->contentsRect().bottom();
        // A visible horizontal bar takes its height from the rows. With contents ending at 499 and
        // a bar of 14 the foot is 485: rows ending at 483 pass, at 482 they fail.
        if (card->horizontalScrollBar()->isVisible())
            cardEnd -= card->horizontalScrollBar()->height();
        QVERIFY2(cardEnd - rowsEnd <= 2, qPrintable(QStringLiteral("the rows end at %1, their card at %2 (of %3)")
                                                        .arg(rowsEnd)
                                                        .arg(cardEnd)
                                                        .arg(card->height())));
        // Scrolled to the end, the last row stands at the card's foot.
        card->verticalScrollBar()->setValue(card->verticalScrollBar()->maximum());
        const int last = frame->model()->rowCount() - 1;
        // A row's position counts from the viewport's top, so position plus height is its lower
        // edge. In a viewport 400 high, a last row 30 high must start at exactly 370: lower and it
        // is cut off, higher and a strip stays empty.
        QCOMPARE(card->rowViewportPosition(last) + card->rowHeight(last), card->viewport()->height());
    }
};

QTEST_MAIN(TestStatementTables)
#include "tst_statement_tables.moc"
