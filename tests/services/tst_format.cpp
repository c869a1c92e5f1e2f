/*
 * Checks how figures are turned into text, how stored and typed text is read back as figures, and
 * where the limits on amounts and quantities lie. Two reading paths are kept apart: stored values
 * refuse digit grouping, while typed text accepts it along with a rupee sign. Formatting and
 * checking share the amount bound, so a figure beyond it shows as an error instead of a sum. The
 * locale tests change a setting of the whole process and put it back before comparing, since a
 * failed QCOMPARE leaves the function at once.
 */
#include "services/bounds.h"
#include "services/clock.h"
#include "services/format.h"

#include <QtTest>

#include <cmath>
#include <limits>

// Qt Test calls a slot ending in _data first, then runs the slot of the same name once for each
// row it added. A column's name and type must match the QFETCH that reads it.
class TestFormat : public QObject {
    Q_OBJECT
private slots:
    void money_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("real") << QVariant(1234.5) << QStringLiteral("₹1234.50");
        QTest::newRow("integer") << QVariant(250) << QStringLiteral("₹250.00");
        QTest::newRow("negative") << QVariant(-250) << QStringLiteral("₹-250.00");
        // Plain 2.675 has no exact binary form and is stored slightly below the half, so it could
        // round down. The added 0.000000001 puts the value clearly above: 267.5000001 paise become
        // 268.
        QTest::newRow("rounds half up") << QVariant(2.675000001) << QStringLiteral("₹2.68");
        // Rounding gives zero, and the minus must go with it.
        QTest::newRow("tiny negative is zero") << QVariant(-0.001) << QStringLiteral("₹0.00");
        QTest::newRow("no grouping") << QVariant(1234567.891) << QStringLiteral("₹1234567.89");
        QTest::newRow("numeric text") << QVariant(" 99.9 ") << QStringLiteral("₹99.90");
        // Text that is no number counts as zero, unlike a number beyond the bound, which reads as
        // an error in the next test.
        QTest::newRow("unreadable text") << QVariant("abc") << QStringLiteral("₹0.00");
        QTest::newRow("null") << QVariant() << QStringLiteral("₹0.00");
    }
    void money()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(Format::money(value), text);
        // The rupee sign is one QChar, so mid(1) leaves the bare number: "₹-250.00" becomes
        // "-250.00". This ties fixed2 and readNumber to the same expected text.
        QCOMPARE(Format::fixed2(Format::readNumber(value)), text.mid(1));
    }

    // A stored figure out of bound is shown as an error, never as ₹0.00.
    void moneyOutOfBound_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("inf") << QVariant(std::numeric_limits<double>::infinity());
        QTest::newRow("-inf") << QVariant(-std::numeric_limits<double>::infinity());
        QTest::newRow("nan") << QVariant(std::numeric_limits<double>::quiet_NaN());
        QTest::newRow("1e308") << QVariant(1e308);
        // The next double above 1e12, about 0.00012 higher, so the test pins the exact edge of the
        // bound.
        QTest::newRow("just over the bound") << QVariant(std::nextafter(1e12, 2e12));
        // Held as an integer, so the bound must apply to whole numbers as well as reals.
        QTest::newRow("whole number over the bound") << QVariant(qint64(1000000000001));
    }
    void moneyOutOfBound()
    {
        QFETCH(QVariant, value);
        QCOMPARE(Format::money(value), QStringLiteral("Invalid amount"));
        // Repeats the check with a double, so both ways of calling money agree.
        QCOMPARE(Format::money(value.toDouble()), QStringLiteral("Invalid amount"));
    }

    void plain_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        // A real keeps its ".0" while the integer 42 below has none, so the text still tells the
        // two types apart.
        QTest::newRow("whole real") << QVariant(1180.0) << "1180.0";
        QTest::newRow("real") << QVariant(12.5) << "12.5";
        // In binary 0.1 + 0.2 is not quite 0.3. The expected text is the shortest that reads back
        // as the very same double.
        QTest::newRow("shortest round trip") << QVariant(0.1 + 0.2) << "0.30000000000000004";
        // Written out in full, without an exponent.
        QTest::newRow("large real") << QVariant(1e20) << "100000000000000000000.0";
        QTest::newRow("small real") << QVariant(0.000001) << "0.000001";
        QTest::newRow("integer") << QVariant(42) << "42";
        // This is 2 to the power 53 plus 1, which a double cannot hold. Passing it through a
        // double would lose the last digit.
        QTest::newRow("int64") << QVariant(qint64(9007199254740993)) << "9007199254740993";
        // The blanks stay: plain does not trim or reread text.
        QTest::newRow("text unchanged") << QVariant(" 12 ") << " 12 ";
        QTest::newRow("bool") << QVariant(true) << "true";
        QTest::newRow("null") << QVariant() << "null";
    }
    void plain()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(Format::plain(value), text);
    }

    // A figure that rounds to zero reads as zero in every formatter, never
    // with a minus (or a plus) before it.
    void zeroHasNoSign_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("money");
        QTest::addColumn<QString>("fixed2");
        QTest::addColumn<QString>("signedFixed2");
        QTest::addColumn<QString>("fixed1");
        QTest::addColumn<QString>("fixed0");
        QTest::addColumn<QString>("plain");
        // Negative zero equals zero in a comparison but carries a sign bit, which would otherwise
        // print as a minus.
        QTest::newRow("-0.0") << -0.0 << "₹0.00" << "0.00" << "0.00" << "0.0" << "0" << "0.0";
        QTest::newRow("0.0") << 0.0 << "₹0.00" << "0.00" << "0.00" << "0.0" << "0" << "0.0";
        // plain does not round, so the figure is not zero there and keeps its minus, while the
        // rounding columns drop it.
        QTest::newRow("-0.001") << -0.001 << "₹0.00" << "0.00" << "0.00" << "0.0" << "0" << "-0.001";
        QTest::newRow("0.001") << 0.001 << "₹0.00" << "0.00" << "0.00" << "0.0" << "0" << "0.001";
        QTest::newRow("-0.004999") << -0.004999 << "₹0.00" << "0.00" << "0.00" << "0.0" << "0" << "-0.004999";
        QTest::newRow("0.004999") << 0.004999 << "₹0.00" << "0.00" << "0.00" << "0.0" << "0" << "0.004999";
        // Small enough for plain to change to an exponent; 0.000001 in the earlier test is still
        // written out.
        QTest::newRow("-0.0000001") << -1e-7 << "₹0.00" << "0.00" << "0.00" << "0.0" << "0" << "-1e-07";
        // 0.6 of a paisa rounds to one whole paisa, so the sign stays at two decimals, yet at one
        // decimal the same figure is zero and loses it.
        QTest::newRow("-0.006 is a paisa") << -0.006 << "₹-0.01" << "-0.01" << "-0.01" << "0.0" << "0" << "-0.006";
        // signedFixed2 is the column that puts a plus before a positive figure.
        QTest::newRow("0.006 is a paisa") << 0.006 << "₹0.01" << "0.01" << "+0.01" << "0.0" << "0" << "0.006";
        QTest::newRow("-0.04") << -0.04 << "₹-0.04" << "-0.04" << "-0.04" << "0.0" << "0" << "-0.04";
        // The sign depends on the rounded result, not on the value: -0.4 keeps it at one decimal
        // and loses it at none, where -0.6 becomes -1.
        QTest::newRow("-0.4") << -0.4 << "₹-0.40" << "-0.40" << "-0.40" << "-0.4" << "0" << "-0.4";
        QTest::newRow("-0.6") << -0.6 << "₹-0.60" << "-0.60" << "-0.60" << "-0.6" << "-1" << "-0.6";
        QTest::newRow("-150") << -150.0 << "₹-150.00" << "-150.00" << "-150.00" << "-150.0" << "-150" << "-150.0";
        QTest::newRow("150") << 150.0 << "₹150.00" << "150.00" << "+150.00" << "150.0" << "150" << "150.0";
        // Zeros after the point do not make a figure zero, so dropping the sign must look at the
        // whole number.
        QTest::newRow("-10.00 keeps its sign") << -10.0 << "₹-10.00" << "-10.00" << "-10.00" << "-10.0" << "-10"
                                               << "-10.0";
    }
    void zeroHasNoSign()
    {
        QFETCH(double, value);
        QFETCH(QString, money);
        QFETCH(QString, fixed2);
        QFETCH(QString, signedFixed2);
        QFETCH(QString, fixed1);
        QFETCH(QString, fixed0);
        QFETCH(QString, plain);
        QCOMPARE(Format::money(value), money);
        // The same figure inside a QVariant must read as it does when passed as a double.
        QCOMPARE(Format::money(QVariant(value)), money);
        QCOMPARE(Format::fixed2(value), fixed2);
        QCOMPARE(Format::signedFixed2(value), signedFixed2);
        QCOMPARE(Format::fixed(value, 2), fixed2);
        QCOMPARE(Format::fixed(value, 1), fixed1);
        QCOMPARE(Format::fixed(value, 0), fixed0);
        QCOMPARE(Format::plain(QVariant(value)), plain);
        // With a value present, plainOr gives the same text as plain.
        QCOMPARE(Format::plainOr(QVariant(value)), plain);
    }

    void signedFixed2OutOfBound()
    {
        QCOMPARE(Format::signedFixed2(std::numeric_limits<double>::infinity()), QStringLiteral("Invalid amount"));
        // A finite figure past the bound is treated like infinity, and the error text takes no
        // sign.
        QCOMPARE(Format::signedFixed2(-1e308), QStringLiteral("Invalid amount"));
        QCOMPARE(Format::signedFixed2(std::numeric_limits<double>::quiet_NaN()), QStringLiteral("Invalid amount"));
    }

    void readNumber_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<double>("number");
        QTest::addColumn<bool>("readable");
        // When readable is false the number column is 0, because that is what readNumber returns
        // for a value it cannot read.
        QTest::newRow("integer") << QVariant(7) << 7.0 << true;
        QTest::newRow("real") << QVariant(2.5) << 2.5 << true;
        QTest::newRow("text") << QVariant("12.5") << 12.5 << true;
        QTest::newRow("text with blanks") << QVariant("  12.5 ") << 12.5 << true;
        QTest::newRow("signed text") << QVariant("-3") << -3.0 << true;
        QTest::newRow("exponent") << QVariant("1e3") << 1000.0 << true;
        QTest::newRow("empty") << QVariant("") << 0.0 << false;
        QTest::newRow("letters") << QVariant("abc") << 0.0 << false;
        QTest::newRow("trailing letters") << QVariant("12abc") << 0.0 << false;
        // Grouping is refused in stored text; readTyped, tested further down, is the reader that
        // accepts it.
        QTest::newRow("group separator") << QVariant("1,000") << 0.0 << false;
        // The text "nan" could parse as a floating-point value, but here it must count as
        // unreadable.
        QTest::newRow("nan text") << QVariant("nan") << 0.0 << false;
        QTest::newRow("null") << QVariant() << 0.0 << false;
        QTest::newRow("list") << QVariant(QVariantList{1}) << 0.0 << false;
    }
    void readNumber()
    {
        QFETCH(QVariant, value);
        QFETCH(double, number);
        QFETCH(bool, readable);
        QCOMPARE(Format::readNumber(value), number);
        // Starts at -1, which no row expects, so a read that reports success without storing a
        // number is caught. When the value is unreadable, out is not examined.
        double out = -1;
        QCOMPARE(Format::tryReadNumber(value, &out), readable);
        if (readable)
            QCOMPARE(out, number);
    }

    void readNumberIgnoresSystemLocale()
    {
        const QLocale before;
        // German writes the decimal point as a comma and groups with a dot, so a reader or
        // formatter that followed the default locale would get both figures wrong.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // Results are kept in locals and compared after the locale is restored, so a failure here
        // cannot leave German set for later tests.
        const double dot = Format::readNumber(QVariant("1.5"));
        const QString money = Format::money(1234.5);
        QLocale::setDefault(before);
        QCOMPARE(dot, 1.5);
        QCOMPARE(money, QStringLiteral("₹1234.50"));
    }

    void readInt_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<qint64>("number");
        QTest::newRow("integer") << QVariant(12) << qint64(12);
        QTest::newRow("whole real") << QVariant(12.0) << qint64(12);
        // A fraction is refused, not cut down to 12.
        QTest::newRow("fraction") << QVariant(12.5) << qint64(-1);
        QTest::newRow("digits") << QVariant(" 7 ") << qint64(7);
        // Text must be plain digits, even though the real 12.0 above is accepted as whole.
        QTest::newRow("real text") << QVariant("7.0") << qint64(-1);
        QTest::newRow("letters") << QVariant("abc") << qint64(-1);
        QTest::newRow("null") << QVariant() << qint64(-1);
    }
    void readInt()
    {
        QFETCH(QVariant, value);
        QFETCH(qint64, number);
        // The second argument comes back when no whole number can be read. No row holds a real -1,
        // so that result clearly marks a refusal.
        QCOMPARE(Format::readInt(value, -1), number);
    }

    void isBlank_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("blank");
        QTest::newRow("absent") << QVariant() << true;
        QTest::newRow("empty") << QVariant("") << true;
        QTest::newRow("blanks") << QVariant(" \t ") << true;
        // Zero is an entered value, so neither the number nor its text counts as blank.
        QTest::newRow("zero") << QVariant(0) << false;
        QTest::newRow("zero text") << QVariant("0") << false;
        QTest::newRow("text") << QVariant(" a ") << false;
    }
    void isBlank()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, blank);
        QCOMPARE(Format::isBlank(value), blank);
    }

    void dates()
    {
        const QDateTime at(QDate(2024, 5, 1), QTime(10, 15, 30, 123));
        QCOMPARE(Format::isoTimestamp(at), QStringLiteral("2024-05-01T10:15:30.123"));
        // Milliseconds show as three digits even when they are zero, so timestamps keep one
        // length.
        QCOMPARE(Format::isoTimestamp(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59))),
                 QStringLiteral("2024-12-31T23:59:59.000"));
        // A UTC time is shown in local time, without a zone.
        QCOMPARE(Format::isoTimestamp(at.toUTC()), QStringLiteral("2024-05-01T10:15:30.123"));
        // Month and day are padded with a zero, which makes the text sort in date order.
        QCOMPARE(Format::businessDate(QDate(2024, 3, 9)), QStringLiteral("2024-03-09"));
        QCOMPARE(Format::dayMonthYear(QDate(2024, 5, 1)), QStringLiteral("01 May 2024"));
        // An invalid date gives empty text rather than an error.
        QCOMPARE(Format::dayMonthYear(QDate()), QString());
    }

    void englishMonthNamesWhateverTheLocale()
    {
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::Hindi, QLocale::India));
        // Months count from 1. The names are read while Hindi is the default locale and compared
        // after it has been put back.
        const QStringList names{Format::monthName(1), Format::monthName(3), Format::monthName(12),
                                Format::shortMonthName(9)};
        QLocale::setDefault(before);
        QCOMPARE(names, (QStringList{"January", "March", "December", "Sep"}));
    }

    void clockCanBeFixed()
    {
        const QDateTime fixed(QDate(2023, 1, 2), QTime(3, 4, 5, 6));
        Clock::setFixed(fixed);
        QCOMPARE(Clock::now(), fixed);
        QCOMPARE(Clock::nowMs(), fixed.toMSecsSinceEpoch());
        // A default QDateTime is invalid, and passing it releases the clock. Without this step
        // later tests would still see 2023.
        Clock::setFixed({});
        // The two readings are taken at different moments, so up to five seconds of drift is
        // allowed.
        QVERIFY(qAbs(Clock::nowMs() - QDateTime::currentMSecsSinceEpoch()) < 5000);
    }

    // The one bound on amounts (±₹1,000,000,000,000) and on quantities and
    // rates (±1,000,000,000): finite values within it pass, others fail.
    void bounds_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("amount");
        QTest::addColumn<bool>("quantity");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("finite") << 1234.5 << true << true;
        QTest::newRow("zero") << 0.0 << true << true;
        QTest::newRow("negative") << -250.75 << true << true;
        QTest::newRow("inf") << inf << false << false;
        QTest::newRow("-inf") << -inf << false << false;
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << false << false;
        QTest::newRow("1e308") << 1e308 << false << false;
        QTest::newRow("-1e308") << -1e308 << false << false;
        // The limits belong to the permitted range, on both the positive and the negative side.
        QTest::newRow("quantity bound") << Bounds::kMaxQuantity << true << true;
        QTest::newRow("negative quantity bound") << -Bounds::kMaxQuantity << true << true;
        // One step past the quantity limit is still a small amount, so the two checks must part
        // here: an amount passes and a quantity fails.
        QTest::newRow("just over the quantity bound") << std::nextafter(Bounds::kMaxQuantity, inf) << true << false;
        QTest::newRow("a thousandth over the quantity bound") << Bounds::kMaxQuantity + 0.001 << true << false;
        // The largest amount is a thousand times the largest quantity, so it fails as a quantity.
        QTest::newRow("amount bound") << Bounds::kMaxAmount << true << false;
        QTest::newRow("negative amount bound") << -Bounds::kMaxAmount << true << false;
        QTest::newRow("just over the amount bound") << std::nextafter(Bounds::kMaxAmount, inf) << false << false;
        // Near 1e12 neighbouring doubles lie about 0.00012 apart, so adding 0.01 does give a
        // larger number and is not lost in rounding.
        QTest::newRow("a paisa over the amount bound") << Bounds::kMaxAmount + 0.01 << false << false;
        QTest::newRow("a paisa under the negative amount bound") << -Bounds::kMaxAmount - 0.01 << false << false;
    }
    void bounds()
    {
        QFETCH(double, value);
        QFETCH(bool, amount);
        QFETCH(bool, quantity);
        QCOMPARE(Bounds::isAmount(value), amount);
        QCOMPARE(Bounds::isQuantity(value), quantity);
        // The check on a stored QVariant must agree with the one on a bare double.
        QCOMPARE(Bounds::isStoredAmount(QVariant(value)), amount);
        Bounds::Check check;
        check.quantity(value);
        QCOMPARE(check.ok(), quantity);
        // The problem text is empty exactly when the check is ok, so a caller can test either.
        QCOMPARE(check.problem(), quantity ? QString() : QStringLiteral("Enter a valid quantity"));
        // A new Check, so a problem found with the quantity above does not carry over into the
        // amount's result.
        Bounds::Check money;
        money.amount(value);
        QCOMPARE(money.problem(), amount ? QString() : QStringLiteral("Enter a valid amount"));
    }

    // The bound holds money as whole paise in a qint64 with room for sums.
    void boundFitsPaise()
    {
        // 1e12 rupees are 1e14 paise, and a thousand such sums make 1e17, well below the qint64
        // limit of about 9.2e18.
        QVERIFY(Bounds::kMaxAmount * 100 * 1000 < double(std::numeric_limits<qint64>::max()));
        // The factor of 1000 counts quantities in thousandths: 1e9 becomes 1e12.
        QVERIFY(Bounds::kMaxQuantity * 1000 < double(std::numeric_limits<qint64>::max()));
    }

    // Typed text: as lenient as before, except that text reading as a number
    // that is not finite is NaN (refused by the checks), never 0.
    void typed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value"); // NaN: refused
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("number") << " 12.5 " << 12.5;
        QTest::newRow("negative") << "-3" << -3.0;
        QTest::newRow("blank") << "  " << 0.0;
        // Unreadable letters count as 0 here; typedAtSave, tested below, gives NaN for such text
        // instead.
        QTest::newRow("unreadable") << "abc" << 0.0;
        // Reading and limiting are separate steps, so this comes back unchanged and isAmount is
        // what rejects it.
        QTest::newRow("1e308 reads, the bound refuses it") << "1e308" << 1e308;
        QTest::newRow("inf") << "inf" << nan;
        QTest::newRow("-inf") << "-inf" << nan;
        QTest::newRow("INF") << "INF" << nan;
        QTest::newRow("nan") << "nan" << nan;
        QTest::newRow("NaN") << "NaN" << nan;
        QTest::newRow("Infinity") << "Infinity" << nan;
        QTest::newRow("-Infinity") << "-Infinity" << nan;
        // Beyond the largest double, about 1.8e308, so it reads as infinite and is turned into
        // NaN.
        QTest::newRow("overflow") << "1e999" << nan;
        QTest::newRow("negative overflow") << "-1e999" << nan;
        QTest::newRow("grouped") << "10,000" << 10000.0;
        QTest::newRow("lakh grouping") << "1,00,000" << 100000.0;
        // The letters make the text unreadable; they are not taken for zeros.
        QTest::newRow("letter O for zero") << "5O,OOO" << 0.0;
    }
    void typed()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        const double read = Bounds::typed(text);
        // NaN is not equal even to itself, so it needs a test of its own instead of a comparison.
        if (std::isnan(value))
            QVERIFY(std::isnan(read));
        else
            QCOMPARE(read, value);
    }

    // A figure as a clerk types it: grouping and a rupee sign read, anything
    // else none; the save's reading refuses (NaN) what the totals count as 0.
    void typedFigure_data()
    {
        QTest::addColumn<QString>("text");
        // An invalid QVariant stands for no figure, which readTyped reports as an empty optional.
        QTest::addColumn<QVariant>("figure"); // none: not a number
        QTest::newRow("plain") << "1250.5" << QVariant(1250.5);
        QTest::newRow("thousands") << "10,000" << QVariant(10000.0);
        QTest::newRow("lakh") << "1,00,000" << QVariant(100000.0);
        // Indian grouping: three digits in the last group and two in those before it. The row
        // below shows that groups of three are read as well.
        QTest::newRow("crore") << "1,00,00,000.75" << QVariant(10000000.75);
        QTest::newRow("millions") << "1,000,000" << QVariant(1000000.0);
        QTest::newRow("rupee sign") << "₹10,000" << QVariant(10000.0);
        QTest::newRow("rupee sign and spaces") << "  ₹ 1,250.50 " << QVariant(1250.5);
        // The minus may stand on either side of the rupee sign, as this row and the next show.
        QTest::newRow("minus before the sign") << "-₹50" << QVariant(-50.0);
        QTest::newRow("minus after the sign") << "₹-50" << QVariant(-50.0);
        QTest::newRow("minus") << "-50" << QVariant(-50.0);
        QTest::newRow("grouped negative") << "-1,00,000" << QVariant(-100000.0);
        QTest::newRow("letter O") << "5O,OOO" << QVariant();
        QTest::newRow("5k") << "5k" << QVariant();
        // The last group must have three digits, so this is refused and not guessed to be 1000.
        QTest::newRow("last group short") << "10,00" << QVariant();
        QTest::newRow("one-digit group") << "1,0,000" << QVariant();
        // A comma after the decimal point is not grouping, so a figure written the European way is
        // refused.
        QTest::newRow("grouped decimals") << "1.000,50" << QVariant();
        QTest::newRow("leading comma") << ",500" << QVariant();
        QTest::newRow("trailing comma") << "500," << QVariant();
        QTest::newRow("space inside") << "10 000" << QVariant();
        QTest::newRow("two signs") << "--5" << QVariant();
        QTest::newRow("sign alone") << "₹" << QVariant();
        QTest::newRow("blank") << "  " << QVariant();
        QTest::newRow("inf") << "inf" << QVariant();
        QTest::newRow("overflow") << "1e999" << QVariant();
    }
    void typedFigure()
    {
        QFETCH(QString, text);
        QFETCH(QVariant, figure);
        // An empty optional keeps "not a number" apart from a typed zero.
        const std::optional<double> read = Format::readTyped(text);
        QCOMPARE(read.has_value(), figure.isValid());
        if (read)
            QCOMPARE(*read, figure.toDouble());
        // The save must tell three cases apart: a figure is read as it is, a blank counts as 0,
        // and other text gives NaN so that the checks refuse it.
        const double atSave = Bounds::typedAtSave(text);
        if (figure.isValid())
            QCOMPARE(atSave, figure.toDouble());
        else if (text.trimmed().isEmpty())
            QCOMPARE(atSave, 0.0);
        else
            QVERIFY(std::isnan(atSave));
        // The field checks refuse exactly what the save cannot read.
        const bool refused = !figure.isValid() && !text.trimmed().isEmpty();
        // These checks return the problem as text, so an empty string means the field is accepted.
        // All three must agree on the same input.
        QCOMPARE(!Bounds::amountText(text).isEmpty(), refused);
        QCOMPARE(!Bounds::quantityText(text).isEmpty(), refused);
        QCOMPARE(!Bounds::rateText(text).isEmpty(), refused);
        // Stored values keep refusing grouping.
        if (text.contains(','))
            QCOMPARE(Format::readNumber(QVariant(text)), 0.0);
    }

    void storedValues_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("valid");
        // A missing value is valid, since there is no figure that could be out of bound.
        QTest::newRow("null") << QVariant() << true;
        QTest::newRow("text") << QVariant("12") << true;
        QTest::newRow("real") << QVariant(99.5) << true;
        QTest::newRow("whole") << QVariant(qint64(5)) << true;
        QTest::newRow("stored inf") << QVariant(std::numeric_limits<double>::infinity()) << false;
        QTest::newRow("stored -inf") << QVariant(-std::numeric_limits<double>::infinity()) << false;
        QTest::newRow("stored 1e308") << QVariant(1e308) << false;
        // An integer of 2e12, twice the limit, so the type does not get a value past the check.
        QTest::newRow("whole over the bound") << QVariant(qint64(2000000000000)) << false;
    }
    void storedValues()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, valid);
        QCOMPARE(Bounds::isStoredAmount(value), valid);
        Bounds::Check check;
        // The same value goes through Check as well, so both ways of testing stored figures must
        // give one answer.
        check.stored(value);
        QCOMPARE(check.ok(), valid);
    }
};

// Provides main for this test program; the moc include that follows holds the meta-object code
// Q_OBJECT needs.
QTEST_MAIN(TestFormat)
#include "tst_format.moc"
