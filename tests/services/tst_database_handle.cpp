/*
 * Checks the database handle, the statements kept for reuse, transactions and the save shell, and
 * the compact RowTable that holds query results. Tests that need a database build a TestEnv and
 * send lambdas to the database thread, through env.db for a plain result or through
 * LocalDatabaseService when the future itself is examined. RowTable tests mostly work in memory:
 * they append values computed from the row number and compute them again to compare. Where sharing
 * matters they compare data pointers, since equal text alone would not show that it is held once.
 */
#include "services/bounds.h"
#include "services/row_table.h"
#include "services/saving.h"
#include "support/log_capture.h"
#include "support/test_env.h"

#include <sqlite3.h>

#include <QDate>
#include <QSemaphore>
#include <QtTest>

#include <atomic>
#include <bit>
#include <limits>
#include <stdexcept>

// Statements of the handle on a scratch table; the handle runs on the
// database thread, so each check goes through env.db().
class TestDatabaseHandle : public QObject {
    Q_OBJECT

    static void makeScratch(TestEnv& env)
    {
        // Names that are SQL keywords must be quoted by the handle.
        env.exec("CREATE TABLE \"order\" (id INTEGER PRIMARY KEY AUTOINCREMENT, \"group\" TEXT, qty INTEGER,"
                 " price REAL, note TEXT, pic BLOB)");
    }
    // Runs as a call of its own after the work under test, so it counts what a commit or rollback
    // left and not what an open transaction sees.
    static qint64 countOrders(TestEnv& env)
    {
        return env.query("SELECT COUNT(*) AS n FROM \"order\"").first().value("n").toLongLong();
    }

private slots:
    void valuesRoundTrip_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("readBack");
        // SQLite has a single integer class, so an int and a bool both come back as 64-bit
        // integers, true as 1.
        QTest::newRow("int") << QVariant(42) << QVariant(qint64(42));
        QTest::newRow("int64") << QVariant(qint64(1) << 40) << QVariant(qint64(1) << 40);
        QTest::newRow("bool") << QVariant(true) << QVariant(qint64(1));
        QTest::newRow("real") << QVariant(12.75) << QVariant(12.75);
        QTest::newRow("text") << QVariant(QStringLiteral("₹ naïve ' \" ;")) << QVariant(QStringLiteral("₹ naïve ' \" ;"));
        QTest::newRow("empty text") << QVariant(QString("")) << QVariant(QString(""));
        QTest::newRow("null") << QVariant() << QVariant();
        // The length is given because the bytes begin with a zero, which would otherwise end the
        // literal at once.
        QTest::newRow("bytes") << QVariant(QByteArray("\x00\x01\x02", 3)) << QVariant(QByteArray("\x00\x01\x02", 3));
    }
    void valuesRoundTrip()
    {
        QFETCH(QVariant, value);
        QFETCH(QVariant, readBack);
        TestEnv env;
        // The column has no declared type, so SQLite stores each value in the class it was bound
        // with; a TEXT column would turn 42 into "42".
        env.exec("CREATE TABLE scratch_values (id INTEGER PRIMARY KEY AUTOINCREMENT, v)");
        const qint64 id = env.insert("scratch_values", {{"v", value}});
        const Rows rows = env.query("SELECT v FROM scratch_values WHERE id = ?", {id});
        QCOMPARE(rows.size(), 1);
        QVERIFY(rows.first().contains("v"));
        // The type is compared on its own because QVariant treats an int 42 and a 64-bit 42 as
        // equal.
        QCOMPARE(rows.first().value("v").typeId(), readBack.typeId());
        QCOMPARE(rows.first().value("v"), readBack);
    }

    // The compact table and the cursor read what querySql reads: repeated
    // names keep the last column, nulls, blobs, reals, an empty result.
    void compactReadsMatchMaps_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("every column") << "SELECT * FROM \"order\" ORDER BY id";
        // Both of the first two columns are called id, so the map keeps the group's text and the
        // compact forms must do the same.
        QTest::newRow("repeated name") << "SELECT o.id, o.\"group\" AS id, o.qty FROM \"order\" o ORDER BY o.id";
        QTest::newRow("expressions") << "SELECT qty * price AS total, NULL AS blank, x'00ff' AS raw FROM \"order\"";
        QTest::newRow("no rows") << "SELECT id FROM \"order\" WHERE id < 0";
        QTest::newRow("empty and extreme values")
            << "SELECT '' AS t, x'' AS b, -9223372036854775807 - 1 AS low, 1e308 AS high, -0.5 AS neg FROM \"order\"";
        // Two values are the limits of a 32-bit integer and two lie one step outside, so a narrow
        // and a wide form must both read back right.
        QTest::newRow("integers either side of 32 bits")
            << "SELECT 2147483647 AS a, -2147483648 AS b, 2147483648 AS c, -2147483649 AS d, 0 AS e FROM \"order\"";
    }
    void compactReadsMatchMaps()
    {
        QFETCH(QString, sql);
        TestEnv env;
        makeScratch(env);
        // The two rows are null in opposite places: group, price and pic hold a value and then a
        // null, note a null and then a value. Each of those columns therefore mixes the two.
        env.insert("order", {{"group", "A"}, {"qty", 2}, {"price", 2.5}, {"pic", QByteArray("\x01\x00", 2)}});
        env.insert("order", {{"group", QVariant()}, {"qty", 3}, {"price", QVariant()}, {"note", "₹ naïve"}});
        const Rows maps = env.query(sql);
        const RowTable table = env.db([&](DatabaseHandle& db) { return queryRows(db, sql); });
        QCOMPARE(table.size(), maps.size());
        QCOMPARE(table.toRows(), maps);
        // One Row is filled again for each table row, so nothing of the row before may remain: the
        // null price of the second row has to replace the 2.5 of the first.
        Row reused;
        for (qsizetype i = 0; i < table.size(); ++i) {
            QCOMPARE(table.row(i), maps.at(i));
            table.fill(reused, i);
            QCOMPARE(reused, maps.at(i));
        }
        // The cursor is read inside the callback, column by column. Inserting by name lets a
        // repeated name keep its last column, as the maps do.
        const Rows stepped = env.db([&](DatabaseHandle& db) {
            Rows out;
            forEachRow(db, sql, {}, [&out](const RowCursor& c) {
                Row r;
                for (int i = 0; i < c.columnCount(); ++i)
                    r.insert(c.name(i), c.value(i));
                out.append(r);
            });
            return out;
        });
        QCOMPARE(stepped, maps);
    }

    // Values appended by hand read back as they went in, type and all
    // (the load path's kinds held compactly, any other kept as it is).
    void appendedValuesReadBack_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("int64") << QVariant(qint64(-1) << 62);
        QTest::newRow("int64 lowest") << QVariant(std::numeric_limits<qint64>::min());
        // The largest 32-bit value is 2147483647, and the next row adds one to it; the lowest is
        // tried in the same way.
        QTest::newRow("largest 32-bit") << QVariant(qint64(std::numeric_limits<qint32>::max()));
        QTest::newRow("past 32 bits") << QVariant(qint64(std::numeric_limits<qint32>::max()) + 1);
        QTest::newRow("lowest 32-bit") << QVariant(qint64(std::numeric_limits<qint32>::min()));
        QTest::newRow("below 32 bits") << QVariant(qint64(std::numeric_limits<qint32>::min()) - 1);
        QTest::newRow("real") << QVariant(-12.75);
        QTest::newRow("text") << QVariant(QStringLiteral("₹ naïve ' \" ;"));
        QTest::newRow("empty text") << QVariant(QString(""));
        // A null QString is still a text variant, unlike the bare QVariant() below, and the test
        // asks for that type back.
        QTest::newRow("null text") << QVariant(QString());
        QTest::newRow("bytes") << QVariant(QByteArray("\x00\x01\x02", 3));
        QTest::newRow("null bytes") << QVariant(QByteArray());
        QTest::newRow("null") << QVariant();
        QTest::newRow("int") << QVariant(42);
        QTest::newRow("bool") << QVariant(true);
        QTest::newRow("date") << QVariant(QDate(2026, 3, 31));
    }
    // Many rows and long texts span several blocks of cells and bytes; a
    // copy taken midway keeps its rows while the original grows.
    void longTablesReadBack()
    {
        // The append calls fill a row from left to right, so one integer and one text complete a
        // row of this two-column table.
        RowTable table(QStringList{"n", "text"});
        // Row 7 is 307,200 characters long, every fifth row is empty, and the rest repeat a short
        // text up to 40 times: row 41 holds it twice.
        auto textOf = [](int i) {
            if (i == 7)
                return QString(300 * 1024, QLatin1Char('x')); // longer than a block
            if (i % 5 == 0)
                return QStringLiteral("");
            return QStringLiteral("₹ row %1 ").repeated(1 + i % 40);
        };
        const int rows = 20000;
        RowTable half;
        for (int i = 0; i < rows; ++i) {
            // The copy is taken before row 10,000 is appended, so it must stay at rows 0 to 9,999
            // while the table grows to 20,000.
            if (i == rows / 2)
                half = table;
            table.appendInteger(i);
            // The bytes are kept in a local so that the pointer stays valid through the call. The
            // size counts bytes, not characters, and the rupee sign alone takes three.
            const QByteArray utf8 = textOf(i).toUtf8();
            table.appendText(utf8.constData(), utf8.size());
        }
        QCOMPARE(table.size(), rows);
        QCOMPARE(half.size(), rows / 2);
        for (int i = 0; i < rows; ++i) {
            QCOMPARE(table.at(i, 0), QVariant(qint64(i)));
            QCOMPARE(table.at(i, 1).toString(), textOf(i));
            // An empty text must not come back as a null one, which the comparison above would let
            // through.
            QVERIFY(!table.at(i, 1).toString().isNull());
            QCOMPARE(table.bytesAt(i, 1), QByteArrayView(textOf(i).toUtf8()));
            if (i < rows / 2)
                QCOMPARE(half.at(i, 1).toString(), textOf(i));
        }
    }

    // Reals come back with the very bits they went in with, whether a count
    // of hundredths holds them or not.
    void realsReadBackExactly_data()
    {
        QTest::addColumn<double>("value");
        QTest::newRow("amount") << 1234.56;
        QTest::newRow("whole") << 1000.0;
        QTest::newRow("negative") << -0.07;
        QTest::newRow("zero") << 0.0;
        // -0.0 equals 0.0 in a comparison, so only the bits can tell whether the sign was kept.
        QTest::newRow("negative zero") << -0.0;
        // The sum is slightly more than 0.3; held as 30 hundredths it would come back as 0.3 with
        // other bits.
        QTest::newRow("sum with a binary tail") << 0.1 + 0.2;
        QTest::newRow("thousandths") << 12.345;
        QTest::newRow("tiny") << 1e-300;
        // This is 1,999,999,999 hundredths, within a 32-bit integer. The next value is
        // 2,147,483,648 hundredths, one more than such an integer can hold.
        QTest::newRow("largest hundredths") << 19999999.99;
        QTest::newRow("past hundredths") << 21474836.48;
        QTest::newRow("huge") << -1e308;
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
    }
    void realsReadBackExactly()
    {
        QFETCH(double, value);
        RowTable table(QStringList{"v"});
        // The table has one column, so each append makes a row: the same value goes in by the
        // typed road and by the general one, and the loop checks both.
        table.appendReal(value);
        table.appendValue(value);
        for (qsizetype r = 0; r < table.size(); ++r) {
            QCOMPARE(table.kindAt(r, 0), RowTable::Kind::Real);
            const QVariant back = table.at(r, 0);
            QCOMPARE(back.typeId(), QMetaType::Double);
            // QCOMPARE on doubles allows a small difference, so the bits are compared as integers.
            QCOMPARE(std::bit_cast<qint64>(back.toDouble()), std::bit_cast<qint64>(value));
        }
    }

    // A column read back whole after its values change kind midway (past a
    // block of rows, nulls between): every row keeps its value and type, and
    // a copy taken before the change keeps its own.
    void columnsChangingKindReadBack_data()
    {
        QTest::addColumn<QVariant>("run");
        QTest::addColumn<QVariant>("change");
        const QVariant integer(qint64(-42)), amount(1027.5), text(QStringLiteral("Party 7 Traders"));
        QTest::newRow("integers, then a text") << integer << QVariant(QStringLiteral("7"));
        QTest::newRow("integers, then a wide one") << integer << QVariant(qint64(1) << 40);
        QTest::newRow("integers, then the lowest 32-bit") << integer << QVariant(qint64(std::numeric_limits<qint32>::min()));
        // -42.0 equals the integers before it in value, so what is checked is that it stays a
        // double and they stay integers.
        QTest::newRow("integers, then a real") << integer << QVariant(-42.0);
        QTest::newRow("amounts, then a binary tail") << amount << QVariant(0.1 + 0.2);
        QTest::newRow("amounts, then an integer") << amount << integer;
        // A count of hundredths has no negative zero, so the sign would be lost if this value were
        // held like the amounts before it.
        QTest::newRow("amounts, then negative zero") << amount << QVariant(-0.0);
        QTest::newRow("texts, then an integer") << text << integer;
        QTest::newRow("texts, then bytes") << text << QVariant(QByteArray("\x00\x01", 2));
        QTest::newRow("texts, then an empty text") << text << QVariant(QString(""));
        QTest::newRow("texts, then a null text") << text << QVariant(QString());
        QTest::newRow("texts, then a date") << text << QVariant(QDate(2026, 1, 5));
        QTest::newRow("empty texts, then a text") << QVariant(QString("")) << text;
        QTest::newRow("nulls, then an integer") << QVariant() << integer;
        QTest::newRow("nulls, then a text") << QVariant() << text;
        QTest::newRow("nulls, then bytes") << QVariant() << QVariant(QByteArray("b"));
    }
    void columnsChangingKindReadBack()
    {
        QFETCH(QVariant, run);
        QFETCH(QVariant, change);
        const int before = 9000; // past the first block of values
        QVariantList values;
        // Rows 999, 1999 and so on are null. Row 8999 is one of them, so the change of kind comes
        // straight after a null.
        for (int i = 0; i < before; ++i)
            values << (i % 1000 == 999 ? QVariant() : run);
        values << change;
        // The first kind goes on after the change, with a null in every ten, so rows on both sides
        // of the odd value are read back.
        for (int i = 0; i < 100; ++i)
            values << (i % 10 == 9 ? QVariant() : run);
        RowTable table(QStringList{"n", "v"});
        RowTable copy;
        for (qsizetype i = 0; i < values.size(); ++i) {
            // Taken just before the odd value goes in, so the copy has only the first kind and
            // nulls, and must keep them when the table's column changes.
            if (i == before)
                copy = table;
            table.append({qint64(i), values.at(i)});
        }
        QCOMPARE(table.size(), values.size());
        QCOMPARE(copy.size(), before);
        for (qsizetype i = 0; i < values.size(); ++i) {
            QCOMPARE(table.at(i, 0), QVariant(i));
            QCOMPARE(table.at(i, 1).typeId(), values.at(i).typeId());
            QCOMPARE(table.at(i, 1), values.at(i));
            // Needed for negative zero and the binary tail, which the comparison of variants might
            // not tell from their neighbours.
            if (values.at(i).typeId() == QMetaType::Double)
                QCOMPARE(std::bit_cast<qint64>(table.at(i, 1).toDouble()), std::bit_cast<qint64>(values.at(i).toDouble()));
            if (i < before)
                QCOMPARE(copy.at(i, 1), values.at(i));
        }
    }

    // A text repeated down a column is held once, and every row still reads
    // its own; a column of texts that do not repeat stops looking past its
    // dictionary, and a repeat after that still reads back.
    void repeatedTextsReadBack()
    {
        RowTable table(QStringList{"party", "number", "note"});
        // There are 50 parties and two notes, so those columns repeat all the time, while the
        // numbers differ on each row, as in INV-0000003.
        auto party = [](int i) { return QStringLiteral("Party %1 Traders").arg(i % 50); };
        auto number = [](int i) { return QStringLiteral("INV-%1").arg(i, 7, 10, QLatin1Char('0')); };
        auto note = [](int i) { return i % 3 ? QStringLiteral("₹ same") : QStringLiteral("₹ other"); };
        const int rows = 40000; // past the dictionary of the numbers' column
        RowTable early;
        for (int i = 0; i < rows; ++i) {
            if (i == 100)
                early = table;
            table.appendValue(party(i));
            // After 39,999 different numbers the last row repeats that of row 3, so a repeat met
            // after the column has stopped looking must still read back right.
            table.appendValue(i == rows - 1 ? number(3) : number(i));
            table.appendValue(note(i));
        }
        QCOMPARE(table.size(), rows);
        QCOMPARE(early.size(), 100);
        for (int i = 0; i < rows; ++i) {
            QCOMPARE(table.at(i, 0).toString(), party(i));
            QCOMPARE(table.at(i, 1).toString(), i == rows - 1 ? number(3) : number(i));
            QCOMPARE(table.at(i, 2).toString(), note(i));
        }
        for (int i = 0; i < 100; ++i)
            QCOMPARE(early.at(i, 0).toString(), party(i));
        // Row 39,950 is a multiple of 50 and so has the party of row 0. Equal pointers show that
        // both rows read the same stored bytes.
        QVERIFY(table.bytesAt(rows - 50, 0).data() == table.bytesAt(0, 0).data());
        // Row 39,999 is a multiple of 3, so its note is the "other" one, as in row 0.
        QVERIFY(table.bytesAt(rows - 1, 2).data() == table.bytesAt(0, 2).data());
        // The same text in another column is that column's own.
        RowTable two(QStringList{"a", "b"});
        // The values fill the rows in turn, giving (x, x) and then (x, y): x repeats down column a
        // and also stands in column b.
        two.appendValue(QStringLiteral("x"));
        two.appendValue(QStringLiteral("x"));
        two.appendValue(QStringLiteral("x"));
        two.appendValue(QStringLiteral("y"));
        QVERIFY(two.bytesAt(1, 0).data() == two.bytesAt(0, 0).data());
        QVERIFY(two.bytesAt(0, 1).data() != two.bytesAt(0, 0).data());
        QCOMPARE(two.at(1, 1), QVariant(QStringLiteral("y")));
        // Appended tables share their repeats with the rows already held.
        RowTable more(QStringList{"party", "number", "note"});
        // Party 7 is already in row 7 of the table. Once the row is appended as row 40,000 its
        // text must point at those bytes and not at the ones it had in its own table.
        more.append({party(7), number(rows), note(1)});
        table.appendRows(more);
        QCOMPARE(table.row(rows), more.row(0));
        QVERIFY(table.bytesAt(rows, 0).data() == table.bytesAt(7, 0).data());
    }

    // A table and its copy that both go on growing each read back their own
    // rows: the copy shares the blocks it was taken with, and neither's
    // appends reach the other.
    void copiesGrowApart_data()
    {
        QTest::addColumn<int>("taken");
        QTest::addColumn<QVariant>("kind");
        const QList<std::pair<const char*, QVariant>> kinds = {
            {"integers", QVariant(qint64(7))}, {"amounts", QVariant(12.5)}, {"texts", QVariant(QStringLiteral("Rice 25 kg"))}};
        for (const auto& [name, kind] : kinds) {
            // The copy is taken from an empty table, from the middle of a block and exactly at a
            // block's end, since a shared block that is partly full is where appends to both could
            // meet.
            QTest::newRow(qPrintable(QStringLiteral("%1, empty").arg(name))) << 0 << kind;
            QTest::newRow(qPrintable(QStringLiteral("%1, mid-block").arg(name))) << 100 << kind;
            QTest::newRow(qPrintable(QStringLiteral("%1, at a block's end").arg(name))) << 8192 << kind;
        }
    }
    void copiesGrowApart()
    {
        QFETCH(int, taken);
        QFETCH(QVariant, kind);
        // Row i of `side` (0 the table, 1 the copy): the same kind, told apart by value.
        auto value = [&kind](int i, int side) {
            if (kind.typeId() == QMetaType::LongLong)
                return QVariant(qint64(i) * 2 + side);
            if (kind.typeId() == QMetaType::Double)
                return QVariant(double(i) + (side ? 0.25 : 0.5));
            return QVariant(QStringLiteral("%1 %2 %3").arg(kind.toString()).arg(i).arg(side ? "copy" : "table"));
        };
        RowTable table(QStringList{"v"});
        for (int i = 0; i < taken; ++i)
            table.appendValue(value(i, 0));
        RowTable copy = table;
        const int more = 9000; // on past another block
        // The appends take turns, so a write by one side into a block still shared would show up
        // in the other's rows.
        for (int i = taken; i < taken + more; ++i) {
            table.appendValue(value(i, 0));
            copy.appendValue(value(i, 1));
        }
        QCOMPARE(table.size(), taken + more);
        QCOMPARE(copy.size(), taken + more);
        for (int i = 0; i < taken + more; ++i) {
            QCOMPARE(table.at(i, 0), value(i, 0));
            // Rows from before the copy was taken hold the table's values on both sides; the
            // copy's own begin at `taken`.
            QCOMPARE(copy.at(i, 0), value(i, i < taken ? 0 : 1));
        }
    }

    // Texts of every length up to past the short ones, and texts that differ
    // from them in one byte at each place, read back whole and are never
    // taken for one another.
    void textsDifferingInOneByte()
    {
        for (int size = 1; size <= 40; ++size) {
            RowTable table(QStringList{"text"});
            const QByteArray base = QByteArray("abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGH").left(size);
            // The base text goes in again before each variant. For size 3 the list is abc, #bc,
            // abc, a#c, abc, ab#, and # never occurs in the base, so each variant really differs.
            QList<QByteArray> texts;
            for (int at = 0; at < size; ++at) {
                QByteArray other = base;
                other[at] = '#';
                texts << base << other;
            }
            for (const QByteArray& t : std::as_const(texts))
                table.appendText(t.constData(), t.size());
            for (qsizetype i = 0; i < texts.size(); ++i)
                QCOMPARE(table.bytesAt(i, 0).toByteArray(), texts.at(i));
            // Index 2 is the base met for the second time, so it must share the bytes of index 0.
            // At size 1 there are only two texts and no such index.
            if (size > 1)
                QVERIFY(table.bytesAt(2, 0).data() == table.bytesAt(0, 0).data());
        }
    }

    // Texts repeating over a cycle longer than a dictionary first looks (a
    // party in turn down a long register) are still held once further down.
    void longCycleRepeatsShareLater()
    {
        RowTable table(QStringList{"party"});
        // 30,000 rows go through the 3,000 parties ten times, so a text comes back only after
        // 2,999 others.
        auto party = [](int i) { return QStringLiteral("Party %1").arg(i % 3000); };
        const int rows = 30000;
        for (int i = 0; i < rows; ++i)
            table.appendValue(party(i));
        for (int i = 0; i < rows; ++i)
            QCOMPARE(table.at(i, 0).toString(), party(i));
        // Rows 29,999, 26,999 and 23,999 all hold Party 2999. Sharing is asked for only near the
        // end, since early repeats may be held apart.
        QVERIFY(table.bytesAt(rows - 1, 0).data() == table.bytesAt(rows - 1 - 3000, 0).data());
        QVERIFY(table.bytesAt(rows - 1, 0).data() == table.bytesAt(rows - 1 - 6000, 0).data());
    }

    // A column held as met keeps each text apart and reads every one back;
    // the other columns still share their repeats.
    void textsHeldAsMetReadBack()
    {
        RowTable table(QStringList{"name", "tag"});
        // Set before the first row, so that it holds for all the column's texts.
        table.holdTextsAsMet(0);
        table.holdTextsAsMet(5); // no such column: nothing changes
        for (int i = 0; i < 4; ++i)
            table.append({QStringLiteral("Rice %1").arg(i % 2), QStringLiteral("kg")});
        for (int i = 0; i < 4; ++i)
            QCOMPARE(table.row(i), Row({{"name", QStringLiteral("Rice %1").arg(i % 2)}, {"tag", QStringLiteral("kg")}}));
        // Rows 0 and 2 both read "Rice 0" but must lie at different addresses, while the tag in
        // the other column is still held once.
        QVERIFY(table.bytesAt(2, 0).data() != table.bytesAt(0, 0).data());
        QVERIFY(table.bytesAt(3, 1).data() == table.bytesAt(0, 1).data());
    }

    void appendedValuesReadBack()
    {
        QFETCH(QVariant, value);
        RowTable table(QStringList{"a", "v", "b"});
        // The first row goes in whole and the second value by value, so both roads are held to the
        // same checks.
        table.append({QStringLiteral("before"), value, qint64(7)});
        table.appendValue(QStringLiteral("next"));
        table.appendValue(value);
        table.appendValue(QVariant());
        QCOMPARE(table.size(), 2);
        for (qsizetype r = 0; r < 2; ++r) {
            QCOMPARE(table.at(r, 1).typeId(), value.typeId());
            QCOMPARE(table.at(r, 1), value);
            // A null and an empty QString compare as equal, so whether the text is null is checked
            // apart.
            QCOMPARE(table.at(r, 1).toString().isNull(), value.toString().isNull());
            QCOMPARE(table.value(r, "v"), value);
            QCOMPARE(table.row(r).value("v"), value);
        }
        QCOMPARE(table.at(0, 0), QVariant(QStringLiteral("before")));
        QCOMPARE(table.at(0, 2), QVariant(qint64(7)));
        QCOMPARE(table.at(1, 0), QVariant(QStringLiteral("next")));
        QCOMPARE(table.at(1, 2), QVariant());
        // A row of one value for three columns is refused as a whole, and the size stays at 2.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, table.append({value}));
        QCOMPARE(table.size(), 2);

        // Rows made a table and tables appended to one another read back as they were.
        const Rows rows{{{"a", QStringLiteral("x")}, {"v", value}}, {{"a", QString()}, {"v", value}}};
        std::optional<RowTable> made = RowTable::fromRows(rows);
        QVERIFY(made);
        // The table is appended to itself, so the rows to copy have to be those it had at the
        // start: two become four, and the loop must not run on after its own additions.
        made->appendRows(*made);
        QCOMPARE(made->toRows(), rows + rows);
        for (qsizetype r = 0; r < made->size(); ++r)
            QCOMPARE(made->at(r, 1).typeId(), value.typeId());
        // `table` has a third column, and tables with different columns can't be joined.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, made->appendRows(table));
        // No table is made when the rows differ in their names, whether in number or only in name,
        // nor from an empty list, which gives no columns at all.
        QVERIFY(!RowTable::fromRows({{{"a", 1}}, {{"a", 1}, {"v", value}}}));
        QVERIFY(!RowTable::fromRows({{{"a", 1}}, {{"b", 1}}}));
        QVERIFY(!RowTable::fromRows({}));
    }

    // Statements are kept prepared between calls: a failed run, a nested run
    // of the same text and different arguments each behave as a fresh one.
    void reusedStatementsStartClean()
    {
        TestEnv env;
        makeScratch(env);
        env.exec("CREATE UNIQUE INDEX order_note ON \"order\" (note)");
        const QString insert = QStringLiteral("INSERT INTO \"order\" (note, qty) VALUES (?, ?)");
        // The three runs share one prepared statement. The second fails on the unique index, and
        // the third must neither meet that error again nor keep the 9 bound by it, so its null qty
        // has to be stored as NULL.
        env.db([&](DatabaseHandle& db) { return db.updateSql(insert, {"one", 1}); });
        QVERIFY_THROWS_EXCEPTION(DatabaseError, env.db([&](DatabaseHandle& db) { return db.updateSql(insert, {"one", 9}); }));
        env.db([&](DatabaseHandle& db) { return db.updateSql(insert, {"two", QVariant()}); });
        QCOMPARE(env.query("SELECT note, qty FROM \"order\" ORDER BY id"),
                 (Rows{{{"note", "one"}, {"qty", qint64(1)}}, {{"note", "two"}, {"qty", QVariant()}}}));

        const QString byNote = QStringLiteral("SELECT id, note FROM \"order\" WHERE note = ?");
        const QStringList pairs = env.db([&](DatabaseHandle& db) {
            QStringList out;
            forEachRow(db, QStringLiteral("SELECT note FROM \"order\" ORDER BY id"), {}, [&](const RowCursor& outer) {
                // The inner loop runs the same text while the outer one is still between rows. If
                // both stepped one statement, the inner would take the outer's place in the
                // result.
                forEachRow(db, QStringLiteral("SELECT note FROM \"order\" ORDER BY id"), {}, [&](const RowCursor& inner) {
                    out << outer.value(0).toString() + "/" + inner.value(0).toString();
                });
                out << db.querySql(byNote, {outer.value(0)}).first().value("note").toString();
            });
            return out;
        });
        // Each outer row meets both inner rows and then its own lookup, which shows that the outer
        // loop went on from where it stood.
        QCOMPARE(pairs, (QStringList{"one/one", "one/two", "one", "two/one", "two/two", "two"}));
        // With no argument given, the call must fail and not run with a value bound by an earlier
        // call.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, env.query(byNote));
        QCOMPARE(env.query(byNote, {"two"}).size(), 1);
    }

    // A statement of a built text goes idle when given back, reset and
    // unbound, and is taken again for the same text; one never lent is
    // finalized; releasing the connection's statements finalizes the idle.
    void builtStatementsAreKeptAndReleased()
    {
        // Works on a bare SQLite connection, because the functions that keep statements take one
        // directly.
        sqlite3* raw = nullptr;
        QCOMPARE(sqlite3_open(":memory:", &raw), SQLITE_OK);
        QCOMPARE(sqlite3_exec(raw, "CREATE TABLE t (x); INSERT INTO t VALUES (1), (2)", nullptr, nullptr, nullptr),
                 SQLITE_OK);
        const QByteArray sql = "SELECT x FROM t WHERE x >= ?1 ORDER BY x";
        QVERIFY(!takeIdleStatement(raw, sql));
        sqlite3_stmt* st = nullptr;
        QCOMPARE(sqlite3_prepare_v2(raw, sql.constData(), -1, &st, nullptr), SQLITE_OK);
        // Lending ties the statement to its text; without that, giving it back would finalize it,
        // as happens to `other` below.
        lendStatement(raw, st, sql);
        sqlite3_bind_int(st, 1, 2);
        QCOMPARE(sqlite3_step(st), SQLITE_ROW);
        QCOMPARE(sqlite3_column_int(st, 0), 2);
        // Given back with a row still open, so it has to be reset before it is idle, or the next
        // user would go on from the middle of the old result.
        giveBackStatement(raw, st); // in the middle of its rows
        QVERIFY(!takeIdleStatement(raw, "SELECT x FROM t"));
        sqlite3_stmt* again = takeIdleStatement(raw, sql);
        QCOMPARE(again, st);
        QVERIFY(!takeIdleStatement(raw, sql)); // one out is not handed twice
        QCOMPARE(sqlite3_step(again), SQLITE_DONE); // unbound: x >= NULL holds for no row
        // SQLite refuses to bind to a statement that has been stepped and not reset, so the reset
        // has to come before the new value.
        sqlite3_reset(again);
        sqlite3_bind_int(again, 1, 1);
        QCOMPARE(sqlite3_step(again), SQLITE_ROW);
        QCOMPARE(sqlite3_column_int(again, 0), 1);
        giveBackStatement(raw, again);

        sqlite3_stmt* other = nullptr;
        QCOMPARE(sqlite3_prepare_v2(raw, "SELECT 1", -1, &other, nullptr), SQLITE_OK);
        giveBackStatement(raw, other);
        QCOMPARE(sqlite3_next_stmt(raw, nullptr), st); // `other` is gone, `st` idle
        QCOMPARE(sqlite3_next_stmt(raw, st), nullptr);
        releaseStatements(raw);
        QCOMPARE(sqlite3_next_stmt(raw, nullptr), nullptr);
        QVERIFY(!takeIdleStatement(raw, sql));
        // sqlite3_close answers SQLITE_BUSY while a statement is still open, so OK here also shows
        // that all were finalized.
        QCOMPARE(sqlite3_close(raw), SQLITE_OK);
    }

    void insertQueryUpdateDelete()
    {
        TestEnv env;
        makeScratch(env);
        const qint64 a = env.insert("order", {{"group", "A"}, {"qty", 1}, {"price", 2.5}});
        const qint64 b = env.insert("order", {{"group", "B"}, {"qty", 2}, {"price", QVariant()}});
        QVERIFY(b > a);

        const Rows byGroup = env.db([](DatabaseHandle& db) {
            // The condition goes in as SQL text, so the keyword group is quoted by the caller; the
            // handle quotes only the table name and the keys of a row.
            return db.queryTable("order", "\"group\" = ?", {"B"});
        });
        QCOMPARE(byGroup.size(), 1);
        QCOMPARE(byGroup.first().value("id"), QVariant(b));
        QVERIFY(byGroup.first().value("price").isNull());
        // A row lists its names in sorted order and includes columns that were never written;
        // db.columns gives the order of the table's declaration.
        QCOMPARE(byGroup.first().keys(), (QStringList{"group", "id", "note", "pic", "price", "qty"}));

        const Rows ordered = env.db([](DatabaseHandle& db) { return db.queryTable("order", {}, {}, "id DESC", 1); });
        QCOMPARE(ordered.size(), 1);
        QCOMPARE(ordered.first().value("id"), QVariant(b));

        // Every key of the map is set; a null value writes NULL.
        const int changed = env.db([&](DatabaseHandle& db) {
            return db.updateRows("order", {{"group", "C"}, {"price", QVariant()}}, "id = ?", {a});
        });
        QCOMPARE(changed, 1);
        const Row updated = env.query("SELECT * FROM \"order\" WHERE id = ?", {a}).first();
        QCOMPARE(updated.value("group"), QVariant("C"));
        QVERIFY(updated.value("price").isNull());
        // A column that is not in the map keeps its value.
        QCOMPARE(updated.value("qty"), QVariant(qint64(1)));

        // Matching no row is an answer of 0 and not a failure.
        QCOMPARE(env.db([](DatabaseHandle& db) { return db.updateRows("order", {{"qty", 9}}, "id = ?", {-1}); }), 0);

        // Arithmetic in place.
        QCOMPARE(env.db([&](DatabaseHandle& db) {
                     return db.updateSql("UPDATE \"order\" SET qty = qty + ? WHERE id IN (?, ?)", {10, a, b});
                 }),
                 2);
        // The rows held 1 and 2 and each gained 10, so 11 + 12 = 23.
        QCOMPARE(env.query("SELECT SUM(qty) AS s FROM \"order\"").first().value("s"), QVariant(qint64(23)));

        QCOMPARE(env.db([&](DatabaseHandle& db) { return db.deleteRows("order", "id = ?", {a}); }), 1);
        QCOMPARE(env.db([&](DatabaseHandle& db) { return db.deleteRows("order", "id = ?", {a}); }), 0);
        QCOMPARE(countOrders(env), qint64(1));
    }

    void replaceOnConflict()
    {
        TestEnv env;
        makeScratch(env);
        const qint64 id = env.insert("order", {{"group", "A"}, {"qty", 1}});
        QVERIFY_THROWS_EXCEPTION(DatabaseError, env.insert("order", {{"id", id}, {"group", "B"}}));
        // The last argument turns a clash of ids into a replacement: the row keeps its id and the
        // count stays 1. Without it the same insert throws, as the line before shows.
        const qint64 again = env.db([&](DatabaseHandle& db) {
            return db.insertRow("order", {{"id", id}, {"group", "B"}}, true);
        });
        QCOMPARE(again, id);
        QCOMPARE(countOrders(env), qint64(1));
        QCOMPARE(env.query("SELECT \"group\" FROM \"order\"").first().value("group"), QVariant("B"));
    }

    void deletedIdsAreNotReused()
    {
        TestEnv env;
        // The newest row is deleted on purpose: a table without AUTOINCREMENT would give that
        // highest id to the next row, and anything still naming the old id would then point at the
        // new one.
        const qint64 a = env.insert("product_brands", {{"name", "x"}});
        env.exec(QStringLiteral("DELETE FROM product_brands WHERE id = %1").arg(a));
        QVERIFY(env.insert("product_brands", {{"name", "y"}}) > a);
    }

    void failuresReachTheCaller_data()
    {
        QTest::addColumn<int>("operation");
        QTest::newRow("empty row insert") << 0;
        QTest::newRow("empty row update") << 1;
        QTest::newRow("bad SQL") << 2;
        QTest::newRow("missing table") << 3;
        QTest::newRow("too few arguments") << 4;
        QTest::newRow("too many arguments") << 5;
        QTest::newRow("unknown column") << 6;
    }
    void failuresReachTheCaller()
    {
        QFETCH(int, operation);
        TestEnv env;
        makeScratch(env);
        auto future = LocalDatabaseService::instance().run([operation](DatabaseHandle& db) -> qint64 {
            switch (operation) {
            case 0: return db.insertRow("order", {});
            case 1: return db.updateRows("order", {}, "id = ?", {1});
            case 2: return db.querySql("SELEC 1").size();
            case 3: return db.queryTable("no_such_table").size();
            // SQLite itself would take a missing argument as NULL and answer, so the handle has to
            // compare the number of arguments with the number of marks.
            case 4: return db.querySql("SELECT ? + ?", {1}).size();
            case 5: return db.querySql("SELECT ?", {1, 2}).size();
            default: return db.insertRow("order", {{"nope", 1}});
            }
        });
        QVERIFY(waitFor(future));
        // result() throws again, on this thread, what the lambda threw on the database thread.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, future.result());
        QCOMPARE(countOrders(env), qint64(0));
    }

    void tableExistsAndColumns()
    {
        TestEnv env;
        makeScratch(env);
        QVERIFY(env.db([](DatabaseHandle& db) { return db.tableExists("order"); }));
        QVERIFY(env.db([](DatabaseHandle& db) { return db.tableExists("users"); }));
        QVERIFY(!env.db([](DatabaseHandle& db) { return db.tableExists("update"); }));
        // An index is not a table; a view reads like one.
        QVERIFY(!env.db([](DatabaseHandle& db) { return db.tableExists("idx_accounts_group"); }));
        QVERIFY(env.db([](DatabaseHandle& db) { return db.tableExists("mandi_charges"); }));
        QVERIFY(!env.db([](DatabaseHandle& db) { return db.tableExists("trg_transactions_sales_insert"); }));
        // The columns come in the order of their declaration, and a table that does not exist
        // gives an empty list and no error.
        QCOMPARE(env.db([](DatabaseHandle& db) { return db.columns("order"); }),
                 (QStringList{"id", "group", "qty", "price", "note", "pic"}));
        QCOMPARE(env.db([](DatabaseHandle& db) { return db.columns("nothing"); }), QStringList());
    }

    void transactionCommits()
    {
        TestEnv env;
        makeScratch(env);
        const qint64 id = env.db([](DatabaseHandle& db) {
            // The value the work returns is passed on by inTransaction, so the id reaches the test
            // after the commit.
            return db.inTransaction([](DatabaseHandle& tx) {
                const qint64 first = tx.insertRow("order", {{"group", "A"}, {"qty", 1}});
                tx.updateSql("UPDATE \"order\" SET qty = qty + 1 WHERE id = ?", {first});
                tx.insertRow("order", {{"group", "B"}});
                return first;
            });
        });
        QCOMPARE(countOrders(env), qint64(2));
        // The update saw the row inserted before it in the same transaction: 1 + 1 = 2.
        QCOMPARE(env.query("SELECT qty FROM \"order\" WHERE id = ?", {id}).first().value("qty"), QVariant(qint64(2)));
        QVERIFY(!env.db([](DatabaseHandle& db) { return db.inTransactionNow(); }));
    }

    void transactionRollsBackAndPassesTheFailureOn_data()
    {
        QTest::addColumn<bool>("sqlFailure"); // else the work throws its own error
        QTest::newRow("SQL failure") << true;
        QTest::newRow("failure of the work") << false;
    }
    void transactionRollsBackAndPassesTheFailureOn()
    {
        QFETCH(bool, sqlFailure);
        TestEnv env;
        makeScratch(env);
        env.insert("order", {{"group", "kept"}, {"qty", 5}});
        auto future = LocalDatabaseService::instance().run([sqlFailure](DatabaseHandle& db) {
            db.inTransaction([sqlFailure](DatabaseHandle& tx) {
                tx.insertRow("order", {{"group", "lost"}});
                // Has no condition, so it also changes the row stored beforehand; its qty of 5 at
                // the end shows that updates are undone as well as inserts.
                tx.updateSql("UPDATE \"order\" SET qty = 0");
                if (sqlFailure)
                    tx.insertRow("no_such_table", {{"x", 1}});
                else
                    throw std::runtime_error("stock would go wrong");
            });
        });
        QVERIFY(waitFor(future));
        // Both kinds of failure are expected as a DatabaseError: the runtime_error thrown by the
        // work reaches the caller as one, with its own text in the message.
        try {
            future.waitForFinished();
            QFAIL("the failure did not reach the caller");
        } catch (const DatabaseError& e) {
            QVERIFY2(e.message().contains(sqlFailure ? "no_such_table" : "stock would go wrong"), qPrintable(e.message()));
        }
        const Rows rows = env.query("SELECT * FROM \"order\"");
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value("group"), QVariant("kept"));
        QCOMPARE(rows.first().value("qty"), QVariant(qint64(5)));
        // The handle is usable again, and a new transaction can begin.
        QVERIFY(!env.db([](DatabaseHandle& db) { return db.inTransactionNow(); }));
        env.db([](DatabaseHandle& db) { db.inTransaction([](DatabaseHandle& tx) { tx.insertRow("order", {{"qty", 1}}); }); });
        QCOMPARE(countOrders(env), qint64(2));
    }

    // The save shell: a refusal stops before the write; a bound exceeded in
    // the write is a refusal, any other throw a failure that is logged; on a
    // throw nothing of the write stays.
    void saveShellAnswers_data()
    {
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("thrown"); // "", "bound", "sql" or "error"
        QTest::addColumn<int>("kind");       // Outcome::Kind
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("logged");
        const int done = int(Outcome::Kind::Done);
        const int refused = int(Outcome::Kind::Refused);
        const int failed = int(Outcome::Kind::Failed);
        QTest::newRow("written") << "" << "" << done << "" << false;
        QTest::newRow("refused before the write") << "Please select a Party" << "" << refused << "Please select a Party"
                                                  << false;
        // The write asks for 2,000,000,000, twice the limit named in the message. It throws inside
        // the write but is answered as a refusal and not logged.
        QTest::newRow("bound exceeded")
            << "" << "bound" << refused
            << "The stock of Rice would go beyond 1,000,000,000 either way; nothing was saved." << false;
        QTest::newRow("SQL failure") << "" << "sql" << failed << "no such table: no_such_table" << true;
        QTest::newRow("other failure") << "" << "error" << failed << "disk full" << true;
    }
    void saveShellAnswers()
    {
        QFETCH(QString, refusal);
        QFETCH(QString, thrown);
        QFETCH(int, kind);
        QFETCH(QString, message);
        QFETCH(bool, logged);
        TestEnv env;
        makeScratch(env);
        env.insert("order", {{"group", "kept"}});
        bool ran = false;
        LogCapture log;
        const Outcome o = env.db([&](DatabaseHandle& db) {
            return Saving::save(db, refusal, "Scratch Save Error: ", [&](DatabaseHandle& tx) {
                // Shows whether the write was entered at all; a refusal known beforehand must
                // leave this false.
                ran = true;
                // The row is inserted before any of the throws, so a count of 1 afterwards proves
                // the rollback and not merely that nothing was written.
                const qint64 id = tx.insertRow("order", {{"group", "new"}});
                if (thrown == "bound")
                    Bounds::holdQuantity(2e9, "The stock of Rice");
                else if (thrown == "sql")
                    tx.insertRow("no_such_table", {{"x", 1}});
                else if (thrown == "error")
                    throw std::runtime_error("disk full");
                return Outcome::done(id);
            });
        });
        QCOMPARE(int(o.kind), kind);
        QVERIFY2(o.message.contains(message), qPrintable(o.message));
        QCOMPARE(ran, refusal.isEmpty());
        // The row kept from the start is one, and a write that is done adds the second.
        QCOMPARE(countOrders(env), qint64(o.isDone() ? 2 : 1));
        if (o.isDone())
            QCOMPARE(env.query("SELECT \"group\" AS g FROM \"order\" WHERE id = ?", {o.id}).first().value("g"), QVariant("new"));
        // A failure reads "Error: " and the error's text; the console has the text after the prefix.
        if (o.isFailed())
            QVERIFY2(o.message.startsWith("Error: "), qPrintable(o.message));
        // "Error: " is seven characters long; the rest is the text the log must have after the
        // prefix.
        const QString error = o.isFailed() ? o.message.mid(7) : o.message;
        QCOMPARE(log.has("Scratch Save Error: " + error), logged);
        QVERIFY(!env.db([](DatabaseHandle& db) { return db.inTransactionNow(); }));
    }

    // A transaction begun inside another is a savepoint: what it wrote goes
    // when it throws or answers other than done, while the outer work goes
    // on; and it goes with the outer one when that does not complete.
    void nestedTransactionIsASavepoint_data()
    {
        QTest::addColumn<QString>("inner"); // "done", "refused" or "throws"
        QTest::addColumn<QString>("outer");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("both done") << "done" << "done" << QStringList{"inner", "outer"};
        // A refused answer returns in the ordinary way, with no throw, and must still undo what
        // its level wrote.
        QTest::newRow("inner refused") << "refused" << "done" << QStringList{"outer"};
        QTest::newRow("inner throws") << "throws" << "done" << QStringList{"outer"};
        QTest::newRow("outer refused") << "done" << "refused" << QStringList{};
        QTest::newRow("outer throws") << "done" << "throws" << QStringList{};
    }
    void nestedTransactionIsASavepoint()
    {
        QFETCH(QString, inner);
        QFETCH(QString, outer);
        QFETCH(QStringList, kept);
        TestEnv env;
        makeScratch(env);
        // Called after the insert at its level, so the row is already written when the work throws
        // or refuses.
        auto answer = [](const QString& how, qint64 id) {
            if (how == QLatin1String("throws"))
                throw std::runtime_error("disk full");
            return how == QLatin1String("done") ? Outcome::done(id) : Outcome::refused(QStringLiteral("Not now"));
        };
        auto future = LocalDatabaseService::instance().run([=](DatabaseHandle& db) {
            return db.inTransaction([=](DatabaseHandle& tx) {
                const qint64 id = tx.insertRow("order", {{"group", "outer"}});
                try {
                    // The inner answer is dropped, so an inner refusal undoes the inner row and
                    // nothing more. A throw has to be caught here, inside the outer work, or it
                    // would end that as well.
                    tx.inTransaction([=](DatabaseHandle& in) { return answer(inner, in.insertRow("order", {{"group", "inner"}})); });
                } catch (const std::runtime_error&) {
                    // The outer work carries on without the inner one.
                }
                return answer(outer, id);
            });
        });
        QVERIFY(waitFor(future));
        bool threw = false;
        try {
            future.waitForFinished();
        } catch (...) {
            threw = true;
        }
        // Only an outer throw reaches the future; an outer refusal finishes normally although its
        // rows are gone.
        QCOMPARE(threw, outer == "throws");
        QStringList groups;
        // Sorted by name, so the list compares the same way whatever order the rows were written
        // in.
        for (const Row& r : env.query("SELECT \"group\" AS g FROM \"order\" ORDER BY g"))
            groups << r.value("g").toString();
        QCOMPARE(groups, kept);
        QVERIFY(!env.db([](DatabaseHandle& db) { return db.inTransactionNow(); }));
    }

    void callsWaitForAnOpenTransaction()
    {
        TestEnv env;
        makeScratch(env);
        // `inside` tells the test that the transaction is open with its row written; `release`
        // keeps the database thread waiting until the test has queued the second call.
        QSemaphore inside, release;
        std::atomic<bool> committed = false;
        auto tx = LocalDatabaseService::instance().run([&](DatabaseHandle& db) {
            db.inTransaction([&](DatabaseHandle& t) {
                t.insertRow("order", {{"group", "A"}});
                inside.release();
                release.acquire();
            });
            // Set only after inTransaction has returned, so a later call that reads true has run
            // after the commit.
            committed = true;
        });
        inside.acquire();
        // Made while the transaction is open: runs only after its commit.
        auto seen = LocalDatabaseService::instance().run([&committed](DatabaseHandle& db) {
            return std::pair(committed.load(), db.querySql("SELECT COUNT(*) AS n FROM \"order\"").first().value("n"));
        });
        // Has to be checked before the release: while the first call holds the thread, the second
        // can't have finished.
        QVERIFY(!seen.isFinished());
        release.release();
        // The lambdas use locals of this test by reference, so both calls must have ended before
        // it returns; result() below waits for the second.
        tx.waitForFinished();
        const auto [afterCommit, count] = seen.result();
        QVERIFY(afterCommit);
        QCOMPARE(count, QVariant(qint64(1)));
    }

    // The last guard: no write carries an Inf or a NaN (SQLite would keep the
    // Inf for good and store the NaN as NULL); a read may still bind one.
    void nonFiniteWritesAreRefused_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("operation");
        const double inf = std::numeric_limits<double>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("insert inf") << inf << 0;
        QTest::newRow("insert -inf") << -inf << 0;
        QTest::newRow("insert nan") << nan << 0;
        QTest::newRow("update nan") << nan << 1;
        // The value is only a term in the sum here, so the check has to cover the arguments of a
        // statement and not just the values of a row.
        QTest::newRow("update in place inf") << inf << 2;
    }
    void nonFiniteWritesAreRefused()
    {
        QFETCH(double, value);
        QFETCH(int, operation);
        TestEnv env;
        makeScratch(env);
        const qint64 id = env.insert("order", {{"price", 5.0}});
        auto future = LocalDatabaseService::instance().run([operation, value, id](DatabaseHandle& db) -> qint64 {
            switch (operation) {
            case 0: return db.insertRow("order", {{"price", value}});
            case 1: return db.updateRows("order", {{"price", value}}, "id = ?", {id});
            default: return db.updateSql("UPDATE \"order\" SET price = price + ? WHERE id = ?", {value, id});
            }
        });
        QVERIFY(waitFor(future));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, future.result());
        // One row with its price still 5.0 shows that the value was stopped before anything was
        // written, whichever way it came.
        QCOMPARE(countOrders(env), qint64(1));
        QCOMPARE(env.query("SELECT price FROM \"order\"").first().value("price").toDouble(), 5.0);
        // A read may compare against infinity: 5.0 is below it, so the row is counted.
        const Rows read = env.query("SELECT COUNT(*) AS n FROM \"order\" WHERE price < ?", {std::numeric_limits<double>::infinity()});
        QCOMPARE(read.first().value("n").toInt(), 1);
    }
};

QTEST_MAIN(TestDatabaseHandle)
#include "tst_database_handle.moc"
