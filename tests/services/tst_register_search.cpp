// Register windows searched in SQL: the trigram indexes answer exactly what
// the full read finds, the roads a search takes, and the listing's own filters.
#include "services/register_page.h"
#include "services/sale_service.h"
#include "services/voucher_service.h"
#include "support/register_books.h"
#include "support/register_reads.h"
#include "support/test_env.h"
#include "support/voucher_oracle.h"

#include <QtTest>

#include <sqlite3.h>

using namespace RegisterBooks;

class TestRegisterSearch : public QObject {
    Q_OBJECT

private slots:
    // A one-sided receipt or payment shows its one side; a journal the larger
    // of its sides; a voucher without lines nothing.
    void voucherTotalIsTheLargerSide_data()
    {
        QTest::addColumn<QVariantList>("lines"); // type, amount pairs
        QTest::addColumn<QVariant>("total");
        QTest::newRow("receipt, Cr alone") << QVariantList{"Cr", 500.0} << QVariant(500.0);
        QTest::newRow("payment, Dr alone") << QVariantList{"Dr", 250.5} << QVariant(250.5);
        QTest::newRow("balanced journal") << QVariantList{"Dr", 100.0, "Dr", 20.0, "Cr", 120.0} << QVariant(120.0);
        QTest::newRow("Cr side larger") << QVariantList{"Dr", 10.0, "Cr", 30.0, "Cr", 5.0} << QVariant(35.0);
        QTest::newRow("other types ignored") << QVariantList{"Dr", 10.0, "X", 99.0} << QVariant(10.0);
        QTest::newRow("no lines") << QVariantList{} << QVariant();
    }
    void voucherTotalIsTheLargerSide()
    {
        QFETCH(QVariantList, lines);
        QFETCH(QVariant, total);
        TestEnv env;
        const qint64 voucher = env.insert("vouchers", Row{{"type", "Receipt"}, {"ref_no", "R-1"}});
        for (qsizetype i = 0; i + 1 < lines.size(); i += 2)
            env.insert("voucher_entries", Row{{"voucher_id", voucher}, {"type", lines.at(i)}, {"amount", lines.at(i + 1)}});
        const RegisterPage::Window page =
            env.db([](DatabaseHandle& db) { return VoucherService::loadRegisterPage(db, "R-1", std::nullopt, 10); });
        QCOMPARE(page.rows.size(), 1);
        QCOMPARE(page.rows.value(0, "total_amount").isNull(), total.isNull());
        if (!total.isNull())
            QCOMPARE(page.rows.value(0, "total_amount").toDouble(), total.toDouble());
        const Rows whole = env.db(&VoucherOracle::loadRegister);
        const auto row = std::find_if(whole.begin(), whole.end(), [&](const Row& r) { return r.value("id") == voucher; });
        QVERIFY(row != whole.end());
        QCOMPARE(row->value("total_amount").toDouble(), total.toDouble());
    }

    // A listing's own filter parameters follow the window's, beside its search and keyset.
    void filterParametersFollowTheWindow()
    {
        TestEnv env;
        QList<qint64> ids;
        for (int i = 0; i < 7; ++i)
            ids.append(env.insert("orders", Row{{"order_no", i % 2 ? "SO-RAVI" : "PO"}, {"type", i % 3 ? "Sale" : "Purchase"},
                                                {"total_amount", 10 + i}}));
        const RegisterPage::Listing listing{"SELECT o.id, o.order_no, o.total_amount FROM orders o WHERE o.type = ?4",
                                            "o.id",
                                            {"o.order_no"}};
        auto read = [&](std::optional<qint64> before) {
            return env.db([&](DatabaseHandle& db) { return RegisterPage::read(db, listing, "ravi", before, 1, {"Sale"}); });
        };
        // Sales are i = 1, 2, 4, 5; of them RAVI at 1 and 5, newest first.
        const RegisterPage::Window first = read(std::nullopt);
        QCOMPARE(first.rows.size(), 1);
        QVERIFY(first.more);
        QCOMPARE(first.rows.value(0, "id").toLongLong(), ids.at(5));
        const RegisterPage::Window second = read(ids.at(5));
        QCOMPARE(second.rows.size(), 1);
        QVERIFY(!second.more);
        QCOMPARE(second.rows.value(0, "total_amount").toDouble(), 11.0);
    }

    // A search of three characters or more reads the candidates the trigram
    // indexes give and finds exactly what the full read finds, also after an
    // account is renamed and a document edited or deleted. With the indexes
    // emptied an indexed search finds nothing, which shows it took them; a
    // search they cannot answer reads the register through.
    void searchThroughTheIndexIsExact_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("indexed");
        QTest::addColumn<bool>("found"); // some sale matches
        QTest::newRow("rare match, one old sale") << "" << "old-écho" << true << true;
        QTest::newRow("common match") << "" << "inv-0" << true << true;
        QTest::newRow("accented capitals") << "" << "ÉLAN ST" << true << true;
        QTest::newRow("Devanagari") << "" << "ट्रेड" << true << true;
        QTest::newRow("ends in i, beside a dotted capital I") << "" << "kavi" << true << true;
        QTest::newRow("two characters") << "" << "av" << false << true;
        QTest::newRow("Georgian, folded otherwise") << "" << "აბგ" << false << true;
        QTest::newRow("quote in the search") << "" << "\"q\" co" << true << true;
        QTest::newRow("renamed account, new name") << "rename" << "sharma" << true << true;
        QTest::newRow("renamed account, old name") << "rename" << "ravi tr" << true << false;
        QTest::newRow("edited number, new") << "edit" << "edit-9" << true << true;
        QTest::newRow("edited number, old") << "edit" << "inv-0100" << true << false;
        QTest::newRow("deleted sale") << "delete" << "inv-0200" << true << false;
        QTest::newRow("deleted party") << "delete" << "meena" << true << false;
    }
    void searchThroughTheIndexIsExact()
    {
        QFETCH(QString, change);
        QFETCH(QString, query);
        QFETCH(bool, indexed);
        QFETCH(bool, found);
        TestEnv env;
        const QStringList names{"Ravi Traders", "ÉLAN Stores", "राम ट्रेडर्स", "  Meena ", "KAVİ Mills", "ᲐᲑᲒ \"Q\" Co"};
        QList<qint64> parties;
        for (const QString& n : names)
            parties.append(env.insert("accounts", Row{{"name", n}, {"type", "Customer"}}));
        env.insert("transactions", Row{{"type", "Sale"}, {"invoice_no", "OLD-ÉCHO-77"}, {"account_id", parties.at(0)}});
        QMap<QString, qint64> byNumber;
        for (int i = 1; i <= 300; ++i) {
            const QString no = QStringLiteral("INV-%1").arg(i, 4, 10, QLatin1Char('0'));
            byNumber[no] = env.insert("transactions", Row{{"type", i % 7 ? "Sale" : "Purchase"}, {"invoice_no", no},
                                                          {"account_id", parties.at(i % parties.size())}});
        }
        if (change == "rename")
            env.exec("UPDATE accounts SET name = 'Sharma & Sons' WHERE name = 'Ravi Traders'");
        if (change == "edit")
            env.query("UPDATE transactions SET invoice_no = 'EDIT-9' WHERE id = ?", {byNumber.value("INV-0100")});
        if (change == "delete") {
            env.query("DELETE FROM transactions WHERE id = ?", {byNumber.value("INV-0200")});
            env.query("DELETE FROM accounts WHERE id = ?", {parties.at(3)});
        }
        auto search = [&env](const QString& q) {
            QList<qint64> ids;
            for (const SaleService::SaleListing& s :
                 env.db([&](DatabaseHandle& db) { return SaleService::loadSalesPage(db, q, std::nullopt, 1000).sales; }))
                ids.append(s.id);
            return ids;
        };
        QList<qint64> expected;
        for (const Row& r : env.db(&RegisterReads::plainSales)) {
            if (RegisterReads::saleMatches(r, query))
                expected.append(r.value("id").toLongLong());
        }
        QCOMPARE(search(query), expected);
        QCOMPARE(!expected.isEmpty(), found);
        // The triggers kept the indexes equal to the texts (a mismatch throws).
        env.exec("INSERT INTO transaction_search (transaction_search) VALUES ('integrity-check')");
        env.exec("INSERT INTO account_search (account_search) VALUES ('integrity-check')");

        env.exec("INSERT INTO transaction_search (transaction_search) VALUES ('delete-all')");
        env.exec("INSERT INTO account_search (account_search) VALUES ('delete-all')");
        QCOMPARE(search(query), indexed ? QList<qint64>() : expected);
    }

    // The other registers: one rare row among the register's usual rows is
    // found through its table's index or its party's, exactly as the full
    // read finds it; with every index emptied an indexed search finds
    // nothing. Texts no index holds ("Unknown Party", category names) are
    // still found.
    void otherRegistersSearchTheirIndexes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QVariantMap>("row"); // "party" or "category" takes a new one's id
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("indexed");
        const QString rare = QStringLiteral("Zorawar Éxports");
        QTest::newRow("weighbridge, vehicle") << "weighbridge" << "weighbridge_slips" << QVariantMap{{"vehicle_no", "MH12 ZX 4471"}} << "zx 44" << true;
        QTest::newRow("weighbridge, slip") << "weighbridge" << "weighbridge_slips" << QVariantMap{{"slip_no", "WB-90817"}} << "b-908" << true;
        QTest::newRow("products, name") << "products" << "products" << QVariantMap{{"name", rare}, {"is_active", 1}} << "awar éx" << true;
        QTest::newRow("products, HSN") << "products" << "products" << QVariantMap{{"hsn_code", "998877"}, {"is_active", 1}} << "9887" << true;
        QTest::newRow("products, inactive") << "products" << "products" << QVariantMap{{"name", rare}, {"is_active", 0}} << "zorawar" << true;
        QTest::newRow("products, category") << "products" << "products" << QVariantMap{{"category", rare}, {"is_active", 1}} << "zorawar" << false;
        QTest::newRow("quotations, number") << "quotations" << "quotations" << QVariantMap{{"quotation_no", "QT-ÉX-551"}} << "t-éx" << true;
        QTest::newRow("quotations, party") << "quotations" << "quotations" << QVariantMap{{"party", rare}} << "zoraw" << true;
        QTest::newRow("orders, number") << "orders" << "orders" << QVariantMap{{"order_no", "SO-66120"}} << "661" << true;
        QTest::newRow("orders, type") << "orders" << "orders" << QVariantMap{{"type", "Zorawar_Order"}} << "r_ord" << true;
        QTest::newRow("orders, party") << "orders" << "orders" << QVariantMap{{"party", rare}} << "ZORAWAR" << true;
        QTest::newRow("challans, number") << "challans" << "challans" << QVariantMap{{"challan_no", "DC-70331"}} << "703" << true;
        QTest::newRow("challans, invoice number") << "challans" << "challans" << QVariantMap{{"invoice_no", "INV-70331"}} << "v-70" << true;
        QTest::newRow("challans, party") << "challans" << "challans" << QVariantMap{{"party", rare}} << "xports" << true;
        QTest::newRow("challans, unknown party") << "challans" << "challans" << QVariantMap{{"account_id", 123456}} << "own par" << false;
        QTest::newRow("brokerage, notes") << "brokerage" << "brokerage" << QVariantMap{{"notes", "Lot 4471 Zorawar"}} << "t 447" << true;
        QTest::newRow("brokerage, particulars") << "brokerage" << "brokerage" << QVariantMap{{"particulars", "Lot 4471"}} << "t 447" << true;
        QTest::newRow("brokerage, party") << "brokerage" << "brokerage" << QVariantMap{{"party", rare}} << "zorawar" << true;
        QTest::newRow("brokerage, unknown party") << "brokerage" << "brokerage" << QVariantMap{{"account_id", 123456}} << "unknown" << false;
        QTest::newRow("adjustments, product") << "adjustments" << "adjustments" << QVariantMap{{"product", rare}} << "awar éx" << true;
        QTest::newRow("adjustments, user") << "adjustments" << "adjustments" << QVariantMap{{"user", "Zorawar Singh"}} << "war si" << true;
        QTest::newRow("transfers, from godown") << "transfers" << "stock_transfers" << QVariantMap{{"from_godown", "Zorawar Godown"}} << "r god" << true;
        QTest::newRow("transfers, to godown") << "transfers" << "stock_transfers" << QVariantMap{{"to_godown", "Zorawar Godown"}} << "r god" << true;
        QTest::newRow("batches, number") << "batches" << "product_batches" << QVariantMap{{"batch_number", "BT-ÉX-9931"}} << "-éx-99" << true;
        QTest::newRow("batches, product") << "batches" << "product_batches" << QVariantMap{{"product", rare}} << "ZORAWAR" << true;
        QTest::newRow("batches, product gone") << "batches" << "product_batches" << QVariantMap{{"product_id", 123456}} << "unknown" << false;
        QTest::newRow("work orders, number") << "work orders" << "manufacturing_work_orders" << QVariantMap{{"work_order_no", "WO-55170"}} << "551" << true;
        QTest::newRow("work orders, BOM") << "work orders" << "manufacturing_work_orders" << QVariantMap{{"bom", "Zorawar Mix"}} << "ar mi" << true;
        QTest::newRow("work orders, finished good") << "work orders" << "manufacturing_work_orders" << QVariantMap{{"bom product", rare}} << "éxport" << true;
        QTest::newRow("processings, batch") << "processings" << "processings" << QVariantMap{{"batch_no", "PB-Zorawar"}} << "b-zor" << true;
        QTest::newRow("processings, status") << "processings" << "processings" << QVariantMap{{"status", "Zorawar_Held"}} << "r_he" << true;
        QTest::newRow("job works, challan") << "job works" << "job_work_orders" << QVariantMap{{"challan_no", "JW-80412"}} << "w-804" << true;
        QTest::newRow("job works, vendor") << "job works" << "job_work_orders" << QVariantMap{{"party", rare}} << "zorawar" << true;
    }
    void otherRegistersSearchTheirIndexes()
    {
        QFETCH(QString, name);
        QFETCH(QString, table);
        QFETCH(QVariantMap, row);
        QFETCH(QString, query);
        QFETCH(bool, indexed);
        const Register reg = registers().value(name);
        TestEnv env;
        const QList<QVariant> parties = seedParties(env);
        reg.seed(env, parties);
        Row rareRow;
        for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
            if (it.key() == "party")
                rareRow["account_id"] = env.insert("accounts", Row{{"name", it.value()}, {"type", "Customer"}});
            else if (it.key() == "category")
                rareRow["category_id"] = env.insert("product_categories", Row{{"name", it.value()}});
            else if (it.key() == "product")
                rareRow["product_id"] = env.insert("products", Row{{"name", it.value()}});
            else if (it.key() == "user")
                rareRow["user_id"] = env.insert("users", Row{{"name", it.value()}});
            else if (it.key() == "from_godown" || it.key() == "to_godown")
                rareRow[it.key() + "_id"] = env.insert("godowns", Row{{"name", it.value()}});
            else if (it.key() == "bom")
                rareRow["bom_id"] = env.insert("boms", Row{{"name", it.value()}});
            else if (it.key() == "bom product")
                rareRow["bom_id"] = env.insert("boms", Row{{"name", "Mix"}, {"product_id", env.insert("products", Row{{"name", it.value()}})}});
            else
                rareRow[it.key()] = it.value();
        }
        const qint64 rareId = env.insert(table, rareRow);
        reg.seed(env, parties);

        auto search = [&] {
            QList<Row> rows;
            readWindows(env, reg, query, 5, rows);
            return idsOf(rows);
        };
        const QList<qint64> expected = wholeSearched(env, reg, query);
        QCOMPARE(search(), expected);
        // The rare row is found, unless it is not listed at all.
        QCOMPARE(expected.contains(rareId), row.value("is_active", 1).toInt() == 1);

        // Every search index the book has.
        QStringList indexes;
        for (const Row& r : env.query("SELECT name FROM sqlite_master WHERE sql LIKE 'CREATE VIRTUAL TABLE%USING fts5%'"))
            indexes.append(r.value("name").toString());
        QVERIFY(indexes.contains("job_work_search"));
        for (const QString& index : indexes)
            env.exec(QStringLiteral("INSERT INTO %1 (%1) VALUES ('integrity-check')").arg(index));
        for (const QString& index : indexes)
            env.exec(QStringLiteral("INSERT INTO %1 (%1) VALUES ('delete-all')").arg(index));
        QCOMPARE(search(), indexed ? QList<qint64>() : expected);
    }

    // A search the indexes answer reads its candidates alone when they are
    // fewer than the window. Else it reads the listing's newest keys
    // through, then walks the candidates below, newest first and without
    // sorting them; past the limit it reads through. With the sales taken
    // out of the index each road shows itself by what it still finds.
    void longListingLooksAmongNewestRowsFirst_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("window");
        QTest::addColumn<QList<int>>("foundUnindexed"); // invoice numbers, newest first, the sales out of the index
        // 30 sales, OLD- numbers at 1-5 and 25, and 30 OLD- purchases between
        // them (keys alternate): 36 candidates. The newest keys read through
        // are a twentieth of the limit wide.
        QTest::newRow("newest 10 keys, then candidates") << 200 << 2 << QList<int>{};
        QTest::newRow("newest 20 keys, then candidates") << 400 << 2 << QList<int>{25};
        // Each window looks below its start: the third finds fewer candidates
        // (two purchases) than its window, and reads them alone.
        QTest::newRow("the newest 60 keys hold the listing") << 1200 << 2 << QList<int>{25, 5, 4, 3};
        // The second window counts the candidates below it: few enough.
        QTest::newRow("more candidates than the limit") << 20 << 2 << QList<int>{25, 5};
        QTest::newRow("fewer candidates than the window: those alone") << 1200 << 40 << QList<int>{};
    }
    void longListingLooksAmongNewestRowsFirst()
    {
        QFETCH(int, limit);
        QFETCH(int, window);
        QFETCH(QList<int>, foundUnindexed);
        TestEnv env;
        QMap<qint64, int> numberOf;
        for (int i = 1; i <= 30; ++i) {
            const bool old = i <= 5 || i == 25;
            numberOf[env.insert("transactions", Row{{"type", "Sale"}, {"invoice_no", (old ? "OLD-" : "INV-") + QString::number(i)}})] = i;
            // Purchases between them: the newest rows counted are the listing's.
            env.insert("transactions", Row{{"type", "Purchase"}, {"invoice_no", "OLD-P" + QString::number(i)}});
        }
        // The filter kept off its index, as the registers keep theirs: else
        // SQLite reads every sale by type and sorts them.
        const RegisterPage::Listing listing{"SELECT t.id, t.invoice_no FROM transactions t WHERE +t.type = ?4", "t.id",
                                            {"t.invoice_no"}, {RegisterPage::kDocumentNumbers}};
        const int defaultLimit = RegisterPage::candidateLimit();
        const auto restore = qScopeGuard([defaultLimit] { RegisterPage::setCandidateLimit(defaultLimit); });
        RegisterPage::setCandidateLimit(limit);
        auto search = [&] {
            QList<int> numbers;
            std::optional<qint64> before;
            for (int pages = 0; pages < 20; ++pages) {
                const RegisterPage::Window w = env.db(
                    [&](DatabaseHandle& db) { return RegisterPage::read(db, listing, "old-", before, window, {"Sale"}); });
                for (int r = 0; r < w.rows.size(); ++r)
                    numbers.append(numberOf.value(w.rows.value(r, "id").toLongLong()));
                if (!w.more)
                    break;
                before = w.rows.value(w.rows.size() - 1, "id").toLongLong();
            }
            return numbers;
        };
        QCOMPARE(search(), (QList<int>{25, 5, 4, 3, 2, 1}));

        // The indexed road never sorts: SQLite walks the candidates in key order.
        for (RegisterPage::Road road : {RegisterPage::Road::Candidates, RegisterPage::Road::NewestThenCandidates}) {
            const QStringList plan = env.db([&](DatabaseHandle& db) {
                QStringList steps;
                sqlite3_stmt* st = RegisterPage::prepare(db, "EXPLAIN QUERY PLAN " + RegisterPage::windowSql(listing, true, true, road));
                RegisterPage::stepAll(db, st, [&steps](sqlite3_stmt* row) {
                    steps.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(row, 3))));
                });
                return steps;
            });
            QVERIFY(plan.join(' ').contains("transaction_search"));
            QVERIFY2(!plan.join(' ').contains("TEMP B-TREE"), qPrintable(plan.join('\n')));
        }

        // The sales taken out of the index, the purchases left: as many candidates as before.
        env.exec("INSERT INTO transaction_search (transaction_search, rowid, invoice_no, payment_method) "
                 "SELECT 'delete', id, invoice_no, payment_method FROM transactions WHERE type = 'Sale'");
        QCOMPARE(search(), foundUnindexed);
    }

    // Candidates that are not the listing's rows (purchases beside the
    // sales) lie between the newest keys and the rows searched for: the
    // window walks past them, a batch at a time, whatever road it takes.
    void candidatesWalkedPastOtherRows_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("window");
        QTest::newRow("candidates, many batches") << 400 << 2;
        QTest::newRow("candidates, window of one") << 400 << 1;
        QTest::newRow("more candidates than the limit") << 100 << 2;
        QTest::newRow("default limit") << RegisterPage::candidateLimit() << 2;
    }
    void candidatesWalkedPastOtherRows()
    {
        QFETCH(int, limit);
        QFETCH(int, window);
        TestEnv env;
        QList<qint64> zed;
        for (int i = 1; i <= 3; ++i)
            zed.prepend(env.insert("transactions", Row{{"type", "Sale"}, {"invoice_no", "ZED-" + QString::number(i)}}));
        for (int i = 1; i <= 150; ++i)
            env.insert("transactions", Row{{"type", "Purchase"}, {"invoice_no", "ZED-P" + QString::number(i)}});
        for (int i = 1; i <= 100; ++i)
            env.insert("transactions", Row{{"type", "Sale"}, {"invoice_no", "INV-" + QString::number(i)}});
        const RegisterPage::Listing listing{"SELECT t.id, t.invoice_no FROM transactions t WHERE +t.type = ?4", "t.id",
                                            {"t.invoice_no"}, {RegisterPage::kDocumentNumbers}};
        const int defaultLimit = RegisterPage::candidateLimit();
        const auto restore = qScopeGuard([defaultLimit] { RegisterPage::setCandidateLimit(defaultLimit); });
        RegisterPage::setCandidateLimit(limit);
        QList<qint64> found;
        std::optional<qint64> before;
        for (int pages = 0; pages < 10; ++pages) {
            const RegisterPage::Window w = env.db(
                [&](DatabaseHandle& db) { return RegisterPage::read(db, listing, "zed-", before, window, {"Sale"}); });
            QVERIFY(w.rows.size() <= window);
            for (int r = 0; r < w.rows.size(); ++r)
                found.append(w.rows.value(r, "id").toLongLong());
            if (!w.more)
                break;
            before = found.last();
        }
        QCOMPARE(found, zed);
    }

    // A party's sales among many, paged in small windows: past the newest
    // keys the search reads its candidates a batch at a time (purchases, a
    // name whose trigrams match but whose text does not, and sales both
    // indexes give among them), and finds the sales, in the order and with
    // the figures, that the whole register read through shows.
    void partySalesPageLikeTheWholeRegister_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("window");
        QTest::newRow("newest 10 keys, window of one") << 200 << 1;
        QTest::newRow("newest 10 keys, window of four") << 200 << 4;
        QTest::newRow("newest 2 keys, window of 12") << 40 << 12;
        QTest::newRow("more candidates than the limit") << 60 << 4;
    }
    void partySalesPageLikeTheWholeRegister()
    {
        QFETCH(int, limit);
        QFETCH(int, window);
        TestEnv env;
        // Three parties match, a fourth only by its trigrams, twelve not at all.
        const QStringList names{"Party 12 Traders", "Party 120", "PARTY 129", "Party 1 / ty 12 Co", "Party 2",
                                "Party 3", "Party 4", "Party 5", "Party 6", "Party 7", "Party 8", "Party 9",
                                "Party 10", "Party 11", "Party 13", "Party 21"};
        QList<qint64> parties;
        for (const QString& n : names)
            parties.append(env.insert("accounts", Row{{"name", n}, {"type", "Customer"}}));
        for (int i = 1; i <= 400; ++i) {
            // Some numbers name the party too, of its own sales and of others'.
            const bool named = i % 48 == 0 || i % 37 == 0;
            env.insert("transactions",
                       Row{{"type", i % 5 ? "Sale" : "Purchase"},
                           {"invoice_no", (named ? "PARTY 12-" : "INV-") + QString::number(i)},
                           {"account_id", parties.at(i % parties.size())},
                           {"date", QStringLiteral("2026-01-%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0'))},
                           {"total_amount", i * 10.25},
                           {"amount_paid", i % 3 ? i : 0},
                           {"payment_method", i % 2 ? "Cash" : "Credit"}});
        }
        const QString query = "party 12";
        auto shown = [](qint64 id, const QString& no, const QString& date, double total, double paid,
                        const QVariant& account, const QString& method, const QString& party) {
            return QStringList{QString::number(id), no, date, QString::number(total, 'f', 2),
                               QString::number(paid, 'f', 2), account.toString(), method, party}
                .join('|');
        };
        QStringList expected;
        for (const Row& r : env.query("SELECT t.id, t.invoice_no, t.date, t.total_amount, t.amount_paid, t.account_id, "
                                      "t.payment_method, a.name AS party_name FROM transactions t "
                                      "LEFT JOIN accounts a ON a.id = t.account_id "
                                      "WHERE t.type = 'Sale' AND (t.is_pos = 0 OR t.is_pos IS NULL) ORDER BY t.id DESC")) {
            if (RegisterReads::saleMatches(r, query))
                expected.append(shown(r.value("id").toLongLong(), r.value("invoice_no").toString(),
                                      r.value("date").toString(), r.value("total_amount").toDouble(),
                                      r.value("amount_paid").toDouble(), r.value("account_id"),
                                      r.value("payment_method").toString(), r.value("party_name").toString()));
        }
        QVERIFY(expected.size() > 3 * window);

        const int defaultLimit = RegisterPage::candidateLimit();
        const auto restore = qScopeGuard([defaultLimit] { RegisterPage::setCandidateLimit(defaultLimit); });
        RegisterPage::setCandidateLimit(limit);
        QStringList found;
        std::optional<qint64> before;
        for (int pages = 0; pages < 400; ++pages) {
            const SaleService::SalesPage page =
                env.db([&](DatabaseHandle& db) { return SaleService::loadSalesPage(db, query, before, window); });
            QVERIFY(page.sales.size() <= window);
            for (const SaleService::SaleListing& s : page.sales)
                found.append(shown(s.id, s.invoiceNo, s.date, s.totalAmount, s.amountPaid, s.accountId,
                                   s.paymentMethod, s.partyName));
            if (!page.more)
                break;
            QVERIFY(!page.sales.isEmpty());
            before = page.sales.last().id;
        }
        QCOMPARE(found, expected);
    }

    // The newest rows are read before the index is asked: a window they fill
    // is shown as read (here with the index emptied), one they do not fill
    // asks the index, whose candidates (none) are then all the search finds.
    void newestRowsFillingTheWindowNeedNoIndex_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("found");
        QTest::addColumn<bool>("more");
        QTest::newRow("filled by the newest rows") << 5 << 5 << true;
        QTest::newRow("not filled: the index's rows alone") << 50 << 0 << false;
    }
    void newestRowsFillingTheWindowNeedNoIndex()
    {
        QFETCH(int, window);
        QFETCH(int, found);
        QFETCH(bool, more);
        TestEnv env;
        QList<qint64> ids;
        for (int i = 1; i <= 30; ++i)
            ids.prepend(env.insert("transactions", Row{{"type", "Sale"}, {"invoice_no", "INV-" + QString::number(i)}}));
        env.exec("INSERT INTO transaction_search (transaction_search) VALUES ('delete-all')");
        const SaleService::SalesPage page =
            env.db([&](DatabaseHandle& db) { return SaleService::loadSalesPage(db, "inv-", std::nullopt, window); });
        QList<qint64> shown;
        for (const SaleService::SaleListing& s : page.sales)
            shown.append(s.id);
        QCOMPARE(shown, ids.mid(0, found));
        QCOMPARE(page.more, more);
    }

    // A failing statement is a DatabaseError, not a crash or an empty window.
    void badListingThrows()
    {
        TestEnv env;
        const RegisterPage::Listing listing{"SELECT id FROM no_such_table WHERE 1", "id", {"name"}};
        bool threw = false;
        env.db([&](DatabaseHandle& db) {
            try {
                RegisterPage::read(db, listing, "x", std::nullopt, 5);
            } catch (const DatabaseError&) {
                threw = true;
            }
        });
        QVERIFY(threw);
    }
};

QTEST_MAIN(TestRegisterSearch)
#include "tst_register_search.moc"
