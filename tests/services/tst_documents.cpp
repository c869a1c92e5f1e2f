/*
 * Checks the arithmetic, status, numbering and entry rules of the Documents functions with Qt
 * Test. Small builders make the inputs, and most tests are pairs: a slot ending in _data fills a
 * table of inputs and expected results, and the slot of the same name runs once per row. Figures
 * flow from DocumentInput through computeTotals into Totals, while whole form entries go through
 * readEntry, which yields a refusal text, ids, totals and a number. Tests that generate numbers
 * share the fixed Clock, so they set it before calling and cleanup() resets it afterwards. Only
 * the financial year test needs a database, which it gets from TestEnv.
 */
#include "services/clock.h"
#include "services/documents.h"
#include "services/format.h"
#include "services/plain_date.h"
#include "support/test_env.h"

#include <QtTest>

#include <cmath>

#include <limits>

using namespace Documents;

// Declared as metatypes so that addColumn and QFETCH can carry these types through the test table,
// which stores its cells by type.
Q_DECLARE_METATYPE(Documents::DocumentInput)
Q_DECLARE_METATYPE(Documents::PaymentStatus)
Q_DECLARE_METATYPE(Documents::Entries)

namespace {

// The third argument is a GST rate in percent, not an amount: line(10, 50, 5) is 500 gross with 25
// GST. With the defaults a line has neither tax nor discount.
LineInput line(double q, double r, double gst = 0, DiscountType type = DiscountType::None, double value = 0)
{
    // Filled by position, so this depends on the member order of LineInput. Several members are
    // doubles, and swapping two of them would still compile.
    return LineInput{q, r, gst, type, value};
}

// Without a percent the amount counts as given. With one, computeTotals works the amount out from
// the subtotal and ignores the amount passed here, unless typed is true.
ChargeInput charge(const QString& type, double amount, std::optional<double> percent = std::nullopt,
                   bool typed = false)
{
    ChargeInput c;
    c.name = QStringLiteral("Charge");
    c.type = type;
    c.amount = amount;
    c.percentOfSubtotal = percent;
    c.typed = typed;
    return c;
}

// The cap is off by default, so a bill discount may exceed the subtotal; rows that expect it to
// stop there must pass true.
DocumentInput doc(QList<LineInput> lines, bool gst, QList<ChargeInput> charges = {},
                  DiscountType billType = DiscountType::None, double billValue = 0, bool cap = false)
{
    DocumentInput d;
    d.lines = std::move(lines);
    d.gstBill = gst;
    d.charges = std::move(charges);
    d.billDiscountType = billType;
    d.billDiscountValue = billValue;
    d.capBillDiscount = cap;
    return d;
}

// A sale that saves: 2 x 50 of product 3 for party 7, 40 received.
Entries soundEntries()
{
    // The base that the entry tests copy and then spoil. It must pass every check itself, or the
    // rows that expect a particular refusal would meet another one first. Its total is 2 x 50 plus
    // 10 freight, so 110.
    Entries e;
    e.accountId = 7;
    e.date = QDate(2026, 4, 2);
    e.items = {ItemEntry{3, 2, 50, 0}};
    e.charges = {ChargeEntry{QStringLiteral("Freight"), QStringLiteral("Addition"), Money::fromRupees(10)}};
    e.settled = Money::fromRupees(40);
    // The surrounding blanks are deliberate: entryReadOnce() expects the reading to return A-17
    // without them.
    e.typedNumber = QStringLiteral("  A-17 ");
    e.numberPrefix = QStringLiteral("INV-");
    // The text for a missing party comes from the caller, unlike the other refusals, so
    // entryRefusal_data() expects exactly this string back.
    e.noPartyText = QStringLiteral("Pick the party");
    return e;
}

} // namespace

class TestDocuments : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after every test function and every data row, so an instant fixed by one
    // test is not left in place for the next.
    void cleanup() { Clock::setFixed(QDateTime()); }

    // ---- totals ----------------------------------------------------------

    void totals_data()
    {
        // Expected values are in rupees. The subtotal is the gross before any discount, and the
        // grand total is subtotal less line discounts, plus tax, less bill discount, plus charges.
        QTest::addColumn<DocumentInput>("input");
        QTest::addColumn<double>("subtotal");
        QTest::addColumn<double>("tax");
        QTest::addColumn<double>("billDiscount");
        QTest::addColumn<double>("charges");
        QTest::addColumn<double>("grandTotal");

        // 10 x 50 at 5% gives 500 and 25 GST, 2 x 100 at 12% gives 200 and 24, hence 700 and 49 in
        // the rows that use both lines.
        const QList<LineInput> example{line(10, 50, 5), line(2, 100, 12)};
        QTest::newRow("two GST lines and a charge")
            << doc(example, true, {charge("Addition", 20)}) << 700.0 << 49.0 << 0.0 << 20.0 << 769.0;
        QTest::newRow("same lines without GST")
            << doc(example, false, {charge("Addition", 20)}) << 700.0 << 0.0 << 0.0 << 20.0 << 720.0;
        QTest::newRow("one line at 18%") << doc({line(2, 100, 18)}, true) << 200.0 << 36.0 << 0.0 << 0.0 << 236.0;
        // Only the type Addition adds; an unknown type is subtracted like a deduction: 100 - 40 -
        // 10 = 50.
        QTest::newRow("addition, deduction and any other type subtracts")
            << doc({line(1, 0)}, false,
                   {charge("Addition", 100), charge("Deduction", 40), charge("Something", 10)})
            << 0.0 << 0.0 << 0.0 << 50.0 << 50.0;
        QTest::newRow("deductions above the bill go negative")
            << doc({line(1, 10)}, false, {charge("Deduction", 60)}) << 10.0 << 0.0 << 0.0 << -60.0 << -50.0;
        // 3 x 33.333 is 99.999, which is rounded to 100.00 before the tax is taken, so GST is
        // exactly 18.00.
        QTest::newRow("gross to the paisa")
            << doc({line(3, 33.333, 18)}, true) << 100.0 << 18.0 << 0.0 << 0.0 << 118.0;
        // The 999 is overridden: 1.5% of 700 is 10.50.
        QTest::newRow("percentage charge follows the subtotal")
            << doc(example, false, {charge("Addition", 999, 1.5)}) << 700.0 << 0.0 << 0.0 << 10.5 << 710.5;
        // The typed flag makes the user's 12 win over the 10.50 that the percentage would give.
        QTest::newRow("typed percentage charge keeps its amount")
            << doc(example, false, {charge("Addition", 12, 1.5, true)}) << 700.0 << 0.0 << 0.0 << 12.0 << 712.0;
        // A bill discount comes off after tax, which stays at 18% of the full 1000: 1000 + 180 -
        // 100 = 1080. A line discount behaves differently, as a later row shows.
        QTest::newRow("percentage discount leaves the tax")
            << doc({line(10, 100, 18)}, true, {}, DiscountType::Percentage, 10) << 1000.0 << 180.0 << 100.0 << 0.0
            << 1080.0;
        QTest::newRow("fixed discount of the whole subtotal")
            << doc({line(10, 100, 18)}, true, {}, DiscountType::Fixed, 1000) << 1000.0 << 180.0 << 1000.0 << 0.0
            << 180.0;
        // Without the cap 150% of 1000 is taken in full: 1000 + 180 - 1500 = -320.
        QTest::newRow("discount above 100% is not clamped")
            << doc({line(10, 100, 18)}, true, {}, DiscountType::Percentage, 150) << 1000.0 << 180.0 << 1500.0 << 0.0
            << -320.0;
        // The cap is the subtotal, not the subtotal with tax: 150% of 200 would be 300, is held at
        // 200, and the 36 of GST is still due.
        QTest::newRow("capped discount leaves the tax to pay")
            << doc({line(2, 100, 18)}, true, {}, DiscountType::Percentage, 150, true) << 200.0 << 36.0 << 200.0
            << 0.0 << 36.0;
        QTest::newRow("fixed bill discount under the cap")
            << doc({line(2, 50, 18)}, true, {}, DiscountType::Fixed, 10, true) << 100.0 << 18.0 << 10.0 << 0.0
            << 108.0;
        // The tax base is 100 less 10%, so GST is 18% of 90 = 16.20. The subtotal column still
        // shows the gross 100, and the total is 90 + 16.20.
        QTest::newRow("line discount lowers the line's tax")
            << doc({line(1, 100, 18, DiscountType::Percentage, 10)}, true) << 100.0 << 16.2 << 0.0 << 0.0 << 106.2;
        // An empty document must give valid zeros rather than an invalid figure.
        QTest::newRow("no lines") << doc({}, true) << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    }
    void totals()
    {
        QFETCH(DocumentInput, input);
        QFETCH(double, subtotal);
        QFETCH(double, tax);
        QFETCH(double, billDiscount);
        QFETCH(double, charges);
        QFETCH(double, grandTotal);
        const Totals t = computeTotals(input);
        QCOMPARE(t.subtotal.rupees(), subtotal);
        QCOMPARE(t.tax.rupees(), tax);
        // Both halves are equal by construction, so the tax in paise is always even; an expected
        // tax with an odd number of paise could not pass here.
        QCOMPARE(t.cgst.rupees(), tax / 2);
        QCOMPARE(t.sgst.rupees(), tax / 2);
        QCOMPARE(t.billDiscount.rupees(), billDiscount);
        QCOMPARE(t.chargesTotal.rupees(), charges);
        QCOMPARE(t.grandTotal.rupees(), grandTotal);
        // There is one result per input row, including rows worth zero, so callers can match
        // results to rows by index.
        QCOMPARE(t.lines.size(), input.lines.size());
        QCOMPARE(t.chargeAmounts.size(), input.charges.size());
    }

    // Money in whole paise: each line's gross, discount and GST half rounded
    // half away from zero, totals the sums of rounded parts, the status in paise.
    void paise_data()
    {
        QTest::addColumn<DocumentInput>("input");
        QTest::addColumn<qint64>("subtotal"); // paise
        QTest::addColumn<qint64>("cgst");
        QTest::addColumn<qint64>("grandTotal");
        QTest::addColumn<QString>("statusPaidInFull");

        // 2.5 x 33.33 is 83.325, rounded to 83.33. Each GST half is 2.5% of that, 2.083, rounded
        // to 2.08, so the total is 83.33 + 4.16 = 87.49.
        QTest::newRow("2.5 kg x 33.33 at 5%") << doc({line(2.5, 33.33, 5)}, true) << qint64(8333) << qint64(208)
                                              << qint64(8749) << "PAID";
        QTest::newRow("3 x 0.10") << doc({line(3, 0.10)}, false) << qint64(30) << qint64(0) << qint64(30) << "PAID";
        // Each half is 9% of 0.50, or 4.5 paise, rounded to 5. The tax is therefore 10 paise,
        // although 18% taken in one step would be 9.
        QTest::newRow("0.50 at 18%") << doc({line(1, 0.50, 18)}, true) << qint64(50) << qint64(5) << qint64(60) << "PAID";
        // Adding 0.10 a thousand times as doubles gathers binary error; adding 10 whole paise each
        // time gives exactly 10000.
        QList<LineInput> thousand;
        for (int i = 0; i < 1000; ++i)
            thousand.append(line(1, 0.10));
        QTest::newRow("1,000 lines of 0.10") << doc(thousand, false) << qint64(10000) << qint64(0) << qint64(10000) << "PAID";
        // 1.005 becomes 101 paise, so the total is 100 - 101 = -1. A total that is not above zero
        // reads UDHAR even when the amount paid equals it.
        QTest::newRow("half a paisa of a negative figure rounds away")
            << doc({line(1, 1)}, false, {charge("Deduction", 1.005)}) << qint64(100) << qint64(0) << qint64(-1) << "UDHAR";
        // 50% of 15 paise is 7.5, rounded to 8, which makes 23.
        QTest::newRow("percentage charge of an odd subtotal")
            << doc({line(1, 0.15)}, false, {charge("Addition", 0, 50.0)}) << qint64(15) << qint64(0) << qint64(23) << "PAID";
        QTest::newRow("worked invoice keeps its halves")
            << doc({line(10, 50, 5), line(2, 100, 12)}, true) << qint64(70000) << qint64(2450) << qint64(74900) << "PAID";
    }
    void paise()
    {
        QFETCH(DocumentInput, input);
        QFETCH(qint64, subtotal);
        QFETCH(qint64, cgst);
        QFETCH(qint64, grandTotal);
        QFETCH(QString, statusPaidInFull);
        const Totals t = computeTotals(input);
        // Validity is checked first because the comparisons below only mean something for valid
        // figures.
        for (Money figure : {t.subtotal, t.tax, t.cgst, t.sgst, t.grandTotal, t.chargesTotal})
            QVERIFY(figure.isValid());
        QCOMPARE(t.subtotal.paise(), subtotal);
        QCOMPARE(t.cgst.paise(), cgst);
        QCOMPARE(t.sgst, t.cgst);
        QCOMPARE(t.tax.paise(), 2 * cgst);
        QCOMPARE(t.grandTotal.paise(), grandTotal);
        // A default Money is a valid zero, so it can start a sum.
        Money lineHalves;
        for (const LineFigures& f : t.lines) {
            QCOMPARE(f.cgst, f.sgst);
            QCOMPARE(f.gst, f.cgst + f.sgst);
            lineHalves += f.cgst;
        }
        // The document's half must be the sum of the rounded line halves. Rounding once over the
        // whole would differ: two lines of 0.50 at 18% give 5 + 5 = 10 paise, but 9% of 1.00 is 9.
        QCOMPARE(lineHalves.paise(), cgst);
        // Paid with the total as shown on the form: its text, read back.
        const double shown = Format::fixed2(t.grandTotal).toDouble();
        QCOMPARE(paymentStatusText(paymentStatus(t.grandTotal, Money::fromRupees(shown))), statusPaidInFull);
    }

    // Rows of an earlier build carry binary residues; a residue below half a
    // paisa is no debt.
    void storedResiduesCompareInPaise_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("paid");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("canReceive");
        // Both sides round to 8749 paise, so nothing is left to receive, although the raw doubles
        // differ.
        QTest::newRow("87.49125 paid 87.49") << 87.49125 << 87.49 << "PAID" << false;
        QTest::newRow("0.30000000000000004 paid 0.3") << 0.30000000000000004 << 0.3 << "PAID" << false;
        // The total lies a hair under 83.325 only through binary representation. It still counts
        // as a half and rounds up to 8333 paise, leaving one paisa due against 8332.
        QTest::newRow("83.32499999999999 paid 83.32") << 83.32499999999999 << 83.32 << "PARTIAL" << true;
    }
    void storedResiduesCompareInPaise()
    {
        QFETCH(double, total);
        QFETCH(double, paid);
        QTEST(paymentStatusText(paymentStatus(QVariant(total), QVariant(paid))), "status");
        QTEST(canReceivePayment(QVariant(total), QVariant(paid)), "canReceive");
    }

    void lineFiguresOfWorkedExample()
    {
        const Totals t = computeTotals(doc({line(10, 50, 5), line(2, 100, 12)}, true));
        // Checking by index proves the lines keep their input order, which the document sums would
        // not reveal.
        QCOMPARE(t.lines[0].gross.rupees(), 500.0);
        QCOMPARE(t.lines[0].gst.rupees(), 25.0);
        QCOMPARE(t.lines[1].gross.rupees(), 200.0);
        QCOMPARE(t.lines[1].gst.rupees(), 24.0);
        QCOMPARE(t.lines[1].total.rupees(), 224.0);
        // Without GST the rate stays on the line but yields no tax.
        QCOMPARE(lineFigures(line(2, 100, 18), false).gst.rupees(), 0.0);
    }

    void catalogueChargeStart_data()
    {
        QTest::addColumn<QString>("valueType");
        QTest::addColumn<QVariant>("defaultValue");
        QTest::addColumn<double>("start");
        QTest::addColumn<bool>("follows");
        // 1.5% of the 800 subtotal passed by the test is 12. The last column says whether the
        // charge keeps a percentage and so follows later changes of the subtotal.
        QTest::newRow("percentage of 800") << "Percentage" << QVariant(1.5) << 12.0 << true;
        QTest::newRow("fixed amount") << "Fixed_Amount" << QVariant(20.0) << 20.0 << false;
        // The value is taken as it stands, with no multiplication by a quantity.
        QTest::newRow("per quintal starts at its value") << "Per_Quintal" << QVariant(3.0) << 3.0 << false;
        QTest::newRow("empty default") << "Fixed_Amount" << QVariant() << 0.0 << false;
    }
    void catalogueChargeStart()
    {
        QFETCH(QString, valueType);
        QFETCH(QVariant, defaultValue);
        QFETCH(double, start);
        QFETCH(bool, follows);
        const Row row{{"name", "X"}, {"type", "Addition"}, {"value_type", valueType}, {"default_value", defaultValue}};
        QCOMPARE(chargeStartAmount(row, Money::fromPaise(80000)).rupees(), start);
        // chargePercent() returns a value only for the Percentage type; an empty optional marks a
        // charge whose amount does not depend on the subtotal.
        QCOMPARE(chargePercent(row).has_value(), follows);
    }

    void discountTypeNames()
    {
        for (const char* name : {"None", "Fixed", "Percentage"})
            QCOMPARE(discountTypeName(discountTypeFrom(name)), QString(name));
        // Names are matched with case, and an unknown or empty one falls back to None instead of
        // failing.
        QCOMPARE(discountTypeFrom("fixed"), DiscountType::None);
        QCOMPARE(discountTypeFrom(QString()), DiscountType::None);
    }

    // ---- payment status --------------------------------------------------

    void status_data()
    {
        // The columns are QVariant so that rows can hold nulls and text as well as numbers.
        QTest::addColumn<QVariant>("total");
        QTest::addColumn<QVariant>("paid");
        QTest::addColumn<PaymentStatus>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("receivable");
        QTest::newRow("paid in full") << QVariant(1000.0) << QVariant(1000.0) << PaymentStatus::Paid << "PAID" << false;
        QTest::newRow("overpaid") << QVariant(1000.0) << QVariant(1200.0) << PaymentStatus::Paid << "PAID" << false;
        QTest::newRow("part paid") << QVariant(1000.0) << QVariant(400.0) << PaymentStatus::Partial << "PARTIAL" << true;
        QTest::newRow("nothing paid") << QVariant(1000.0) << QVariant(0.0) << PaymentStatus::Udhar << "UDHAR" << true;
        // A zero total is never Paid, even with money received against it as in the next row, and
        // there is nothing to receive.
        QTest::newRow("zero total") << QVariant(0.0) << QVariant(0.0) << PaymentStatus::Udhar << "UDHAR" << false;
        QTest::newRow("paid on a zero total") << QVariant(0.0) << QVariant(50.0) << PaymentStatus::Udhar << "UDHAR"
                                              << false;
        QTest::newRow("negative paid") << QVariant(100.0) << QVariant(-5.0) << PaymentStatus::Udhar << "UDHAR" << true;
        QTest::newRow("empty values") << QVariant() << QVariant() << PaymentStatus::Udhar << "UDHAR" << false;
        // Text that is a number is read as one, and other text counts as 0, so this is 500 with
        // nothing paid.
        QTest::newRow("text amounts") << QVariant("500") << QVariant("abc") << PaymentStatus::Udhar << "UDHAR" << true;
    }
    void status()
    {
        QFETCH(QVariant, total);
        QFETCH(QVariant, paid);
        QFETCH(PaymentStatus, status);
        QFETCH(QString, text);
        QFETCH(bool, receivable);
        QCOMPARE(paymentStatus(total, paid), status);
        QCOMPARE(paymentStatusText(paymentStatus(total, paid)), text);
        QCOMPARE(canReceivePayment(total, paid), receivable);
    }

    // ---- numbering -------------------------------------------------------

    void numbering_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("number");
        // The generated part is the last eight digits of the clock's milliseconds: 1735689600123
        // ends in 89600123.
        QTest::newRow("empty") << "" << "INV-" << "INV-89600123";
        QTest::newRow("blanks only") << "   " << "PUR-" << "PUR-89600123";
        QTest::newRow("typed is trimmed") << "  A-17 " << "INV-" << "A-17";
        // A typed number is returned as it is, with no check for one already used.
        QTest::newRow("typed repeats freely") << "INV-89600123" << "INV-" << "INV-89600123";
    }
    void numbering()
    {
        QFETCH(QString, typed);
        QFETCH(QString, prefix);
        QFETCH(QString, number);
        Clock::setFixed(QDateTime::fromMSecsSinceEpoch(1735689600123LL));
        QCOMPARE(numberOrNew(typed, prefix), number);
    }

    // ---- an entry read once ------------------------------------------------

    // The refusal is the first failed check, in the order the forms show them.
    void entryRefusal_data()
    {
        // Most refused rows carry two problems at once, so the expected text proves which check
        // runs first. Each starts again from the sound entry to keep earlier changes out.
        QTest::addColumn<Entries>("entries");
        QTest::addColumn<QString>("problem");
        const Entries sound = soundEntries();
        QTest::newRow("sound") << sound << QString();
        Entries e = sound;
        e.date = QDate();
        e.accountId = QVariant();
        QTest::newRow("no day before no party") << e << invalidDateText();
        e = sound;
        // An id of 0 counts as no party, just like an empty value.
        e.accountId = 0;
        e.items = {};
        QTest::newRow("no party before no product") << e << "Pick the party";
        e = sound;
        e.items = {};
        e.settled = Money::invalid();
        QTest::newRow("no product before the amount settled") << e << "Please add at least one product";
        e = sound;
        // The first row is sound and the second is not, so the check has to cover every row.
        e.items.append(ItemEntry{QVariant(), 1, 10, 0});
        QTest::newRow("a later row without product") << e << "Please select a product on every item row.";
        e = sound;
        e.charges.append(ChargeEntry{QString(), QStringLiteral("Addition"), Money::fromRupees(5)});
        // This quantity alone would be refused by the bounds check, so getting the charge text
        // shows that charge names are checked earlier.
        e.items.first().quantity = 1e308;
        QTest::newRow("unnamed charge before the bounds") << e << "Please choose a charge for every charge row.";
        e = sound;
        e.settled = Money::invalid();
        e.items.first().quantity = 1e308;
        QTest::newRow("amount settled before the lines' bounds") << e << "Enter a valid amount";
        e = sound;
        e.items.first().quantity = 1e308;
        QTest::newRow("a quantity out of bound") << e << "Enter a valid quantity";
    }
    void entryRefusal()
    {
        QFETCH(Entries, entries);
        QFETCH(QString, problem);
        QCOMPARE(readEntry(entries).problem, problem);
    }

    // The save takes ids, figures and number from the reading alone.
    void entryReadOnce()
    {
        Clock::setFixed(QDateTime::fromMSecsSinceEpoch(1735689600123LL));
        Entries e = soundEntries();
        e.accountId = QStringLiteral("7");
        // Text that is no number and a negative id both read as no product. Their places are kept
        // as empty optionals, so productIds still lines up with the item rows.
        e.items = {ItemEntry{3, 2, 50, 0}, ItemEntry{QStringLiteral("abc"), 1, 10, 0}, ItemEntry{-4, 1, 10, 0}};
        Reading r = readEntry(e);
        QCOMPARE(r.accountId, std::optional<qint64>(7));
        QCOMPARE(r.productIds, (QList<std::optional<qint64>>{3, std::nullopt, std::nullopt}));
        // Rows without a usable product id still count: 100 + 10 + 10, plus 10 freight, is 130.
        QCOMPARE(r.totals.grandTotal, Money::fromRupees(130));
        QCOMPARE(r.number, QStringLiteral("A-17"));
        QCOMPARE(r.entries.items.size(), 3);
        e.typedNumber = QStringLiteral(" ");
        // A blank typed number is treated as none, so the prefix and the fixed clock supply it.
        QCOMPARE(readEntry(e).number, QStringLiteral("INV-89600123"));
    }

    void numbersRecurEvery100000Seconds()
    {
        Clock::setFixed(QDateTime::fromMSecsSinceEpoch(1735689600123LL));
        const QString first = documentNumber("QT-");
        Clock::setFixed(QDateTime::fromMSecsSinceEpoch(1735689600123LL + 100000LL * 1000));
        // 100000 seconds are 100000000 milliseconds, exactly one round of eight digits, so the
        // same number returns. Generated numbers are therefore not unique over time.
        QCOMPARE(documentNumber("QT-"), first);
        Clock::setFixed(QDateTime::fromMSecsSinceEpoch(1735689600124LL));
        QVERIFY(documentNumber("QT-") != first);
    }

    // ---- financial year --------------------------------------------------

    void activeYear_data()
    {
        QTest::addColumn<QList<int>>("activeFlags"); // one year per flag, ids 1..n
        QTest::addColumn<qint64>("year");
        // With no active year, or no year at all, the answer is 1 rather than an error, so callers
        // cannot tell this from a real year with id 1.
        QTest::newRow("no years") << QList<int>{} << qint64(1);
        QTest::newRow("none active") << QList<int>{0, 0} << qint64(1);
        QTest::newRow("second active") << QList<int>{0, 1, 0} << qint64(2);
        // Years 3 and 4 are both flagged, and the lower id wins.
        QTest::newRow("first of two active") << QList<int>{0, 0, 1, 1} << qint64(3);
    }
    void activeYear()
    {
        QFETCH(QList<int>, activeFlags);
        QFETCH(qint64, year);
        // A new environment for each data row lets ids start from 1, which the expected year
        // numbers rely on.
        TestEnv env;
        for (int flag : activeFlags)
            env.insert("financial_years", Row{{"name", "Y"}, {"is_active", flag}});
        QCOMPARE(env.db([](DatabaseHandle& db) { return activeFinancialYearId(db); }), year);
    }

    // The bound over a whole document: each number typed, then each figure.
    void boundsOfADocument_data()
    {
        QTest::addColumn<DocumentInput>("input");
        QTest::addColumn<QString>("message");
        const double inf = std::numeric_limits<double>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // Hides the builder of the same name inside this function: GST is always on, and the
        // second argument is the list of charges.
        auto doc = [](QList<LineInput> lines, QList<ChargeInput> charges = {}) {
            DocumentInput in;
            in.gstBill = true;
            in.lines = lines;
            in.charges = charges;
            return in;
        };
        QTest::newRow("ordinary") << doc({line(10, 50, 5)}, {charge("Addition", 20)}) << "";
        // A quantity or rate of 1e9 is still accepted, so the limits are inclusive.
        QTest::newRow("at every bound") << doc({line(1e9, 1, 0), line(1, 1e9, 0)}) << "";
        QTest::newRow("qty inf") << doc({line(inf, 1)}) << "Enter a valid quantity";
        // NaN compares false with everything, so a plain "greater than the limit" test would let
        // it through.
        QTest::newRow("qty nan") << doc({line(nan, 1)}) << "Enter a valid quantity";
        QTest::newRow("qty 1e308") << doc({line(1e308, 10)}) << "Enter a valid quantity";
        QTest::newRow("rate -1e308") << doc({line(1, -1e308)}) << "Enter a valid rate";
        // A GST rate is reported as a rate, and so is the percentage of a charge further down;
        // discounts and charge amounts are reported as amounts.
        QTest::newRow("gst nan") << doc({line(1, 10, nan)}) << "Enter a valid rate";
        QTest::newRow("line discount inf") << doc({line(1, 10, 0, DiscountType::Fixed, inf)}) << "Enter a valid amount";
        QTest::newRow("charge 1e308") << doc({line(1, 10)}, {charge("Deduction", 1e308)}) << "Enter a valid amount";
        QTest::newRow("percent charge nan") << doc({line(1, 10)}, {charge("Addition", 0, nan)}) << "Enter a valid rate";
        // Quantity and rate are each within their limits, but the product, 1.001e12, is not, so
        // computed figures are checked too.
        QTest::newRow("line beyond the amount bound") << doc({line(1e9, 1001)}) << "Enter a valid amount";
        // Each line is 6e11 and passes; the sum of 1.2e12 does not.
        QTest::newRow("lines each within, sum beyond") << doc({line(1e9, 600), line(1e9, 600)}) << "Enter a valid amount";
        // The gross is 1e12, and 18% GST lifts the line to 1.18e12.
        QTest::newRow("gst takes the line beyond") << doc({line(1e9, 1000, 18)}) << "Enter a valid amount";
        DocumentInput discounted = doc({line(1, 10)});
        discounted.billDiscountType = DiscountType::Fixed;
        discounted.billDiscountValue = nan;
        QTest::newRow("bill discount nan") << discounted << "Enter a valid amount";
    }
    void boundsOfADocument()
    {
        QFETCH(DocumentInput, input);
        QFETCH(QString, message);
        QCOMPARE(boundsProblem(input), message);
    }

    // A figure paise cannot carry is invalid, never a rounded 0: it stays
    // invalid through the sums, compares as nothing, and reads "Invalid amount".
    void invalidFiguresStayInvalid_data()
    {
        QTest::addColumn<DocumentInput>("input");
        QTest::addColumn<bool>("linesValid");
        QTest::addColumn<bool>("chargesValid");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("line out of bound, typed charge")
            << doc({line(1, 10), line(inf, 1)}, true, {charge("Addition", 20)}) << false << true;
        // The charge is 5% of a subtotal that is itself invalid, so it becomes invalid too. The
        // fixed 20 in the row above does not depend on the subtotal and stays valid.
        QTest::newRow("line out of bound, charge following the subtotal")
            << doc({line(1e9, 1001)}, false, {charge("Addition", 0, 5.0)}) << false << false;
        QTest::newRow("charge out of bound") << doc({line(1, 10)}, false, {charge("Deduction", 1e308)}) << true << false;
        // The line itself is fine, yet the bill discount makes all the line-side sums invalid, the
        // subtotal and tax included. With no charges, their total remains a valid zero.
        QTest::newRow("bill discount out of bound") << doc({line(1, 10)}, false, {}, DiscountType::Fixed, inf) << false
                                                    << true;
    }
    void invalidFiguresStayInvalid()
    {
        QFETCH(DocumentInput, input);
        QFETCH(bool, linesValid);
        QFETCH(bool, chargesValid);
        const Totals t = computeTotals(input);
        // These figures are valid or invalid together; one bad line is enough to spoil them all.
        for (Money figure : {t.subtotal, t.lineDiscounts, t.taxable, t.billDiscount, t.cgst, t.sgst, t.tax})
            QCOMPARE(figure.isValid(), linesValid);
        QCOMPARE(t.chargesTotal.isValid(), chargesValid);
        QVERIFY(!t.grandTotal.isValid());
        // An invalid amount behaves like NaN and does not even equal itself, so code must ask
        // isValid() instead of comparing with Money::invalid().
        QVERIFY(!(t.grandTotal > Money()) && !(t.grandTotal < Money()) && !(t.grandTotal == t.grandTotal));
        // It is not zero either, so a test for "nothing due" does not mistake it for a settled
        // bill.
        QVERIFY(!t.grandTotal.isZero());
        QVERIFY(!(t.grandTotal + Money::fromPaise(1)).isValid());
        QCOMPARE(Format::money(t.grandTotal), QStringLiteral("Invalid amount"));
        QCOMPARE(Format::fixed2(t.grandTotal), QStringLiteral("Invalid amount"));
        // Whatever computeTotals() marks invalid here must also be refused by boundsProblem(), so
        // that the user gets a message and not just a bad figure.
        QVERIFY(!boundsProblem(input).isEmpty());
    }

    void storedValuesOutOfBound_data()
    {
        QTest::addColumn<Row>("header");
        QTest::addColumn<Rows>("lines");
        QTest::addColumn<bool>("refused");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("ordinary") << Row{{"total_amount", 500.0}, {"invoice_no", "INV-1"}}
                                  << Rows{Row{{"quantity", 10.0}, {"rate", 50.0}}} << false;
        // Nulls and text such as dates are passed over; only numbers are held to the bound.
        QTest::newRow("nulls and text") << Row{{"total_amount", QVariant()}, {"date", "2026-01-01"}} << Rows{} << false;
        QTest::newRow("total inf") << Row{{"total_amount", inf}} << Rows{} << true;
        QTest::newRow("line 1e308") << Row{{"total_amount", 5.0}} << Rows{Row{{"quantity", 1e308}}} << true;
        // The header is empty, so the refusal can only come from the line, and a negative infinity
        // counts as well.
        QTest::newRow("line -inf") << Row{} << Rows{Row{{"amount", -inf}}} << true;
    }
    void storedValuesOutOfBound()
    {
        QFETCH(Row, header);
        QFETCH(Rows, lines);
        QFETCH(bool, refused);
        // Only the presence of a problem text is compared, so its wording can change without
        // breaking this test.
        QCOMPARE(storedProblem(header, lines).isEmpty(), !refused);
    }
};

// The class with Q_OBJECT is defined in a .cpp, so the generated .moc must be included after it;
// without that include its meta-object code would be missing at link time.
QTEST_MAIN(TestDocuments)
#include "tst_documents.moc"
