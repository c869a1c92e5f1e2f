/*
 * Puts the e-way, advance, bag, brokerage and interest writes through a database that refuses
 * them, and checks that the answer is an Outcome, not an exception, and that no table has changed.
 * A case names the write, the table and statement its trigger aborts, and the wording of a check
 * that should stop it first, if there is one. The test seeds a Books, adds the trigger, takes a
 * text picture of the tables, runs the write and compares. An empty refusal selects the failure
 * branch, where the trigger's text must reach both the message and the log. Seeding has to precede
 * the trigger, since several cases block inserts into the very tables it fills.
 */
#include "services/books_service.h"
#include "services/mandi_service.h"
#include "services/outcome.h"
#include "services/tax_returns.h"
#include "support/log_capture.h"
#include "support/test_env.h"

#include <QtTest>

#include <functional>

namespace {

// Raised by the trigger and looked for in the message and the log. It is placed inside a quoted
// SQL string, so it must contain no single quote.
const QString kDiskFull = QStringLiteral("the disk is full");
// A fixed moment handed to the writes, so results do not depend on the day the test runs. It falls
// after the seeded dates.
const QDateTime kNow(QDate(2026, 12, 16), QTime(10, 0));

// A farmer with an advance, a bag movement and a sale of his.
struct Books {
    qint64 party = 0;
    qint64 advance = 0;
    qint64 bagType = 0;
    qint64 movement = 0;
    qint64 sale = 0;

    // The order matters: the party and the bag type go in first because later rows carry their
    // ids.
    explicit Books(TestEnv& env)
    {
        party = env.insert("accounts", {{"name", "Ramesh"}, {"type", "Supplier"}});
        advance = env.insert("farmer_advances", {{"account_id", party}, {"advance_date", "2026-11-01"},
                                                 {"principal_amount", 10000.0}, {"interest_rate_monthly", 1.5}});
        bagType = env.insert("bag_types", {{"name", "Jute"}, {"commission_rate", 2.0}});
        // Ten bags here against 25 in the edit case, so an edit that slipped through would alter
        // the picture.
        movement = env.insert("bardana_tracking", {{"date", "2026-12-01"}, {"bag_type_id", bagType},
                                                   {"given_account_id", party}, {"given_qty", 10}});
        sale = env.insert("sales", {{"account_id", party}, {"date", "2026-12-02"}, {"invoice_no", "S-1"},
                                    {"total_amount", 60000.0}});
    }

    // The account is optional so that one builder serves the case without a party too. The name
    // stays filled in, so it is the missing id that must be refused. The principal of 5000 differs
    // from the seeded 10000, which makes a stray edit visible.
    Advances::AdvanceEntry advanceEntry(std::optional<qint64> account) const
    {
        Advances::AdvanceEntry e;
        e.accountId = account;
        e.partyName = QStringLiteral("Ramesh");
        e.date = kNow.date();
        e.principal = QStringLiteral("5000");
        return e;
    }
    // Bags come as text, as a form gives them; "25" makes a valid entry and "0" one that the check
    // turns away.
    Bardana::MovementEntry movementEntry(const QString& bags) const
    {
        Bardana::MovementEntry e;
        e.date = kNow.date();
        e.bagTypeId = bagType;
        e.toId = party;
        e.toName = QStringLiteral("Ramesh");
        e.givenQty = bags;
        e.rate = QStringLiteral("2");
        return e;
    }
    Brokerage::BrokerageEntry brokerageEntry(std::optional<qint64> account, const QString& amount) const
    {
        Brokerage::BrokerageEntry e;
        e.accountId = account;
        e.amount = amount;
        e.date = kNow.date();
        return e;
    }
};

using Write = std::function<Outcome(DatabaseHandle&, const Books&)>;

struct Case {
    const char* name;
    const char* table; // where the write lands; a trigger there refuses it
    // The trigger blocks just this kind of statement, so it must match what the write issues. An
    // UPDATE case with an INSERT trigger would go through and fail the test.
    const char* event; // INSERT or UPDATE
    Write write;
    // Empty: the database's refusal comes back as the one failure wording.
    // Else the check refuses first, in its own words.
    QString refusal;
};

const QList<Case>& cases()
{
    // The ids 424242 and 9999 stand for rows that are gone. A row trigger does not fire for an
    // update that matches nothing, so those cases must end in the service's own wording and not in
    // the trigger's.
    static const QList<Case> all = {
        {"e-way update", "sales", "UPDATE",
         [](DatabaseHandle& db, const Books& b) { return TaxReturns::updateEway(db, b.sale, "123456789012", "PB10"); },
         {}},
        {"e-way update of a sale gone", "sales", "UPDATE",
         [](DatabaseHandle& db, const Books&) { return TaxReturns::updateEway(db, 424242, "1", "2"); },
         QStringLiteral("Failed to update E-Way")},
        {"advance clear", "farmer_advances", "UPDATE",
         [](DatabaseHandle& db, const Books& b) { return Advances::clearAdvance(db, b.advance, kNow); }, {}},
        {"advance clear of one gone", "farmer_advances", "UPDATE",
         [](DatabaseHandle& db, const Books&) { return Advances::clearAdvance(db, 9999, kNow); },
         QString::fromUtf8(Advances::kClearFailed)},
        {"advance save", "farmer_advances", "INSERT",
         [](DatabaseHandle& db, const Books& b) {
             // No id, so this lands as an insert; the edit below passes the seeded advance and
             // lands as an update.
             return Advances::saveAdvance(db, b.advanceEntry(b.party), std::nullopt, 1, kNow);
         },
         {}},
        {"advance edit", "farmer_advances", "UPDATE",
         [](DatabaseHandle& db, const Books& b) {
             return Advances::saveAdvance(db, b.advanceEntry(b.party), b.advance, 1, kNow);
         },
         {}},
        {"advance without a party", "farmer_advances", "INSERT",
         [](DatabaseHandle& db, const Books& b) {
             return Advances::saveAdvance(db, b.advanceEntry(std::nullopt), std::nullopt, 1, kNow);
         },
         QString::fromUtf8(Advances::kSelectParty)},
        {"advance beyond the bound", "farmer_advances", "INSERT",
         [](DatabaseHandle& db, const Books& b) {
             Advances::AdvanceEntry e = b.advanceEntry(b.party);
             // Twice the amount bound of 1e12, yet a finite number, so it is refused for its size
             // and not as unreadable text.
             e.principal = QStringLiteral("2e12");
             return Advances::saveAdvance(db, e, std::nullopt, 1, kNow);
         },
         QStringLiteral("Enter a valid amount")},
        {"advance edit of one gone", "farmer_advances", "UPDATE",
         [](DatabaseHandle& db, const Books& b) {
             return Advances::saveAdvance(db, b.advanceEntry(b.party), 9999, 1, kNow);
         },
         QString::fromUtf8(Advances::kMissing)},
        {"bag movement save", "bardana_tracking", "INSERT",
         [](DatabaseHandle& db, const Books& b) {
             return Bardana::saveMovement(db, b.movementEntry("25"), std::nullopt, 1);
         },
         {}},
        {"bag movement edit", "bardana_tracking", "UPDATE",
         [](DatabaseHandle& db, const Books& b) { return Bardana::saveMovement(db, b.movementEntry("25"), b.movement, 1); },
         {}},
        {"bag movement without bags", "bardana_tracking", "INSERT",
         [](DatabaseHandle& db, const Books& b) {
             // "0" is a readable number, so the refusal is about having no bags to move.
             return Bardana::saveMovement(db, b.movementEntry("0"), std::nullopt, 1);
         },
         QString::fromUtf8(Bardana::kIncomplete)},
        {"bag movement edit of one gone", "bardana_tracking", "UPDATE",
         [](DatabaseHandle& db, const Books& b) { return Bardana::saveMovement(db, b.movementEntry("25"), 9999, 1); },
         QStringLiteral("Entry no longer exists")},
        {"brokerage post", "brokerage", "INSERT",
         [](DatabaseHandle& db, const Books& b) {
             // A complete entry, so the checks let it through and the trigger is what stops it.
             return Brokerage::postBrokerage(db, b.brokerageEntry(b.party, "250"), 1);
         },
         {}},
        {"brokerage without a party", "brokerage", "INSERT",
         [](DatabaseHandle& db, const Books& b) {
             return Brokerage::postBrokerage(db, b.brokerageEntry(std::nullopt, "250"), 1);
         },
         QString::fromUtf8(Brokerage::kSelectParty)},
        {"brokerage of nothing", "brokerage", "INSERT",
         [](DatabaseHandle& db, const Books& b) {
             return Brokerage::postBrokerage(db, b.brokerageEntry(b.party, "0"), 1);
         },
         QStringLiteral("Must be > 0")},
        {"interest post", "ledgers", "INSERT",
         [](DatabaseHandle& db, const Books& b) {
             return BooksService::postInterest(db, 1, b.party, kNow.date(), 120.5, QStringLiteral("Dr"));
         },
         {}},
        {"interest of less than a paisa", "ledgers", "INSERT",
         [](DatabaseHandle& db, const Books& b) {
             // 0.004 rupees is 0.4 of a paisa, which rounds to 0.00 and leaves no amount to enter
             // in the ledger.
             return BooksService::postInterest(db, 1, b.party, kNow.date(), 0.004, QStringLiteral("Dr"));
         },
         QStringLiteral("Nothing to post.")},
    };
    return all;
}

// Every row of every table, so that a write leaving anything behind shows.
QString picture(TestEnv& env)
{
    // Turns the tables into one text, so two pictures can be compared with a single QCOMPARE. A
    // row with id 3 and name Jute reads as id=3|name=Jute.
    QStringList out;
    // The names come from the database itself, so a table added later is covered without a change
    // here.
    for (const Row& t : env.query("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
        const QString table = t.value("name").toString();
        QStringList rows;
        // Quoted so that a table name that is also a keyword still reads as a name.
        for (const Row& r : env.query(QStringLiteral("SELECT * FROM \"%1\"").arg(table))) {
            QStringList cells;
            for (auto it = r.cbegin(); it != r.cend(); ++it)
                cells << it.key() + QLatin1Char('=') + it.value().toString();
            rows << cells.join(QLatin1Char('|'));
        }
        rows.sort(); // some search index tables have no rowid to order by
        // The name goes ahead of its rows, so the same row turning up under another table counts
        // as a difference.
        out << table << rows;
    }
    return out.join(QLatin1Char('\n'));
}

} // namespace

// The mandi, interest and e-way writes run in the save shell: when the
// database refuses one, the clerk reads the one failure wording and nothing
// of it stays; a check's refusal comes first, in its own words.
class TestFailingWrites : public QObject {
    Q_OBJECT

private slots:
    void failureIsWordedOnceAndLeavesNothing_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < cases().size(); ++i)
            QTest::newRow(cases().at(i).name) << i;
    }
    void failureIsWordedOnceAndLeavesNothing()
    {
        QFETCH(int, index);
        // A reference is enough, as cases() returns a static list.
        const Case& c = cases().at(index);
        TestEnv env;
        const Books books(env);
        // Added after Books and before the picture, so neither the seeding nor the comparison is
        // disturbed by it.
        env.exec(QStringLiteral("CREATE TRIGGER refuse_write BEFORE %1 ON %2 BEGIN SELECT RAISE(ABORT, '%3'); END")
                     .arg(QString::fromLatin1(c.event), QString::fromLatin1(c.table), kDiskFull));
        const QString before = picture(env);
        LogCapture log;
        // Records an exception separately, because the function below must still return an
        // Outcome.
        bool threw = false;
        // The catch sits inside env.db, so it sees what the write itself lets out. The done() is a
        // filler that gives both paths the same return type; it is not judged, since the flag is
        // checked first.
        const Outcome o = env.db([&c, &books, &threw](DatabaseHandle& db) {
            try {
                return c.write(db, books);
            } catch (const std::exception&) {
                threw = true;
                return Outcome::done();
            }
        });
        QVERIFY2(!threw, "the failure escaped the shell");
        // With no wording of its own, the case expects the trigger to be reached.
        if (c.refusal.isEmpty()) {
            QVERIFY2(o.isFailed(), qPrintable(o.message));
            QCOMPARE(o.message, QStringLiteral("Error: ") + kDiskFull);
            bool logged = false;
            // "Error: the disk is full" also ends with the trigger's text, so a line equal to the
            // clerk's message is not counted. The log has to say more than the clerk is told.
            for (const QString& line : log.lines())
                logged = logged || (line.endsWith(kDiskFull) && line != o.message);
            QVERIFY2(logged, qPrintable(log.lines().join(QLatin1Char('\n'))));
        } else {
            // Here the trigger is in place as well, yet the outcome must be a refusal, which shows
            // that the check came first.
            QVERIFY2(o.isRefused(), qPrintable(o.message));
            QCOMPARE(o.message, c.refusal);
        }
        // Compares the whole database and not just the case's table, so a row left in another
        // table by an earlier step of the same write would show.
        QCOMPARE(picture(env), before);
    }
};

// Gives the program its main, which runs the test once per case.
QTEST_MAIN(TestFailingWrites)
#include "tst_failing_writes.moc"
