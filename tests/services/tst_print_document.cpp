/*
 * Checks how stored trade documents turn into the text of a printed page. Most page tests go
 * through read(), which loads a PrintData from a seeded database by kind and id, and then through
 * printable(), which turns it into labels and formatted figures. Tests that need special data
 * change the stored rows before they read. The database is built on first use and dropped after
 * each test or data row, so such changes do not carry over. The rules for words, plain values and
 * dates are checked directly, without a database.
 */
#include "services/print_document.h"
#include "support/document_fixture.h"
#include "support/test_env.h"

#include <QtTest>

using namespace PrintDocument;
namespace F = DocumentFixture;

class TestPrintDocument : public QObject {
    Q_OBJECT

    std::optional<PrintData> read(const QString& kind, qint64 id, qint64 tenant = 1)
    {
        // Passes on what load() returns, so an empty optional means that nothing was found.
        // Callers that dereference the result directly rely on the seeded row being there.
        return store().db([&](DatabaseHandle& db) { return load(db, kind, id, tenant); });
    }

    // The stored documents, made on first use: the rules on plain values need none.
    TestEnv& store()
    {
        // Seeding happens once for each environment. Later calls within a test get the same
        // database, so an update made through store() is seen by the next read().
        if (!m_env) {
            m_env = std::make_unique<TestEnv>();
            m_env->db([](DatabaseHandle& db) { F::seed(db); });
        }
        return *m_env;
    }

    // Null until store() is first called, and null again after cleanup().
    std::unique_ptr<TestEnv> m_env;

private slots:
    // QtTest calls this after each data row as well as after each plain test. That lets tests
    // delete all tenants or update tables without a WHERE clause, since the next store() call
    // seeds a new database.
    void cleanup() { m_env.reset(); }

    void amountInWords_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("words");
        QTest::newRow("zero") << 0.0 << "Zero Rupees Only";
        // Paise are cut off, not rounded: 0.75 gives zero rupees, and 1234.56 below gives 1234.
        QTest::newRow("paise only") << 0.75 << "Zero Rupees Only";
        QTest::newRow("one") << 1.0 << "One Rupees Only";
        QTest::newRow("twenty one") << 21.0 << "Twenty One Rupees Only";
        QTest::newRow("twenty") << 20.0 << "Twenty Rupees Only";
        QTest::newRow("hundred ten") << 110.0 << "One Hundred Ten Rupees Only";
        QTest::newRow("paise dropped") << 1234.56 << "One Thousand Two Hundred Thirty Four Rupees Only";
        QTest::newRow("99,999") << 99999.0 << "Ninety Nine Thousand Nine Hundred Ninety Nine Rupees Only";
        QTest::newRow("one lakh") << 100000.0 << "One Lakh Rupees Only";
        QTest::newRow("2,50,075") << 250075.0 << "Two Lakh Fifty Thousand Seventy Five Rupees Only";
        // Grouping is Indian: 32109876 is 3 crore (3 x 10000000), 21 lakh (21 x 100000), 9
        // thousand and 876, and the .50 is dropped.
        QTest::newRow("3,21,09,876.50") << 32109876.50
                                        << "Three Crore Twenty One Lakh Nine Thousand Eight Hundred Seventy Six Rupees Only";
        // There is no unit above crore, so 1000000000 / 10000000 = 100 is itself spelled out in
        // front of Crore.
        QTest::newRow("hundred crore") << 1000000000.0 << "One Hundred Crore Rupees Only";
        // The fraction is cut towards zero, so -1180.75 becomes minus 1180, not minus 1181.
        QTest::newRow("negative") << -1180.75 << "Minus One Thousand One Hundred Eighty Rupees Only";
        QTest::newRow("negative lakh") << -100000.0 << "Minus One Lakh Rupees Only";
        // Once the paise are gone nothing is left, and a zero amount carries no "Minus".
        QTest::newRow("negative paise") << -0.5 << "Zero Rupees Only";
        QTest::newRow("not a number") << std::nan("") << "Zero Rupees Only";
    }
    void amountInWords()
    {
        QFETCH(double, amount);
        QFETCH(QString, words);
        QCOMPARE(numberToWords(amount), words);
    }

    void titlesAndNumbers_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("jobName");
        QTest::addColumn<QString>("party");
        QTest::addColumn<int>("lines");
        // The seeded sale, purchase and both notes carry two charges each; the other kinds expect
        // none.
        QTest::addColumn<int>("charges");
        QTest::newRow("sale") << "sale" << F::kSale << "TAX INVOICE" << "Document_INV-00001.pdf" << "Ramesh Kumar" << 1 << 2;
        QTest::newRow("purchase") << "purchase" << F::kPurchase << "PURCHASE BILL" << "Document_PUR-00002.pdf" << "Ramesh Kumar" << 1 << 2;
        QTest::newRow("credit note") << "sale_return" << F::kCreditNote << "CREDIT NOTE" << "Document_CRN-00003.pdf" << "Ramesh Kumar" << 1 << 2;
        QTest::newRow("debit note") << "purchase_return" << F::kDebitNote << "DEBIT NOTE" << "Document_DBN-00004.pdf" << "Ramesh Kumar" << 1 << 2;
        QTest::newRow("quotation") << "quotation" << F::kQuotation << "QUOTATION" << "Document_QT-77.pdf" << "Ramesh Kumar" << 1 << 0;
        QTest::newRow("sales order") << "order" << F::kSaleOrder << "SALES ORDER" << "Document_ORD-1.pdf" << "Ramesh Kumar" << 1 << 0;
        QTest::newRow("purchase order") << "order" << F::kPurchaseOrder << "PURCHASE ORDER" << "Document_ORD-2.pdf" << "Ramesh Kumar" << 1 << 0;
        // The title of an order depends on its stored type as well as its kind. A type that is
        // neither sale nor purchase gets the general title, and the document still loads.
        QTest::newRow("order of another type") << "order" << F::kOtherOrder << "DOCUMENT" << "Document_ORD-3.pdf" << "Ramesh Kumar" << 1 << 0;
        QTest::newRow("challan") << "challan" << F::kChallan << "DELIVERY CHALLAN" << "Document_DC-9.pdf" << "Ramesh Kumar" << 1 << 0;
        // A slip has no item lines, and its party prints as "Cash", the same fallback that a sale
        // without a party gets.
        QTest::newRow("weighbridge") << "weighbridge" << F::kSlip << "WEIGHBRIDGE SLIP" << "Document_WB-42.pdf" << "Cash" << 0 << 0;
    }
    void titlesAndNumbers()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, id);
        QFETCH(QString, title);
        QFETCH(QString, jobName);
        QFETCH(QString, party);
        QFETCH(int, lines);
        QFETCH(int, charges);
        const std::optional<PrintData> data = read(kind, id);
        QVERIFY(data);
        QCOMPARE(data->title, title);
        QCOMPARE(data->items.size(), lines);
        QCOMPARE(data->charges.size(), charges);
        // The namespace is spelled out because QFETCH has declared a local variable jobName that
        // hides the function.
        QCOMPARE(PrintDocument::jobName(*kindFromText(kind), data->doc), jobName);
        const Printable page = printable(*data, *kindFromText(kind));
        QCOMPARE(page.title, title);
        QCOMPARE(page.partyName, party);
        // Checked again after data->items above, because printable() has to carry each loaded item
        // over to a page line.
        QCOMPARE(page.lines.size(), lines);
    }

    // A row that is not there, or a kind that is not one, reads nothing.
    void notFound_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("id");
        QTest::newRow("unknown sale id") << "sale" << qint64(99999);
        // The id belongs to a seeded sale, but the quotation kind must not find it: an id counts
        // only together with its kind.
        QTest::newRow("sale id of a quotation") << "quotation" << F::kSale;
        QTest::newRow("unknown slip") << "weighbridge" << qint64(1);
        QTest::newRow("unknown challan") << "challan" << qint64(1);
        QTest::newRow("unknown kind") << "invoice" << F::kSale;
        // Kind names are matched with case, so "SALE" is as unknown as "invoice".
        QTest::newRow("upper case kind") << "SALE" << F::kSale;
    }
    void notFound()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, id);
        QVERIFY(!read(kind, id));
    }

    void salePage()
    {
        const Printable page = printable(*read("sale", F::kSale), Kind::Sale);
        QCOMPARE(page.sellerName, QStringLiteral("SHREE GANESH TRADERS"));
        QCOMPARE(page.sellerAddress, QStringLiteral("12 Mandi Road, Karnal"));
        QCOMPARE(page.sellerPhone, QStringLiteral("9812345678"));
        QCOMPARE(page.sellerGst, QStringLiteral("06ABCDE1234F1Z5"));
        // The signatory line keeps the name in mixed case, while the heading above expects
        // capitals.
        QCOMPARE(page.signatory, QStringLiteral("For Shree Ganesh Traders"));
        QCOMPARE(page.partyPhone, QStringLiteral("9876543210"));
        QCOMPARE(page.partyGst, QStringLiteral("06PQRSX9876K1Z2"));
        QCOMPARE(page.numberLabel, QStringLiteral("Invoice No:"));
        QCOMPARE(page.number, QStringLiteral("INV-00001"));
        QCOMPARE(page.date, QStringLiteral("05 Jan 2026"));
        // No validity date is expected on a sale; the quotation test covers the case where one is
        // printed.
        QVERIFY(!page.validUntil);
        const Printable::Line line{"1", "Basmati Rice 1121", "1006", "2.0 Kg", "500.0", "1000.0"};
        QCOMPARE(page.lines.value(0), line);
        // The rows add up to the grand total: 1000 + 50 - 20 + 45 + 45 = 1120. The order counts
        // too, since the lists are compared element by element.
        const QList<Printable::Pair> totals{{"Subtotal", "1000.0"}, {"Freight (+)", "50.0"}, {"Commission (-)", "20.0"},
                                            {"CGST", "45.0"},       {"SGST", "45.0"}};
        QCOMPARE(page.totals, totals);
        QCOMPARE(page.grandTotal, QStringLiteral("₹1120.0"));
        QCOMPARE(page.amountInWords, QStringLiteral("One Thousand One Hundred Twenty Rupees Only"));
        QCOMPARE(page.terms.value(0), QStringLiteral("1. Goods once sold will not be taken back."));
    }

    // Tax and discount rows print only above 0; IGST only when filled.
    void totalsRows_data()
    {
        QTest::addColumn<QVariant>("discount");
        QTest::addColumn<QVariant>("cgst");
        QTest::addColumn<QVariant>("igst");
        QTest::addColumn<QStringList>("labels");
        // The seeded freight and commission stay in place for every row of this test, and their
        // labels are expected after any discount and before the taxes.
        const QStringList charges{"Freight (+)", "Commission (-)"};
        QTest::newRow("no tax") << QVariant(0.0) << QVariant(0.0) << QVariant() << (QStringList{"Subtotal"} + charges);
        QTest::newRow("discount") << QVariant(25.5) << QVariant(0.0) << QVariant()
                                  << (QStringList{"Subtotal", "Discount (-)"} + charges);
        // IGST is stored here as 0.0 rather than left null, and still gets no row.
        QTest::newRow("cgst and sgst") << QVariant() << QVariant(45.0) << QVariant(0.0)
                                       << (QStringList{"Subtotal"} + charges + QStringList{"CGST", "SGST"});
        QTest::newRow("igst") << QVariant() << QVariant(0.0) << QVariant(90.0)
                              << (QStringList{"Subtotal"} + charges + QStringList{"IGST"});
        // Values below zero are left out just like zero, so the labels match those of the "no tax"
        // row.
        QTest::newRow("negative tax") << QVariant(-5.0) << QVariant(-1.0) << QVariant(-1.0) << (QStringList{"Subtotal"} + charges);
    }
    void totalsRows()
    {
        QFETCH(QVariant, discount);
        QFETCH(QVariant, cgst);
        QFETCH(QVariant, igst);
        QFETCH(QStringList, labels);
        store().db([&](DatabaseHandle& db) {
            // One cgst value fills both the CGST and SGST columns, so the two labels appear or
            // vanish together in this test.
            db.updateRows("transactions", {{"discount_amount", discount}, {"cgst_amount", cgst}, {"sgst_amount", cgst}, {"igst_amount", igst}},
                          "id = ?", {F::kSale});
        });
        QStringList got;
        for (const Printable::Pair& row : printable(*read("sale", F::kSale), Kind::Sale).totals)
            got << row.label;
        QCOMPARE(got, labels);
    }

    // Figures of money stored by an earlier build with binary residues print
    // to the paisa; a whole figure keeps its plain form.
    void moneyPrintsToThePaisa()
    {
        store().db([&](DatabaseHandle& db) {
            db.updateRows("transactions",
                          {{"subtotal", 83.32499999999999}, {"cgst_amount", 257.2499999999998}, {"sgst_amount", 0.30000000000000004},
                           {"total_amount", 87.49125}},
                          "id = ?", {F::kSale});
        });
        const Printable page = printable(*read("sale", F::kSale), Kind::Sale);
        // Keyed by label, so the checks do not depend on row order. A missing row would give an
        // empty string and fail the comparison.
        QMap<QString, QString> totals;
        for (const Printable::Pair& row : page.totals)
            totals.insert(row.label, row.value);
        // 83.32499999999999 lies just below half a paisa, and plain rounding to two places would
        // give 83.32. The expected 83.33 needs the residue to be taken as 83.325 first and then
        // rounded up.
        QCOMPARE(totals.value("Subtotal"), QStringLiteral("83.33"));
        QCOMPARE(totals.value("CGST"), QStringLiteral("257.25"));
        // Trailing zeros are not padded: 0.30000000000000004 becomes 0.3, not 0.30.
        QCOMPARE(totals.value("SGST"), QStringLiteral("0.3"));
        QCOMPARE(page.grandTotal, QStringLiteral("₹87.49"));
        // The words are made from whole rupees, so 87.49125 gives eighty seven.
        QCOMPARE(page.amountInWords, QStringLiteral("Eighty Seven Rupees Only"));
    }

    // Stored values print as their plain text, whatever their type.
    void printedValues_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole real") << QVariant(1180.0) << "1180.0";
        QTest::newRow("fraction") << QVariant(875.5) << "875.5";
        // In binary, 0.1 + 0.2 is not exactly 0.3. printed() shows the full value, so rounding to
        // the paisa must be done elsewhere for money on a page.
        QTest::newRow("no rounding") << QVariant(0.1 + 0.2) << "0.30000000000000004";
        QTest::newRow("integer") << QVariant(qint64(42)) << "42";
        QTest::newRow("text") << QVariant("12.50") << "12.50";
        // A null value gives the fallback passed as the second argument, here "-".
        QTest::newRow("null") << QVariant() << "-";
    }
    void printedValues()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(printed(value, QStringLiteral("-")), text);
    }

    void dates_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("january") << QVariant("2026-01-05") << "05 Jan 2026";
        QTest::newRow("december") << QVariant("2025-12-31") << "31 Dec 2025";
        QTest::newRow("absent") << QVariant() << "";
        QTest::newRow("not a date") << QVariant("tomorrow") << "tomorrow";
        // February has no 30th, so the text fails to parse as a date and is shown as stored,
        // neither blanked nor moved into March.
        QTest::newRow("impossible day") << QVariant("2026-02-30") << "2026-02-30";
    }
    void dates()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        QCOMPARE(printedDate(stored), shown);
    }

    void missingSellerAndParty()
    {
        // With no tenant row left, load() must still return the document, with an empty tenant map
        // from which printable() takes its fallbacks.
        store().exec("DELETE FROM tenants");
        const std::optional<PrintData> data = read("sale", F::kOrphanSale);
        QVERIFY(data);
        QVERIFY(data->tenant.isEmpty());
        const Printable page = printable(*data, Kind::Sale);
        QCOMPARE(page.sellerName, QStringLiteral("COMPANY NAME"));
        QVERIFY(!page.sellerAddress && !page.sellerPhone && !page.sellerGst);
        QCOMPARE(page.signatory, QStringLiteral("For Company"));
        QCOMPARE(page.partyName, QStringLiteral("Cash"));
        QVERIFY(!page.partyPhone && !page.partyGst);
        // The line whose product is gone keeps its figures and empty cells.
        QCOMPARE(page.lines.size(), 2);
        // The order of the two lines is not assumed: the one with an empty description is the one
        // without a product. The size check above has to pass before at(1) may be used.
        const Printable::Line orphan = page.lines.at(0).description.isEmpty() ? page.lines.at(0) : page.lines.at(1);
        QCOMPARE(orphan.description, QString());
        QCOMPARE(orphan.hsn, QString());
        // The trailing space is expected: quantity and unit are joined by a space, and here the
        // unit is empty.
        QCOMPARE(orphan.qty, QStringLiteral("3.0 "));
        QCOMPARE(orphan.amount, QStringLiteral("30.0"));
    }

    // An empty seller phone still prints its label; an empty party phone does not.
    void emptyPhones()
    {
        store().db([](DatabaseHandle& db) {
            // Tenant 1 is the default that read() passes. Its phone is set to empty text and its
            // GST number to null, so the two cases can be told apart on one page.
            db.updateRows("tenants", {{"phone", ""}, {"gst_no", QVariant()}}, "id = 1", {});
            db.updateRows("accounts", {{"phone", ""}, {"gst_no", ""}}, "id = ?", {F::kParty});
        });
        const Printable page = printable(*read("sale", F::kSale), Kind::Sale);
        // The optional must be engaged and hold an empty string; nullopt would fail here.
        QCOMPARE(page.sellerPhone, QString(""));
        QVERIFY(!page.sellerGst);
        QVERIFY(!page.partyPhone && !page.partyGst);
    }

    // Another tenant's seller is read by the tenant id given.
    void sellerOfTenant()
    {
        store().insert("tenants", {{"id", 2}, {"business_name", "Second Firm"}});
        QCOMPARE(read("sale", F::kSale, 2)->tenant.value("business_name").toString(), QStringLiteral("Second Firm"));
        // No tenant 3 exists, so the sale loads with an empty seller.
        QVERIFY(read("sale", F::kSale, 3)->tenant.isEmpty());
    }

    void quotationPage()
    {
        const Printable page = printable(*read("quotation", F::kQuotation), Kind::Quotation);
        QCOMPARE(page.numberLabel, QStringLiteral("Quote No:"));
        QCOMPARE(page.number, QStringLiteral("QT-77"));
        QCOMPARE(page.validUntil, QStringLiteral("01 Mar 2026"));
        // A quotation prints its tax as one row instead of CGST and SGST, and it has no freight or
        // commission rows.
        const QList<Printable::Pair> totals{{"Subtotal", "900.0"}, {"Discount (-)", "50.0"}, {"Tax Amount", "45.0"}};
        QCOMPARE(page.totals, totals);
        // The line amount includes the tax: 3 x 300 = 900, plus 45 gives 945, while the subtotal
        // above stays at 900.
        const Printable::Line line{"1", "Urea 45 Kg", "3102", "3.0 Bag", "300.0", "945.0"};
        QCOMPARE(page.lines.value(0), line);
        QCOMPARE(page.terms.value(0), QStringLiteral("1. Quote valid until the specified date."));

        // The page built above is already finished text, so the document has to be read again for
        // the null date to show.
        store().exec("UPDATE quotations SET valid_until = NULL");
        QVERIFY(!printable(*read("quotation", F::kQuotation), Kind::Quotation).validUntil);
    }

    void orderAndChallanPages_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("total");
        QTest::newRow("order") << "order" << F::kSaleOrder << "ORD-1" << "1500.0";
        QTest::newRow("challan") << "challan" << F::kChallan << "DC-9" << "2000.0";
    }
    void orderAndChallanPages()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, id);
        QFETCH(QString, number);
        QFETCH(QString, total);
        const Printable page = printable(*read(kind, id), *kindFromText(kind));
        // Orders and challans use the same number label as a sale; the quotation test expects a
        // label of its own.
        QCOMPARE(page.numberLabel, QStringLiteral("Invoice No:"));
        QCOMPARE(page.number, number);
        // With no discount, charge or tax rows, the subtotal is the one entry, and the grand total
        // repeats it behind the rupee sign.
        const QList<Printable::Pair> totals{{"Subtotal", total}};
        QCOMPARE(page.totals, totals);
        QCOMPARE(page.grandTotal, QStringLiteral("₹") + total);
    }

    // A challan saved with only one of its two number columns still prints it.
    void challanNumberFallsBack()
    {
        // The id written here has to match F::kChallan, or the row read next would keep its
        // invoice_no and the fallback would not be reached. An empty string counts as missing,
        // just as an absent number would.
        store().exec("UPDATE challans SET invoice_no = '' WHERE id = 805");
        QCOMPARE(printable(*read("challan", F::kChallan), Kind::Challan).number, QStringLiteral("DC-9"));
    }

    void weighbridgePage()
    {
        const Printable page = printable(*read("weighbridge", F::kSlip), Kind::Weighbridge);
        // Net weight is gross less tare: 120.5 - 20.0 = 100.5. The date and time are expected as
        // year-month-day, not in the "05 Jan 2026" form used on the other pages.
        const QList<Printable::Pair> rows{{"Slip Number:", "WB-42"},          {"Vehicle Number:", "HR05CD5678"},
                                          {"Date & Time:", "2026-01-05 10:30"}, {"Gross Weight:", "120.5 Qtl"},
                                          {"Tare Weight:", "20.0 Qtl"},        {"Net Weight:", "100.5 Qtl"}};
        QCOMPARE(page.slipRows, rows);
        // A slip fills slipRows instead of the item table and the totals, so both of those must
        // stay empty.
        QVERIFY(page.lines.isEmpty());
        QVERIFY(page.totals.isEmpty());
        QCOMPARE(page.terms.value(0), QStringLiteral("1. Goods once sold will not be taken back."));
    }

    // Absent entries print their fallbacks.
    void emptyDocument()
    {
        // The kind is Sale, yet the title is the general one: it comes from the loaded data, and a
        // default PrintData has none.
        const Printable page = printable(PrintData{}, Kind::Sale);
        QCOMPARE(page.title, QStringLiteral("DOCUMENT"));
        // "0.00" is the fallback text for an absent amount. The outer parentheses are needed
        // because the macro would otherwise split its arguments at the commas inside the braces.
        QCOMPARE(page.totals, (QList<Printable::Pair>{{"Subtotal", "0.00"}}));
        QCOMPARE(page.grandTotal, QStringLiteral("₹0.00"));
        QCOMPARE(page.amountInWords, QStringLiteral("Zero Rupees Only"));
        QCOMPARE(page.number, QString());
        // Without a number the underscore goes too, leaving plain "Document.pdf".
        QCOMPARE(PrintDocument::jobName(Kind::Sale, {}), QStringLiteral("Document.pdf"));
    }
};

// Runs with a QCoreApplication, so no display is needed. Code under test that wants fonts or other
// GUI services would need a different main macro.
QTEST_GUILESS_MAIN(TestPrintDocument)
#include "tst_print_document.moc"
