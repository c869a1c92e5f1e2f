/*
 * Checks how a register frame loads, searches, sorts, paints and sizes its rows, and how its cells
 * answer mouse and keyboard. The fixtures build a frame in a shown window and give it a loader
 * that returns hand-made futures, so a test decides when a read ends and whether it succeeds.
 * Results arrive through the event loop, so most cases reload, wait until the frame stops loading,
 * and then compare the row store, the model or grabbed pixels. The row store, the search index and
 * the width calculations are also called directly. Notices are shared state and are reset before
 * each case.
 */
#include "ui/theme.h"
#include "services/database_handle.h"
#include "services/saving.h"
#include "support/register_cells.h"
#include "support/screen_stage.h"
#include "support/test_env.h"
#include "ui/notice.h"
#include "widgets/register_frame.h"
#include "widgets/register_table.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPromise>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include <stdexcept>

namespace {

// Returns a future that is finished before the caller sees it. The QPromise dies on return but the
// future keeps the shared state; finish() has to come first, since a promise destroyed unfinished
// cancels its future.
template <typename T>
QFuture<T> ready(const T& value)
{
    QPromise<T> p;
    p.start();
    p.addResult(value);
    p.finish();
    return p.future();
}

// The counterpart of ready(): the future is finished but holds a DatabaseError instead of a
// result, so the error surfaces where the result is read and not where the loader is called.
// Loaders that throw by themselves are written out in the tests.
template <typename T>
QFuture<T> failing(const QString& error)
{
    QPromise<T> p;
    p.start();
    p.setException(DatabaseError(error));
    p.finish();
    return p.future();
}

// The mixed case and the repeated word are deliberate inputs: "apple" matches rows 0 and 2, while
// " apple" with its blank matches row 2 alone. Many expected lists below depend on these three
// rows and their order.
const Rows kFruit = {{{"name", "Apple"}}, {{"name", "banana"}}, {{"name", "Cherry Apple"}}};

// A frame over one text column, with a loader the test steers.
struct Fixture {
    QWidget window;
    // Owned by window through Qt's parent link, so it is never deleted by hand and must not be
    // used after the fixture is gone.
    RegisterFrame* frame;
    // What the loader calls at every reload. It is empty until load() or a test assigns it, and
    // calling an empty std::function throws, so assign it before reloading.
    std::function<QFuture<std::optional<Rows>>()> next;
    // Sets the frame up completely but starts no read; the frame therefore stays in its initial
    // loading state until load() is called.
    Fixture()
    {
        window.resize(900, 600);
        frame = new RegisterFrame(&window);
        frame->resize(900, 600);
        frame->setSearch(QStringLiteral("Search fruit..."));
        frame->setSearchedTexts([](const Row& r) { return QStringList{r.value("name").toString()}; });
        frame->setEmptyText(QStringLiteral("Nothing here."));
        frame->setColumns({{QStringLiteral("Name")}},
                          [](const Row& r, int) { return RegisterCell::plain(r.value("name").toString()); });
        // The lambda captures this and looks up next at call time, so a test can swap the source
        // without setting a new loader. It also ties the frame to this very object: a copied or
        // moved fixture would leave the loader pointing at the old one.
        frame->setLoader([this] { return next(); }, QStringLiteral("Error loading: "));
        window.show();
    }
    // Installs a source that hands out the same future at each call, then reloads. The rows are
    // not there on return, even for a finished future; wait for isLoading() to turn false first.
    void load(QFuture<std::optional<Rows>> f)
    {
        next = [f] { return f; };
        frame->reload();
    }
    // Reads the names from the frame's row store, after search and sort, and not from the table.
    // Tests that care about the view compare the model's rowCount() as well.
    QStringList shown() const
    {
        QStringList out;
        for (const Row& r : frame->rows().shown())
            out << r.value("name").toString();
        return out;
    }
    // These lookups go by object name and give a null pointer when no child has it, so renaming a
    // widget in the frame breaks them at run time and not when compiling.
    QTableView* table() const { return frame->findChild<QTableView*>(QStringLiteral("dataTable")); }
    QLabel* empty() const { return frame->findChild<QLabel*>(QStringLiteral("emptyText")); }
    QDialog* dialog() const { return visibleIn<QDialog>(&window, QStringLiteral("confirmDialog")); }
};


// A frame over names with an actions cell whose edit and delete record what they ran.
struct ActionFixture : Fixture {
    // Everything the cell actions and the row action did, in the order they ran. An exact
    // comparison therefore also proves that nothing else ran.
    QStringList ran;
    // Replaces the base fixture's single column and loads three rows at once. Tests still have to
    // wait for the load to end before clicking anything.
    ActionFixture()
    {
        // The comparison function is what makes the Name column sortable; the Actions column has
        // none. QString's < goes by code unit, so capitals come before small letters: Banana,
        // Cherry, apple.
        frame->setColumns({{QStringLiteral("Name"), false, 0, 0,
                            [](const Row& a, const Row& b) { return a.value("name").toString() < b.value("name").toString(); }},
                           {QStringLiteral("Actions")}},
                          [this](const Row& r, int column) {
                              if (column == 0)
                                  return RegisterCell::plain(r.value("name").toString());
                              // The delete callback gets an optional id: a row whose id reads as a
                              // number passes it on, giving "delete 1", and a row with id "x7"
                              // passes none, giving "delete none". The edit callback gets the
                              // whole row instead.
                              return RegisterFrame::editDeleteCell(
                                  r, QStringLiteral("Thing"), [this](const Row& row) { ran << "edit " + row.value("name").toString(); },
                                  [this](std::optional<qint64> id) { ran << (id ? "delete " + QString::number(*id) : "delete none"); });
                          });
        frame->setRowActivated([this](const Row& r) { ran << "open " + r.value("name").toString(); });
        // The rows are in neither name nor id order, so a sort is visible, and the middle one has
        // an id that is no number.
        load(ready(std::optional<Rows>(Rows{{{"id", 3}, {"name", "Cherry"}}, {{"id", "x7"}, {"name", "apple"}}, {{"id", 1}, {"name", "Banana"}}})));
    }
};

// A source of kFruit that records each read: "whole" for a whole-table
// read (rows as maps or compactly), else the search a window was asked for.
RegisterFrame::PageLoader fruitSource(const QString& kind, QStringList* asked)
{
    // Three kinds of source come back as the one PageLoader type, so a test can hand any of them
    // to setLoader with the same line. The caller keeps the list asked points to alive as long as
    // the frame may read.
    if (kind == QLatin1String("rows"))
        return [asked] {
            *asked << QStringLiteral("whole");
            return ready(std::optional<Rows>(kFruit));
        };
    if (kind == QLatin1String("table"))
        return [asked] {
            *asked << QStringLiteral("whole");
            // Values in a compact table go by position, so the order in append() has to follow the
            // column names given here.
            RowTable table(QStringList{"name"});
            for (const Row& r : kFruit)
                table.append({r.value("name")});
            return ready(std::optional<RowTable>(table));
        };
    // The key and the size are ignored and all matches come back in one window, with page.more
    // left at its default. Tests rely on the frame then reporting no more rows.
    return [asked](const QString& search, const std::optional<Row>&, int) {
        *asked << QStringLiteral("search ") + search;
        RegisterFrame::Page page;
        for (const Row& r : kFruit) {
            // Both sides are lower-cased, and an empty search is contained in any text, so the
            // first read returns all three fruits.
            if (r.value("name").toString().toLower().contains(search.toLower()))
                page.rows.append(r);
        }
        return ready(page);
    };
}

// A frame reading a register of `count` rows (ids count..1, newest first) a
// window at a time, as the long registers do; `odd` rows hold a column more.
struct PagedFixture {
    QWidget window;
    RegisterFrame* frame;
    // Together with limits this is the log of reads: entry i of both lists belongs to the same
    // window, and a reload appends to them without clearing.
    QList<qint64> asked; // the key each window was read below (0: the first)
    QList<int> limits;   // and its size
    // Starts the first read itself, with windows of 10 rows. The count and the odd ids are copied
    // into the loader, since they are parameters and the loader runs again long after the
    // constructor has returned.
    PagedFixture(int count, QSet<qint64> odd = {})
    {
        // Shorter than a window of rows: a view with room to spare reads
        // the next window by itself, whenever its layout runs.
        window.resize(900, 240);
        frame = new RegisterFrame(&window);
        frame->resize(900, 240);
        frame->setColumns({{QStringLiteral("Name"), false, 0, 0,
                            [](const Row& a, const Row& b) { return a.value("name").toString() < b.value("name").toString(); }}},
                          [](const Row& r, int) { return RegisterCell::plain(r.value("name").toString()); });
        frame->setLoader(
            [this, count, odd](const QString&, const std::optional<Row>& after, int limit) {
                // The exclusive upper bound of the window. With no row to read after it is count +
                // 1, so the newest id is included: for 30 rows the first window is 30 to 21, and
                // the next, read after id 21, starts at 20.
                const qint64 below = after ? after->value("id").toLongLong() : count + 1;
                // The first read is logged as 0 and not as count + 1, so the log tells a fresh
                // start from a read that goes on after a row.
                asked << (after ? below : 0);
                limits << limit;
                RegisterFrame::Page page;
                for (qint64 id = below - 1; id >= 1 && page.rows.size() < limit; --id) {
                    // Names repeat every seven ids, so sorting by name mixes the ids up. A next
                    // window keyed on the last row shown instead of the last row read would then
                    // be noticed.
                    Row r{{"id", id}, {"name", QStringLiteral("Party %1").arg(id % 7)}};
                    // An extra key makes this row's columns differ from its neighbours', which is
                    // the case the compact form cannot take as it stands.
                    if (odd.contains(id))
                        r.insert("note", QStringLiteral("odd"));
                    page.rows.append(r);
                }
                // Counts the ids left under this window. For 30 rows, the first window leaves 31 -
                // 1 - 10 = 20, so there is more; a window read below 11 returns 10 rows and leaves
                // 0, which ends the register.
                page.more = below - 1 - page.rows.size() >= 1;
                return ready(page);
            },
            QStringLiteral("Error loading: "), 10);
        window.show();
        frame->reload();
    }
    // Takes the loaded rows and not the shown ones, so the ids come in the order they were read,
    // whatever the header sort did to the view.
    QList<qint64> loadedIds() const
    {
        QList<qint64> out;
        for (const Row& r : frame->rows().loaded())
            out << r.value("id").toLongLong();
        return out;
    }
    QAbstractItemModel* model() const
    {
        return frame->findChild<QTableView*>(QStringLiteral("dataTable"))->model();
    }
    // Reads windows until the register ends (or `windows` more were read).
    void fetch(int windows = 1000)
    {
        // Asks through the model's canFetchMore and fetchMore, the same calls a Qt view makes when
        // scrolled to its end.
        for (int i = 0; i < windows && model()->canFetchMore({}); ++i) {
            const int before = model()->rowCount();
            model()->fetchMore({});
            // A window arrives through the event loop, so the count has to be waited for.
            // Requiring it to grow also stops the loop from turning over a model that promises
            // more rows but adds none.
            QTRY_VERIFY(model()->rowCount() > before);
        }
    }
};

} // namespace

// Qt Test runs each private slot as a case. A slot ending in _data runs first and fills a table,
// and the slot of the same name then runs once for each row of it, fetching columns by name with
// QFETCH or comparing against them with QTEST.
class TestRegisterFrame : public QObject {
    Q_OBJECT
private slots:
    // Runs before every case and every data row. The last notice outlives the frame that showed
    // it, so without the reset a wait for a notice would be met at once by the previous row's, and
    // a check for none would fail.
    void init() { Notice::resetLast(); }

    // An empty query must keep all rows, and a blank in the query counts as a character: " apple"
    // is found in "Cherry Apple" but not in "Apple", which has nothing before its first letter.
    void filter_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("empty keeps all") << "" << QStringList{"Apple", "banana", "Cherry Apple"};
        QTest::newRow("case ignored") << "APPLE" << QStringList{"Apple", "Cherry Apple"};
        QTest::newRow("untrimmed blank") << " apple" << QStringList{"Cherry Apple"};
        QTest::newRow("none") << "kiwi" << QStringList{};
    }
    // Works on RegisterRows alone, with no window or event loop, so a failure here points at the
    // row store and not at the frame.
    void filter()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, found);
        RegisterRows rows([](const Row& r) { return QStringList{r.value("name").toString()}; });
        rows.setLoaded(kFruit);
        rows.filter(query);
        QStringList names;
        for (const Row& r : rows.shown())
            names << r.value("name").toString();
        QCOMPARE(names, found);
    }

    // Rows held compactly read, search and sort exactly as rows held as maps.
    void compactRowsActAsMaps_data()
    {
        // The search covers name and note together. "a" matches all three names, so that row
        // checks the order after a search: Apple, Cherry Apple, banana, with capitals first.
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("sorted");
        QTest::newRow("all") << "" << false;
        QTest::newRow("search") << "apple" << false;
        QTest::newRow("sorted") << "" << true;
        QTest::newRow("search then sort") << "a" << true;
        // Sorting a search that found nothing must work on an empty list.
        QTest::newRow("none") << "kiwi" << true;
    }
    void compactRowsActAsMaps()
    {
        QFETCH(QString, query);
        QFETCH(bool, sorted);
        // The note column holds a null, a text and a real, so one column of the compact form has
        // to give back values of different kinds. The map version is the yardstick for everything
        // compared below.
        const Rows maps = {{{"id", qint64(3)}, {"name", "Apple"}, {"note", QVariant()}},
                           {{"id", qint64(2)}, {"name", "banana"}, {"note", "ripe"}},
                           {{"id", qint64(1)}, {"name", "Cherry Apple"}, {"note", 2.5}}};
        RowTable table(QStringList{"id", "name", "note"});
        for (const Row& r : maps)
            table.append({r.value("id"), r.value("name"), r.value("note")});
        const auto searched = [](const Row& r) { return QStringList{r.value("name").toString(), r.value("note").toString()}; };
        // Both stores share one text function, so any difference in what they find comes from how
        // the rows are held.
        RegisterRows plain(searched), compact(searched);
        plain.setLoaded(maps);
        compact.setLoaded(table);
        QVERIFY(compact.isCompact());
        // Reading the rows back from the compact form has to give the same maps, the null note
        // included.
        QCOMPARE(compact.loaded(), maps);
        // The filter runs before the sort, as the sort orders the rows that the filter left shown.
        for (RegisterRows* rows : {&plain, &compact}) {
            rows->filter(query);
            if (sorted)
                rows->sortShown([](const Row& a, const Row& b) { return a.value("name").toString() < b.value("name").toString(); });
        }
        QCOMPARE(compact.shownCount(), plain.shownCount());
        QCOMPARE(compact.shown(), plain.shown());
        for (qsizetype i = 0; i < plain.shownCount(); ++i)
            QCOMPARE(compact.shownRow(i), plain.shown().at(i));
        // Asking one past the last shown row gives an empty row. For the "none" search that is
        // already index 0.
        QCOMPARE(compact.shownRow(plain.shownCount()), Row());
        // The index gathered elsewhere fits only the rows it was made for.
        compact.setIndex(RegisterRows::searchIndex(table, searched));
        // "ripe" stands only in banana's note, so the index handed in has to cover the second text
        // too and map its hit back to the row with id 2. It also replaces the query and the sort
        // from the data row.
        compact.filter(QStringLiteral("ripe"));
        QCOMPARE(compact.shownCount(), 1);
        QCOMPARE(compact.shownRow(0).value("id"), QVariant(qint64(2)));
    }

    // The search index finds the rows whose joined, lower-cased texts hold
    // the query: never a hit that runs from one row into the next or from
    // one text into the next, and a row once however often it matches.
    void searchIndexFindsRows_data()
    {
        // The found column holds positions in the list of rows, ascending, and not the texts
        // themselves.
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<qsizetype>>("found");
        const QList<QStringList> fruit = {{"Apple", "Fruit"}, {"banana", ""}, {"CHERRY", "apple pie"}};
        QTest::newRow("any case") << fruit << "APPLE" << QList<qsizetype>{0, 2};
        QTest::newRow("second text") << fruit << "pie" << QList<qsizetype>{2};
        QTest::newRow("empty query keeps all") << fruit << "" << QList<qsizetype>{0, 1, 2};
        QTest::newRow("no match") << fruit << "kiwi" << QList<qsizetype>{};
        // Lower-casing has to reach past ASCII: "Äp" becomes "äp", which is in "äpfel" but not in
        // "apfel". The accent is part of the letter and is not dropped.
        QTest::newRow("beyond ascii") << QList<QStringList>{{"ÄPFEL"}, {"apfel"}, {"Çay"}} << "Äp" << QList<qsizetype>{0};
        QTest::newRow("beyond ascii, upper query") << QList<QStringList>{{"ÄPFEL"}, {"apfel"}, {"çay"}} << "ÇAY"
                                                   << QList<qsizetype>{2};
        // The symbol takes several bytes in UTF-8, so a hit has to be found and mapped to its row
        // correctly when characters and bytes differ in number.
        QTest::newRow("rupee") << QList<QStringList>{{"₹ 500 paid"}, {"500"}} << "₹ 5" << QList<qsizetype>{0};
        QTest::newRow("not across rows") << QList<QStringList>{{"ab"}, {"cd"}} << "bc" << QList<qsizetype>{};
        QTest::newRow("not across texts") << QList<QStringList>{{"ab", "cd"}} << "bc" << QList<qsizetype>{};
        QTest::newRow("after a hit across rows")
            << QList<QStringList>{{"a"}, {"b"}, {"ab"}} << "ab" << QList<qsizetype>{2};
        // "aa" occurs more than once in the first row, which must still be listed once; the single
        // "a" is too short and the third row matches whole.
        QTest::newRow("a row once") << QList<QStringList>{{"aaa aaa"}, {"a"}, {"aa"}} << "aa" << QList<qsizetype>{0, 2};
        // Rows without any text still take up a position. The "x" is in the third row, so the
        // answer is 2 and not 0.
        QTest::newRow("empty rows and texts") << QList<QStringList>{{}, {""}, {"", "x"}, {}} << "x" << QList<qsizetype>{2};
    }
    // Fills one index from strings and one from UTF-8 bytes, and expects the same answer from
    // both.
    void searchIndexFindsRows()
    {
        QFETCH(QList<QStringList>, rows);
        QFETCH(QString, query);
        QFETCH(QList<qsizetype>, found);
        RegisterSearchIndex index;
        for (const QStringList& texts : rows)
            index.appendRow(texts);
        // The size counts rows and not texts, and includes rows that were added empty.
        QCOMPARE(index.size(), rows.size());
        // The query is lower-cased here because the index holds lower-cased texts; "APPLE" becomes
        // "apple" and is found in rows 0 and 2.
        QCOMPARE(index.rowsContaining(query.toLower()), found);
        // Texts added as bytes are lower-cased as those added as strings.
        RegisterSearchIndex fromBytes;
        // Texts gather in an open row until endRow() closes it, so the call is needed even for a
        // row with no texts, or the positions after it would shift. The byte view points into a
        // temporary that dies with the statement, so the index can use those bytes only during the
        // call.
        for (const QStringList& texts : rows) {
            for (const QString& t : texts)
                fromBytes.addText(QByteArrayView(t.toUtf8()));
            fromBytes.endRow();
        }
        QCOMPARE(fromBytes.rowsContaining(query.toLower()), found);
    }

    // A search in named columns of compact rows finds what the same texts
    // read from maps find: numbers, reals and nulls as their texts, a
    // missing column as empty text.
    void searchedColumnsReadAsTexts_data()
    {
        QTest::addColumn<QString>("query");
        // Found twice in different kinds of value: the number 120 in the first row's id, and
        // inside the text "1200" in the third row's note.
        QTest::newRow("integer") << "120";
        QTest::newRow("real") << "2.5";
        // Matches "Ravi" and "RAVINDRA", while the third row has a null name that must not count
        // as a match.
        QTest::newRow("text") << "ravi";
        // A name with a null note after it. The query holds two line breaks in a row, which could
        // come only from what stands between texts around an empty one; whichever way it is
        // answered, the compact forms must agree with the maps.
        QTest::newRow("across a null") << "ravi\n\n";
        QTest::newRow("bytes") << "raw";
        QTest::newRow("none") << "kiwi";
    }
    void searchedColumnsReadAsTexts()
    {
        QFETCH(QString, query);
        // "absent" is searched but is in neither the maps nor the table, so each form has to treat
        // it as an empty text and not fail on it.
        const QStringList columns = {"id", "name", "note", "rate", "pic", "absent"};
        const Rows maps = {{{"id", qint64(120)}, {"name", "Ravi"}, {"note", QVariant()}, {"rate", 2.5}, {"pic", QByteArray("raw")}},
                           {{"id", qint64(7)}, {"name", "RAVINDRA"}, {"note", "ok"}, {"rate", 12.0}, {"pic", QVariant()}},
                           {{"id", qint64(3)}, {"name", QVariant()}, {"note", "1200"}, {"rate", QVariant()}, {"pic", QVariant()}}};
        RowTable table(QStringList{"id", "name", "note", "rate", "pic"});
        for (const Row& r : maps)
            table.append({r.value("id"), r.value("name"), r.value("note"), r.value("rate"), r.value("pic")});
        // Spells out by hand what a search in named columns means: nulls and missing keys become
        // empty texts, the rest goes through toString(). The stores below are measured against
        // this one.
        RegisterRows plain([&columns](const Row& r) {
            QStringList texts;
            for (const QString& c : columns)
                texts << (r.value(c).isNull() ? QString() : r.value(c).toString());
            return texts;
        });
        plain.setLoaded(maps);
        RegisterRows compact;
        // The columns are named before the rows are set, and the search then works without an
        // index from outside. The next store takes the same steps but is given one.
        compact.setSearchedColumns(columns);
        compact.setLoaded(table);
        RegisterRows handedIn;
        handedIn.setSearchedColumns(columns);
        handedIn.setLoaded(table);
        // The index is handed over after setLoaded(), since it belongs to exactly these rows.
        handedIn.setIndex(RegisterRows::searchIndex(table, columns));
        // The rows themselves, as the frame reads them through the same columns.
        RegisterRows rowsByColumns;
        rowsByColumns.setSearchedColumns(columns);
        rowsByColumns.setLoaded(maps);
        // Each store gets the same query. The expected rows are not written down; what plain finds
        // is the answer the other three must match.
        for (RegisterRows* rows : {&plain, &compact, &handedIn, &rowsByColumns})
            rows->filter(query);
        QCOMPARE(compact.shown(), plain.shown());
        QCOMPARE(handedIn.shown(), plain.shown());
        QCOMPARE(rowsByColumns.shown(), plain.shown());
    }

    // A whole-table source is read once and searched by the frame in its
    // loaded rows at once; a source of windows is asked the search after the
    // pause. A reload shows every row again, whatever the search holds.
    void sourcesAnswerTheSearchOrLeaveItToTheFrame_data()
    {
        QTest::addColumn<QString>("kind");
        // The log of reads expected over the whole case: first load, search, reload. Whole sources
        // are read twice because the search causes no read. The window source is read three times,
        // and its last entry has an empty search although the field still says "apple".
        QTest::addColumn<QStringList>("asked");
        QTest::newRow("whole rows") << "rows" << QStringList{"whole", "whole"};
        QTest::newRow("whole table") << "table" << QStringList{"whole", "whole"};
        QTest::newRow("windows") << "windows" << QStringList{"search ", "search apple", "search "};
    }
    void sourcesAnswerTheSearchOrLeaveItToTheFrame()
    {
        QFETCH(QString, kind);
        Fixture f;
        QStringList asked;
        // Replaces the fixture's loader before anything was read, so next is never called here and
        // may stay empty.
        f.frame->setLoader(fruitSource(kind, &asked), QStringLiteral("Error loading: "));
        f.frame->reload();
        QTRY_VERIFY(!f.frame->isLoading());
        QCOMPARE(f.shown(), (QStringList{"Apple", "banana", "Cherry Apple"}));
        // Made after the first load, so that it counts only what the typed search causes.
        QSignalSpy applied(f.frame, &RegisterFrame::searchApplied);
        f.frame->searchField()->setText(QStringLiteral("apple"));
        // A source of windows must not be asked on the key stroke itself. For the whole sources
        // the signal has already come by now, inside setText(), and waiting for it would time out.
        if (kind == QLatin1String("windows")) {
            QCOMPARE(applied.size(), 0);
            QVERIFY(applied.wait());
        }
        QCOMPARE(applied.size(), 1);
        QCOMPARE(f.shown(), (QStringList{"Apple", "Cherry Apple"}));
        f.frame->reload();
        QTRY_VERIFY(!f.frame->isLoading());
        // All three rows are back while the field still holds "apple": a reload ignores a search
        // that was typed before it.
        QCOMPARE(f.shown().size(), 3);
        QTEST(asked, "asked");
        QVERIFY(!f.frame->hasMoreRows());
    }

    // Whichever source fails, and however, the line printed starts with the
    // debug prefix, the load ends and the rows shown stay; a later window
    // that fails is not asked for again.
    void failedReadsKeepTheRowsAndPrintTheLine_data()
    {
        // A read can fail in two ways, through the future it returns or by throwing before there
        // is one, and the frame has to treat both alike for both kinds of source.
        QTest::addColumn<QString>("kind");
        QTest::newRow("whole read fails") << "whole future";
        QTest::newRow("whole read throws") << "whole throws";
        QTest::newRow("window fails") << "window future";
        QTest::newRow("window read throws") << "window throws";
        QTest::newRow("later window fails") << "later window";
    }
    void failedReadsKeepTheRowsAndPrintTheLine()
    {
        QFETCH(QString, kind);
        Fixture f;
        // A good load first, so that there are rows the failing read could wrongly clear.
        f.load(ready(std::optional<Rows>(kFruit)));
        QTRY_VERIFY(!f.frame->isLoading());
        int reads = 0;
        const QString error = QStringLiteral("disk I/O error");
        // The loaders that throw name their return type, since the body returns nothing from which
        // the compiler could deduce it, and the type is what tells setLoader which kind of source
        // it gets.
        if (kind == QLatin1String("whole future"))
            f.frame->setLoader([error] { return failing<std::optional<Rows>>(error); }, QStringLiteral("Error loading: "));
        else if (kind == QLatin1String("whole throws"))
            f.frame->setLoader([error]() -> QFuture<std::optional<Rows>> { throw DatabaseError(error); },
                               QStringLiteral("Error loading: "));
        else if (kind == QLatin1String("window future"))
            f.frame->setLoader([error](const QString&, const std::optional<Row>&, int) {
                return failing<RegisterFrame::Page>(error);
            }, QStringLiteral("Error loading: "));
        else if (kind == QLatin1String("window throws"))
            f.frame->setLoader([error](const QString&, const std::optional<Row>&, int) -> QFuture<RegisterFrame::Page> {
                throw DatabaseError(error);
            }, QStringLiteral("Error loading: "));
        else
            f.frame->setLoader([error, &reads](const QString&, const std::optional<Row>& after, int) {
                // The first window succeeds and promises more, and any read after a row fails. The
                // reload itself therefore ends well and the printed line comes from the second
                // read.
                ++reads;
                if (after)
                    return failing<RegisterFrame::Page>(error);
                return ready(RegisterFrame::Page{kFruit, true});
            }, QStringLiteral("Error loading: "));
        // Has to be set before the reload that prints. It does more than silence the line: Qt Test
        // fails the case if this exact message never comes, so prefix and error text are both
        // checked.
        QTest::ignoreMessage(QtDebugMsg, "Error loading: disk I/O error");
        // loadFinished has to come once for a failed load too, as that is what lets a waiting
        // screen go on.
        QSignalSpy finished(f.frame, &RegisterFrame::loadFinished);
        f.frame->reload();
        QTRY_COMPARE(finished.size(), 1);
        QVERIFY(!f.frame->isLoading());
        if (kind == QLatin1String("later window")) {
            // The table asks for the next window itself: its rows do not fill it.
            QTRY_COMPARE(reads, 2);
            // After the failure the frame stops claiming more rows. Otherwise the table, which is
            // still not full, would ask again and again and print the line each time.
            QTRY_VERIFY(!f.frame->hasMoreRows());
            QVERIFY(!f.frame->model()->canFetchMore({}));
            // Even a direct request is ignored, so the count of reads stays at 2.
            f.frame->model()->fetchMore({});
            QCOMPARE(reads, 2);
        }
        // In the first four cases these are the rows of the good load; in the last they are the
        // first window, which happens to hold the same fruits.
        QCOMPARE(f.shown(), (QStringList{"Apple", "banana", "Cherry Apple"}));
        QVERIFY(f.table()->isVisible());
    }

    // A read that ends after a newer one started is dropped, whichever
    // source it came from: the register shows the newer rows.
    void olderReadIsDropped_data()
    {
        QTest::addColumn<bool>("whole");
        QTest::newRow("whole") << true;
        QTest::newRow("windows") << false;
    }
    void olderReadIsDropped()
    {
        QFETCH(bool, whole);
        Fixture f;
        const Rows newer{{{"name", "Kiwi"}}};
        // Both promises stay in the test's hands, so the first read can be held open until the
        // second one has been shown.
        QPromise<std::optional<Rows>> olderRows;
        QPromise<RegisterFrame::Page> olderPage;
        int reads = 0;
        // The first call gets the future still open, the second a finished one. With ++reads == 1
        // as the switch, exactly two reloads are needed to set up the race.
        if (whole)
            f.frame->setLoader([&] { return ++reads == 1 ? olderRows.future() : ready(std::optional<Rows>(newer)); },
                               QString());
        else
            f.frame->setLoader([&](const QString&, const std::optional<Row>&, int) {
                return ++reads == 1 ? olderPage.future() : ready(RegisterFrame::Page{newer});
            }, QString());
        // Both are started although one case uses only one of them, so that the lines below can
        // finish both without asking which kind is running.
        olderRows.start();
        olderPage.start();
        // The second reload starts while the first is unanswered, which makes the first one the
        // older read.
        f.frame->reload();
        f.frame->reload();
        QTRY_VERIFY(!f.frame->isLoading());
        QCOMPARE(f.shown(), QStringList{"Kiwi"});
        // The older read now ends with the three fruits, after the newer rows are on screen.
        olderRows.addResult(std::optional<Rows>(kFruit));
        olderRows.finish();
        olderPage.addResult(RegisterFrame::Page{kFruit});
        olderPage.finish();
        settle();
        // Checked once the late result has had its chance to arrive; straight after finish() the
        // old rows would be absent anyway and the comparison would prove nothing.
        QCOMPARE(f.shown(), QStringList{"Kiwi"});
        QVERIFY(!f.frame->isLoading());
    }

    // A search typed while a whole table is on its way is the newest request:
    // the table shows its matches when it comes, not every row.
    void searchWhileAWholeTableLoads_data()
    {
        // Each typed text is set in turn while the load is open, and only the last one counts:
        // "cherry" then "ban" shows banana alone, and a cleared field shows all rows.
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("a search") << QStringList{"cherry"} << QStringList{"Cherry Apple"};
        QTest::newRow("a search, then another") << QStringList{"cherry", "ban"} << QStringList{"banana"};
        QTest::newRow("a search, then cleared") << QStringList{"cherry", ""} << QStringList{"Apple", "banana", "Cherry Apple"};
    }
    void searchWhileAWholeTableLoads()
    {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, shown);
        Fixture f;
        // Loads another row first, so that old rows are present while the search is typed and a
        // match against them would show up as a wrong result.
        f.load(ready(std::optional<Rows>(Rows{{{"name", "Kiwi"}}})));
        QTRY_VERIFY(!f.frame->isLoading());
        QPromise<std::optional<Rows>> pending;
        pending.start();
        f.load(pending.future());
        for (const QString& text : typed)
            f.frame->searchField()->setText(text);
        // Typing must not end the load or hide the spinner. The old rows may be searched
        // meanwhile, but the frame still waits for the new ones.
        QVERIFY(f.frame->isLoading());
        pending.addResult(std::optional<Rows>(kFruit));
        pending.finish();
        QTRY_VERIFY(!f.frame->isLoading());
        // Differs from a reload after a search, which shows all rows: here the text was typed
        // after the read started, so it is applied to the rows when they come. The model's count
        // is compared too, so that store and view agree.
        QCOMPARE(f.shown(), shown);
        QCOMPARE(f.table()->model()->rowCount(), shown.size());
    }

    // A compact loader fills the table as a map loader does.
    void tableLoaderShowsItsRows()
    {
        // Takes its rows from a RowTable through the same setLoader and reads the texts back
        // through the model, so the cell function has to work on rows rebuilt from the compact
        // form.
        Fixture f;
        RowTable table(QStringList{"name"});
        table.append({QStringLiteral("Mango")});
        table.append({QStringLiteral("Guava")});
        f.frame->setLoader([table] { return ready(std::optional<RowTable>(table)); }, QStringLiteral("Error: "));
        f.frame->reload();
        QTRY_VERIFY(!f.frame->isLoading());
        QCOMPARE(f.frame->model()->rowCount(), 2);
        QCOMPARE(f.frame->model()->index(1, 0).data().toString(), QStringLiteral("Guava"));
        f.frame->searchField()->setText(QStringLiteral("man"));
        // Called directly so that the result does not depend on when the frame would apply the
        // typed text. "man" is in Mango and not in Guava.
        f.frame->applySearch();
        QCOMPARE(f.frame->model()->rowCount(), 1);
        QCOMPARE(f.frame->model()->index(0, 0).data().toString(), QStringLiteral("Mango"));
    }

    void loadShowsSpinnerThenTableThenEmptyText()
    {
        Fixture f;
        // A frame that was never asked to load already counts as loading, so a new screen shows
        // the spinner and not the text for an empty register.
        QVERIFY(f.frame->isLoading());
        QPromise<std::optional<Rows>> pending;
        pending.start();
        f.load(pending.future());
        QVERIFY(f.frame->isLoading());
        // While loading neither the table nor the empty text may show; the empty text would claim
        // there are no rows before that is known.
        QVERIFY(!f.table()->isVisible());
        QVERIFY(!f.empty()->isVisible());
        pending.addResult(std::optional<Rows>(kFruit));
        pending.finish();
        QTRY_VERIFY(!f.frame->isLoading());
        QVERIFY(f.table()->isVisible());
        QCOMPARE(f.table()->model()->rowCount(), 3);
        QCOMPARE(f.table()->model()->index(1, 0).data().toString(), QStringLiteral("banana"));

        // Real key strokes this time, sent to the field found by its object name. No fruit holds
        // even the "k", and the rows are all loaded, so the empty text shows without waiting.
        QTest::keyClicks(f.frame->findChild<QLineEdit*>(QStringLiteral("searchController")), QStringLiteral("kiwi"));
        QVERIFY(f.empty()->isVisible());
        QCOMPARE(f.empty()->text(), QStringLiteral("Nothing here."));
    }

    // The field and the rows shown may differ after a reload: the text stays in the field but
    // filters nothing until it is edited.
    void reloadShowsEveryRowUntilTheSearchChanges()
    {
        Fixture f;
        f.load(ready(std::optional<Rows>(kFruit)));
        QTRY_VERIFY(!f.frame->isLoading());
        auto* search = f.frame->findChild<QLineEdit*>(QStringLiteral("searchController"));
        search->setText(QStringLiteral("cherry"));
        QCOMPARE(f.shown(), QStringList{"Cherry Apple"});
        f.load(ready(std::optional<Rows>(kFruit)));
        QTRY_VERIFY(!f.frame->isLoading());
        QCOMPARE(f.shown().size(), 3);
        QCOMPARE(f.table()->model()->rowCount(), 3);
        // The text has to differ from "cherry", because a QLineEdit set to the text it already has
        // emits no textChanged. The shorter word finds the same row.
        search->setText(QStringLiteral("cherr"));
        QCOMPARE(f.shown(), QStringList{"Cherry Apple"});
    }

    // A register shows a search line only when it has a search; a screen may
    // take the field to place it itself, and it still searches the register.
    void searchLineOnlyWhereThereIsASearch()
    {
        // Three frames share the window: one without a search, one with its own search line, and
        // one whose field is taken out and placed by the window's layout.
        QWidget window;
        window.resize(900, 600);
        auto* bare = new RegisterFrame(&window);
        auto* searched = new RegisterFrame(&window);
        searched->setSearch(QStringLiteral("Search party..."), 1, 2);
        auto* moved = new RegisterFrame(&window);
        moved->setSearch(QStringLiteral("Search party or bag type..."));
        moved->setSearchedTexts([](const Row& r) { return QStringList{r.value("name").toString()}; });
        moved->setColumns({{QStringLiteral("Name")}},
                          [](const Row& r, int) { return RegisterCell::plain(r.value("name").toString()); });
        moved->setLoader([] { return ready(std::optional<Rows>(kFruit)); }, QStringLiteral("Error loading: "));
        // The frame still knows the field after giving it up: searchField() returns the same
        // object below, and typing in it still filters the rows. The new parent decides where it
        // shows and when it is deleted.
        QLineEdit* field = moved->releaseSearchField();
        field->setParent(&window);
        auto* lay = new QVBoxLayout(&window);
        // The casts give the list one element type; without them the compiler could not deduce
        // what the loop runs over.
        for (QWidget* w : {static_cast<QWidget*>(field), static_cast<QWidget*>(bare), static_cast<QWidget*>(searched),
                           static_cast<QWidget*>(moved)})
            lay->addWidget(w);
        window.show();
        // Visibility and positions mean something only after the window is on screen and its
        // layout has run.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The field exists even in a frame without a search, but hidden, so callers can ask for it
        // without a null check in that case.
        QVERIFY(!bare->searchField()->isVisible());
        QVERIFY(searched->searchField()->isVisible());
        QCOMPARE(searched->searchField()->placeholderText(), QStringLiteral("Search party..."));
        QVERIFY(field->isVisible());
        QCOMPARE(moved->searchField(), field);
        // The moved field leaves no empty line behind: the table starts at the frame's top margin.
        QVERIFY(moved->table()->parentWidget()->mapTo(moved, QPoint()).y() <= 16);
        moved->reload();
        QTRY_VERIFY(!moved->isLoading());
        // The search of a whole register runs inside setText(), so the count can be compared on
        // the next line.
        field->setText(QStringLiteral("cherry"));
        QCOMPARE(moved->model()->rowCount(), 1);
    }

    // A refused read is a finished future holding an empty optional, which is not an empty list of
    // rows: an empty list would clear the register, an empty optional leaves it as it was.
    void failedOrRefusedLoadKeepsTheLists_data()
    {
        QTest::addColumn<bool>("throws");
        QTest::newRow("status other than 200") << false;
        QTest::newRow("database cannot open") << true;
    }
    void failedOrRefusedLoadKeepsTheLists()
    {
        QFETCH(bool, throws);
        Fixture f;
        f.load(ready(std::optional<Rows>(kFruit)));
        QTRY_VERIFY(!f.frame->isLoading());
        // A debug line is announced only for the thrown error. It is the loader's prefix, "Error
        // loading: ", followed by the error's own text.
        if (throws)
            QTest::ignoreMessage(QtDebugMsg, "Error loading: no database");
        f.load(throws ? failing<std::optional<Rows>>(QStringLiteral("no database")) : ready(std::optional<Rows>()));
        QTRY_VERIFY(!f.frame->isLoading());
        QCOMPARE(f.shown().size(), 3);
        QVERIFY(f.table()->isVisible());
    }

    void deleteOutcomes_data()
    {
        // 0 done, 1 refused with message, 2 refused without, 3 failed, 4 thrown, 5 unreadable id,
        // 6 failed without message, 7 the call throws before any future
        QTest::addColumn<int>("kind");
        // Expected text, kind of notice, and whether the register is read again. Only the delete
        // that went through reloads; the other kinds keep the rows. "Delete failed" stands in
        // wherever there is no message to show.
        QTest::addColumn<QString>("notice");
        QTest::addColumn<int>("noticeKind");
        QTest::addColumn<bool>("reloads");
        QTest::newRow("done") << 0 << "Thing deleted" << int(NoticeKind::Success) << true;
        QTest::newRow("refused with message") << 1 << "In use" << int(NoticeKind::Error) << false;
        QTest::newRow("refused without message") << 2 << "Delete failed" << int(NoticeKind::Error) << false;
        QTest::newRow("failed") << 3 << "Error: database is locked" << int(NoticeKind::Error) << false;
        QTest::newRow("thrown") << 4 << "Error: disk I/O error" << int(NoticeKind::Error) << false;
        QTest::newRow("unreadable row id") << 5 << "Delete failed" << int(NoticeKind::Error) << false;
        QTest::newRow("failed without message") << 6 << "Delete failed" << int(NoticeKind::Error) << false;
        QTest::newRow("call throws") << 7 << "Error: disk I/O error" << int(NoticeKind::Error) << false;
    }
    void deleteOutcomes()
    {
        QFETCH(int, kind);
        Fixture f;
        f.load(ready(std::optional<Rows>(kFruit)));
        QTRY_VERIFY(!f.frame->isLoading());
        // Counts from here on, so the first load is not included and a successful delete gives
        // exactly 1.
        int loads = 0;
        // Set without a reload, so it is used only if the delete causes one. It returns a single
        // row, which lets the number of rows tell a reload (1) from none (3).
        f.next = [&loads] {
            ++loads;
            return ready(std::optional<Rows>(Rows{{{"name", "Apple"}}}));
        };
        // Runs only after the dialog is confirmed. Kind 7 throws out of the call itself, while
        // kind 4 takes the default branch and returns a future that holds the error; both must end
        // in the same notice.
        const auto call = [kind]() -> QFuture<Outcome> {
            switch (kind) {
            case 0: return ready(Outcome::done(7));
            case 1: return ready(Outcome::refused("In use"));
            case 2: return ready(Outcome::refused({}));
            case 3: return ready(Saving::failure(QStringLiteral("database is locked"), {})); // shown once as it stands
            case 5: return RegisterFrame::unreadableId();
            case 6: return ready(Outcome::failed({}));
            case 7: throw std::runtime_error("disk I/O error");
            default: return failing<Outcome>(QStringLiteral("disk I/O error"));
            }
        };
        f.frame->confirmDelete(QStringLiteral("Delete Thing?"), QStringLiteral("Sure?"), call, QStringLiteral("Thing deleted"));
        // confirmDelete() returns with the dialog open instead of blocking, so the test can find
        // it and press its button.
        QDialog* d = f.dialog();
        QVERIFY(d);
        QCOMPARE(d->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(), QStringLiteral("Delete Thing?"));
        d->findChild<QPushButton*>(QStringLiteral("delete"))->click();
        // Works as a wait because init() cleared the last notice; any text here belongs to this
        // delete.
        QTRY_VERIFY(!Notice::last().text.isEmpty());
        QTEST(Notice::last().text, "notice");
        QTEST(int(Notice::last().kind), "noticeKind");
        // The notice can come before the reload it goes with has ended, so the loading state is
        // waited for before the rows are counted.
        QTRY_VERIFY(!f.frame->isLoading());
        QFETCH(bool, reloads);
        QCOMPARE(loads, reloads ? 1 : 0);
        QCOMPARE(f.shown().size(), reloads ? 1 : 3);
    }

    void cancelledDeleteCallsNothing()
    {
        Fixture f;
        bool called = false;
        f.frame->confirmDelete(QStringLiteral("Delete?"), QStringLiteral("Sure?"), [&called] {
            called = true;
            return ready(Outcome::done());
        }, QStringLiteral("gone"));
        // Nothing was loaded in this fixture, and nothing needs to be: the dialog does not depend
        // on the rows.
        f.dialog()->findChild<QPushButton*>(QStringLiteral("cancel"))->click();
        // Lets work that was queued by the click run, so that a delete started late would still be
        // caught by the checks below.
        QCoreApplication::processEvents();
        QVERIFY(!called);
        QVERIFY(Notice::last().text.isEmpty());
    }

    // Widths measured once for the rows shown are measured again when other
    // rows come (a reload, a search), and kept when only the room changes.
    void widthsFollowTheRows()
    {
        Fixture f;
        // The spare room goes to the first two by their content; the last keeps its own.
        f.frame->setColumns({{QStringLiteral("Name")}, {QStringLiteral("Code")}, {QStringLiteral("Note")}},
                            [](const Row& r, int column) {
                                if (column == 2)
                                    return RegisterCell::plain(QStringLiteral("-"));
                                return RegisterCell::plain(r.value(column == 0 ? "name" : "code").toString());
                            });
        const QString longName = QStringLiteral("A rather long name for one party");
        f.load(ready(std::optional<Rows>(Rows{{{"name", "Al"}, {"code", "C-1"}}})));
        // Column widths are set when the table lays itself out, so pending events have to run
        // before each width is read.
        QApplication::processEvents();
        const int shortWidth = f.table()->columnWidth(0);
        f.load(ready(std::optional<Rows>(Rows{{{"name", longName}, {"code", "C-1"}}, {{"name", "Al"}, {"code", "C-2"}}})));
        QApplication::processEvents();
        const int longWidth = f.table()->columnWidth(0);
        // The message prints both widths, since they depend on the fonts of the machine and cannot
        // be written down as fixed numbers.
        QVERIFY2(longWidth > shortWidth, qPrintable(QStringLiteral("%1 then %2").arg(shortWidth).arg(longWidth)));
        // The frame is placed without a layout, so it does not follow the window and has to be
        // resized as well.
        f.window.resize(1000, 600);
        f.frame->resize(1000, 600);
        QApplication::processEvents();
        // The rows are the same, so the measured widths stay and only the 100 extra pixels are
        // shared out again, which makes the column wider than before.
        QVERIFY(f.table()->columnWidth(0) > longWidth);
        // "al" is in "Al" but nowhere in the long name, so the search leaves the short row alone.
        f.frame->searchField()->setText(QStringLiteral("al"));
        QVERIFY(QMetaObject::invokeMethod(f.frame, "applySearch", Qt::DirectConnection));
        QApplication::processEvents();
        QCOMPARE(f.shown(), QStringList{QStringLiteral("Al")});
        // Narrower than with the long name although the frame has become wider, so the width can
        // only come from measuring the remaining row again.
        QVERIFY(f.table()->columnWidth(0) < longWidth);
    }

    // A leading symbol's width is kept once per font: a cell measures as
    // its whole text would, at each size and weight.
    void markedTextsMeasureWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<bool>("bold");
        // Three sizes, each in two weights, so that a symbol width kept under too coarse a key,
        // such as the size without the weight, would give a wrong sum for one of them.
        for (int px : {11, 13, 16}) {
            for (bool bold : {false, true}) {
                const QString size = QStringLiteral(" %1px%2").arg(px).arg(bold ? " bold" : "");
                QTest::newRow(qPrintable("phone" + size)) << QStringLiteral("📞 9810000001") << px << bold;
                QTest::newRow(qPrintable("spaced number" + size)) << QStringLiteral("📞 +91 98765 43210") << px << bold;
            }
        }
        QTest::newRow("symbol then a long word") << QStringLiteral("📞Ramesh Kumar") << 13 << false;
        // Nothing follows the symbol but a blank, which still has a width of its own and must be
        // counted.
        QTest::newRow("mark alone") << QStringLiteral("📞 ") << 13 << false;
    }
    void markedTextsMeasureWhole()
    {
        QFETCH(QString, text);
        QFETCH(int, pixelSize);
        QFETCH(bool, bold);
        QFont font;
        font.setPixelSize(pixelSize);
        font.setBold(bold);
        const RegisterDelegate delegate;
        // A plain cell: padding on both sides, then the text's width rounded up.
        const int padding = delegate.naturalWidth(RegisterCell::plain(QString()), font, 320);
        // The empty cell gives the padding alone, so no pixel value has to be written here. With a
        // padding of 20, say, and a text 87.2 wide, the cell has to measure 20 + 88 = 108.
        const int expected = padding + int(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
        // Measured twice on the same delegate: the first time may store the symbol's width and the
        // second may use the stored one, and both have to give the same number.
        for (int again = 0; again < 2; ++again)
            QCOMPARE(delegate.naturalWidth(RegisterCell::plain(text), font, 320), expected);
    }

    // The painted buttons answer a click on their place; a click elsewhere in the row opens it.
    void clicksReachPaintedActionsAndRows_data()
    {
        // Row numbers follow the order in which the fixture loads: 0 is Cherry, 1 is apple with
        // the id that is no number, 2 is Banana with id 1.
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("action"); // empty: click the name cell
        QTest::addColumn<QString>("ran");
        QTest::newRow("edit") << 0 << "editThing" << "edit Cherry";
        QTest::newRow("delete readable id") << 2 << "deleteThing" << "delete 1";
        QTest::newRow("delete unreadable id") << 1 << "deleteThing" << "delete none";
        QTest::newRow("row") << 1 << "" << "open apple";
    }
    void clicksReachPaintedActionsAndRows()
    {
        QFETCH(int, row);
        QFETCH(QString, action);
        ActionFixture f;
        QTRY_VERIFY(!f.frame->isLoading());
        // Without an action name the click goes to the name cell, where no button is, and has to
        // reach the row's own action.
        if (action.isEmpty())
            clickCell(f.frame, row, 0);
        else
            QVERIFY(clickAction(f.frame, row, action));
        // The whole log is compared, so a click on a button must run that button and must not open
        // the row as well.
        QTEST(f.ran.join(","), "ran");
    }

    void clickBetweenButtonsRunsNothing()
    {
        ActionFixture f;
        QTRY_VERIFY(!f.frame->isLoading());
        // The arguments are row, column and the position of the action within the cell; the edit
        // button is 0 and the delete button 1.
        const QRect edit = f.frame->actionRect(0, 1, 0);
        const QRect del = f.frame->actionRect(0, 1, 1);
        QVERIFY(edit.isValid() && del.isValid());
        QVERIFY(!edit.intersects(del));
        // A position after the last action, and a cell without actions, both give a null
        // rectangle, so a caller can tell that there is nothing to click.
        QVERIFY(f.frame->actionRect(0, 1, 2).isNull());
        QVERIFY(f.frame->actionRect(0, 0, 0).isNull());
        // Pressed on one button and released on the other: neither runs.
        QTest::mousePress(f.table()->viewport(), Qt::LeftButton, {}, edit.center());
        // The release lands on a working button, but the press was not on it. Without pairing the
        // two, dragging from edit to delete would delete.
        QTest::mouseRelease(f.table()->viewport(), Qt::LeftButton, {}, del.center());
        QVERIFY(f.ran.isEmpty());
    }

    // A button with words is as wide as its words and is painted with them;
    // a click anywhere on it runs it, and the icon buttons after it move along.
    void wordedActionsAreButtonsWithWords()
    {
        Fixture f;
        // Filled by the lambdas in the cells, which capture it by reference; the name is captured
        // by value, since the row they are built from is only passed in by reference.
        QStringList ran;
        f.frame->setColumns({{QStringLiteral("Name")}, {QStringLiteral("Actions")}}, [&ran](const Row& r, int column) {
            if (column == 0)
                return RegisterCell::plain(r.value("name").toString());
            const QString name = r.value("name").toString();
            return RegisterCell::buttons(
                {RegisterAction::worded(QStringLiteral("auto_awesome"), QStringLiteral("Convert"), Brand::green,
                                        [&ran, name] { ran << "convert " + name; }, true),
                 {QStringLiteral("print"), QStringLiteral("Print Quotation"), Brand::blue, [&ran, name] { ran << "print " + name; }}});
        });
        f.load(ready(std::optional<Rows>(kFruit)));
        QTRY_VERIFY(!f.frame->isLoading());
        const QRect convert = f.frame->actionRect(0, 1, 0);
        const QRect print = f.frame->actionRect(0, 1, 1);
        // The worded button has to be clearly wider than an icon button, while the icon button
        // after it keeps the standard width and starts to the right of it.
        QVERIFY(convert.width() > RegisterDelegate::kButton + 30);
        QCOMPARE(print.width(), RegisterDelegate::kButton);
        QVERIFY(print.left() > convert.right());
        // The column holds both buttons.
        QVERIFY(f.table()->columnWidth(1) >= print.right() - f.table()->columnViewportPosition(1));
        // Filled in green with white words.
        const QImage shot = f.table()->viewport()->grab().toImage();
        // Sampled 4 pixels in from the left edge, at half height, where the button's fill shows
        // and no words are drawn. The opaque rgb() values are compared, so alpha plays no part.
        QCOMPARE(shot.pixelColor(convert.left() + 4, convert.center().y()).rgb(), QColor(Brand::green).rgb());
        bool white = false;
        // Looks for a single nearly white pixel, keeping away from the button's edges. Text is
        // smoothed, so few pixels are pure white and the test is for lightness above 240.
        for (int x = convert.left() + 28; x < convert.right() - 8 && !white; ++x)
            for (int y = convert.top() + 6; y < convert.bottom() - 6 && !white; ++y)
                white = shot.pixelColor(x, y).lightness() > 240;
        QVERIFY(white);
        // Clicks 3 pixels from the right end, which an icon-sized button would not reach, so the
        // whole width has to answer.
        QTest::mouseClick(f.table()->viewport(), Qt::LeftButton, {}, QPoint(convert.right() - 3, convert.center().y()));
        // The helper's name for an action corresponds to its tooltip in camel case: "Print
        // Quotation" is asked for as printQuotation.
        QVERIFY(clickAction(f.frame, 1, QStringLiteral("printQuotation")));
        QCOMPARE(ran, (QStringList{"convert Apple", "print banana"}));
        // The last row's own name has to come back, which shows that each cell's action kept its
        // own row's name.
        QVERIFY(clickAction(f.frame, 2, QStringLiteral("convert")));
        QCOMPARE(ran.last(), QStringLiteral("convert Cherry Apple"));
    }

    // A second text broken by "\n" shows its parts on lines of their own under
    // the first (a ledger's particulars, then its reference).
    void secondTextBreaksIntoLines()
    {
        Fixture f;
        f.frame->setColumns({{QStringLiteral("Details")}}, [](const Row& r, int) {
            return RegisterCell::twoLines(r.value("name").toString(), QStringLiteral("Sale of rice\nRef: Sale - 12"),
                                          Brand::blue);
        });
        f.frame->setRowHeight(64);
        f.load(ready(std::optional<Rows>(kFruit)));
        QTRY_VERIFY(!f.frame->isLoading());
        // The expected text joins the parts with "|", so the line break in the second text has to
        // come out as a separate part.
        QCOMPARE(cellText(f.frame, 0, 0), QStringLiteral("Apple|Sale of rice|Ref: Sale - 12"));
        const QRect cell = f.table()->visualRect(f.frame->model()->index(0, 0));
        const QImage shot = f.table()->viewport()->grab().toImage();
        // The two bounds start crossed over, so the first blue pixel sets both. If none is found,
        // bottom - top stays negative and the check at the end fails instead of passing by chance.
        int top = cell.bottom();
        int bottom = cell.top();
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                // Accepts a range of blues, as smoothed letter edges are blended with the
                // background; the dark first line has too little blue to count.
                if (c.blue() > 200 && c.red() < 90) {
                    top = qMin(top, y);
                    bottom = qMax(bottom, y);
                }
            }
        // Two lines of small blue text: taller than one line of it.
        QVERIFY2(bottom - top > 16, qPrintable(QStringLiteral("%1..%2").arg(top).arg(bottom)));
    }

    void keyboardMovesOpensAndAsksToDelete()
    {
        ActionFixture f;
        QTRY_VERIFY(!f.frame->isLoading());
        // Key events reach the table's handling as they would for a user: it has the focus and a
        // current cell to move from.
        f.table()->setFocus();
        f.table()->setCurrentIndex(f.frame->model()->index(0, 0));
        // Down moves from Cherry to apple, which Enter opens; another Down reaches Banana, whose
        // id is 1, so Delete logs "delete 1".
        QTest::keyClick(f.table(), Qt::Key_Down);
        QTest::keyClick(f.table(), Qt::Key_Return);
        QCOMPARE(f.ran, QStringList{"open apple"});
        QTest::keyClick(f.table(), Qt::Key_Down);
        QTest::keyClick(f.table(), Qt::Key_Delete);
        QCOMPARE(f.ran, (QStringList{"open apple", "delete 1"}));
    }

    // A row action taken back: Enter runs the row's first action again, and a click on the row runs nothing.
    void withdrawnRowActionLeavesEnterToTheFirstAction()
    {
        ActionFixture f;
        QTRY_VERIFY(!f.frame->isLoading());
        // An empty function takes the row action away again. Enter then falls back to the first
        // action in the row, which is edit.
        f.frame->setRowActivated({});
        f.table()->setFocus();
        f.table()->setCurrentIndex(f.frame->model()->index(1, 0));
        QTest::keyClick(f.table(), Qt::Key_Return);
        // The click comes after Enter but adds nothing to the log, so the one entry "edit apple"
        // is from the key.
        clickCell(f.frame, 1, 0);
        QCOMPARE(f.ran, QStringList{"edit apple"});
    }

    void actionsShowHandAndTooltip()
    {
        ActionFixture f;
        QTRY_VERIFY(!f.frame->isLoading());
        QWidget* viewport = f.table()->viewport();
        // The second button of the first row. The cursor is waited for, since the move may be
        // handled a little later.
        QTest::mouseMove(viewport, f.frame->actionRect(0, 1, 1).center());
        QTRY_COMPARE(viewport->cursor().shape(), Qt::PointingHandCursor);
        // The name cell shows the plain arrow even though a click there opens the row; the hand is
        // kept for the painted buttons.
        QTest::mouseMove(viewport, f.table()->visualRect(f.frame->model()->index(0, 0)).center());
        QTRY_COMPARE(viewport->cursor().shape(), Qt::ArrowCursor);
        // Tooltips are built from the noun given to editDeleteCell(), so "Thing" becomes "Edit
        // Thing" and "Delete Thing".
        const RegisterCell cell = f.frame->model()->cell(0, 1);
        QCOMPARE(cell.actions.at(0).tooltip, QStringLiteral("Edit Thing"));
        QCOMPARE(cell.actions.at(1).tooltip, QStringLiteral("Delete Thing"));
        QCOMPARE(cell.actions.at(0).color, RegisterFrame::editColor());
    }

    // Windows read one after another hold the whole register once, in order,
    // kept compactly; a window with a row of other columns is kept too; a
    // header sort does not move where the next window starts.
    void windowsReadOnAfterAnother_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<qint64>>("odd");
        QTest::addColumn<bool>("sortFirst");
        QTest::addColumn<bool>("compact");
        // 7 rows are fewer than the first window asks for, so the register ends with the first
        // read.
        QTest::newRow("one window") << 7 << QList<qint64>{} << false << true;
        // 30 rows take three reads: the first with size 10, then below 21 with size 10, then below
        // 11 with size 20, which returns only the 10 rows left.
        QTest::newRow("window edge") << 30 << QList<qint64>{} << false << true;
        // With the sizes 10, 10, 20, 40, 80, 160, 320 and 640 the eighth read passes 1234, so
        // doubling keeps the number of reads small.
        QTest::newRow("many windows") << 1234 << QList<qint64>{} << false << true;
        QTest::newRow("sorted, then more") << 96 << QList<qint64>{} << true << true;
        // 45 rows come as 45 to 36, 35 to 26 and 25 to 6, so id 17 arrives in the third window,
        // after two that could be held compactly. One such row makes the whole register leave the
        // compact form.
        QTest::newRow("odd row in a later window") << 45 << QList<qint64>{17} << false << false;
        QTest::newRow("odd row in the first window") << 45 << QList<qint64>{40} << true << false;
    }
    void windowsReadOnAfterAnother()
    {
        QFETCH(int, count);
        QFETCH(QList<qint64>, odd);
        QFETCH(bool, sortFirst);
        QFETCH(bool, compact);
        PagedFixture f(count, QSet<qint64>(odd.begin(), odd.end()));
        QTRY_VERIFY(!f.frame->isLoading());
        // Holds only because the fixture's window is lower than ten rows; a table with room to
        // spare would have asked for the second window by now.
        QCOMPARE(f.frame->rows().loadedCount(), qMin(count, 10));
        if (sortFirst) {
            f.fetch(1);
            // The header's signal is emitted directly, which avoids having to find the place to
            // click. It sorts after two windows, so later reads have to start from the last row
            // read and not the last one shown.
            emit f.frame->findChild<QTableView*>(QStringLiteral("dataTable"))->horizontalHeader()->sectionClicked(0);
        }
        f.fetch();
        QList<qint64> want;
        for (qint64 id = count; id >= 1; --id)
            want << id;
        QCOMPARE(f.loadedIds(), want);
        QCOMPARE(f.model()->rowCount(), count);
        QCOMPARE(f.frame->rows().isCompact(), compact);
        // Ids fall by one from count, so a row's position is count - id: with 45 rows, id 17 is at
        // 28.
        for (qint64 id : odd)
            QCOMPARE(f.frame->rows().loaded().at(count - id).value("note").toString(), QStringLiteral("odd"));
        // Each window was read below the last row read before it, the first
        // two of the frame's size, each next one twice the last.
        qint64 read = 0;
        for (int i = 0; i < f.asked.size(); ++i) {
            // The key is the id of the last row read. After 10 of 45 rows that is 36, which is 45
            // - 10 + 1.
            QCOMPARE(f.asked.at(i), i ? qint64(count - read + 1) : 0);
            // Shifting by i - 1 doubles from the third window on: 10, 10, then 10 << 1 = 20 and 10
            // << 2 = 40.
            QCOMPARE(f.limits.at(i), i < 2 ? 10 : 10 << (i - 1));
            // Adds what was asked for and not what came, so the sum may pass the count after the
            // last window, where it is no longer used.
            read += f.limits.at(i);
        }
        // A reload starts again at the frame's size.
        f.frame->reload();
        QTRY_COMPARE(f.frame->rows().loadedCount(), qMin(count, 10));
        // Checks the second window after the reload as well, so the growth starts over and does
        // not carry on from the old size. With 7 rows there is no second window, and the last size
        // logged is the reload's own.
        f.fetch(1);
        QCOMPARE(f.limits.last(), 10);
    }

    void headerSortsSortableColumnsOnly()
    {
        ActionFixture f;
        QTRY_VERIFY(!f.frame->isLoading());
        auto names = [&f] {
            QStringList out;
            for (const Row& r : f.frame->rows().shown())
                out << r.value("name").toString();
            return out;
        };
        QCOMPARE(names(), (QStringList{"Cherry", "apple", "Banana"}));
        // The first click sorts ascending by code unit, which puts "apple" after "Cherry"; the
        // second one turns the order round.
        emit f.table()->horizontalHeader()->sectionClicked(0);
        QCOMPARE(names(), (QStringList{"Banana", "Cherry", "apple"}));
        emit f.table()->horizontalHeader()->sectionClicked(0);
        QCOMPARE(names(), (QStringList{"apple", "Cherry", "Banana"}));
        // The Actions column has no comparison function, so clicking its header must leave rows
        // and order alone.
        emit f.table()->horizontalHeader()->sectionClicked(1);
        QCOMPARE(names(), (QStringList{"apple", "Cherry", "Banana"}));
        // The search keeps the chosen order.
        f.frame->searchField()->setText(QStringLiteral("an"));
        // "an" is in Banana alone. The Name column set by the second fixture is still searched
        // through the text function from the first.
        QCOMPARE(names(), (QStringList{"Banana"}));
    }

    // A long register searches once the typing pauses; the table then holds only the matches.
    void longRegisterSearchesAfterAPause()
    {
        Fixture f;
        Rows many;
        many.reserve(100000);
        // Enough rows to make the frame put the search off. The small registers in the other tests
        // are searched within the key stroke.
        for (int i = 0; i < 100000; ++i)
            many.append(Row{{"name", QStringLiteral("Item %1").arg(i)}});
        f.load(ready(std::optional<Rows>(many)));
        QTRY_VERIFY(!f.frame->isLoading());
        QCOMPARE(f.table()->model()->rowCount(), 100000);
        QCOMPARE(f.table()->model()->index(99999, 0).data().toString(), QStringLiteral("Item 99999"));
        QSignalSpy applied(f.frame, &RegisterFrame::searchApplied);
        QTest::keyClicks(f.frame->searchField(), QStringLiteral("item 9999"));
        QCOMPARE(f.table()->model()->rowCount(), 100000); // not yet: typing goes on
        QVERIFY(applied.wait());
        // Nine keys were typed, yet the search ran once, after the last of them.
        QCOMPARE(applied.size(), 1);
        // "9999" on its own plus the ten numbers from 99990 to 99999 give eleven matches, still in
        // the order loaded.
        QCOMPARE(f.shown(), (QStringList{"Item 9999", "Item 99990", "Item 99991", "Item 99992", "Item 99993",
                                         "Item 99994", "Item 99995", "Item 99996", "Item 99997", "Item 99998", "Item 99999"}));
        f.frame->searchField()->clear();
        // Clearing the field is a search like any other, so it also waits for the pause before all
        // rows return.
        QVERIFY(applied.wait());
        QCOMPARE(f.table()->model()->rowCount(), 100000);
    }

    // Columns share the card's width, and the rows run to the card's foot.
    // On a page with a floating button the last row, scrolled to the end or
    // reached by key, stands clear of the button; without one nothing is kept.
    void tableFillsItsCardAndKeepsRoomBelow_data()
    {
        QTest::addColumn<bool>("floating");
        QTest::addColumn<int>("rows");
        QTest::newRow("floating button, many rows") << true << 40;
        // The in-between case: whether the ten rows fit or not, the button's room has to stay free
        // below them.
        QTest::newRow("floating button, rows just fitting") << true << 10;
        QTest::newRow("no floating button, many rows") << false << 40;
        QTest::newRow("no floating button, a few rows") << false << 3;
    }
    void tableFillsItsCardAndKeepsRoomBelow()
    {
        QFETCH(bool, floating);
        QFETCH(int, rows);
        ScreenStage stage(ScreenStage::BlankBase, QSize(1280, 720));
        // Built without parents; mounting puts the frame into the screen, and the stage then shows
        // the screen at a fixed size, so heights are the same on each run.
        auto* screen = new QWidget;
        auto* frame = new RegisterFrame;
        frame->setColumns({{QStringLiteral("Name")}},
                          [](const Row& r, int) { return RegisterCell::plain(r.value("name").toString()); });
        Rows lines;
        for (int i = 0; i < rows; ++i)
            lines.append(Row{{"id", i}, {"name", QStringLiteral("Line %1").arg(i)}});
        frame->setLoader([lines] { return ready(std::optional<Rows>(lines)); }, QString());
        RegisterFrame::mount(screen, frame, QStringLiteral("Lines"), QStringLiteral("Lines"),
                             floating ? RegisterFrame::floatingButton(QStringLiteral("New Line"), {}) : nullptr);
        frame->reload();
        stage.pushScreen(screen);
        QTRY_VERIFY(!frame->isLoading());
        QApplication::processEvents();
        auto* t = qobject_cast<RegisterTable*>(frame->table());
        QVERIFY(t);
        // One column has to span the whole viewport, with no strip left at its right.
        QCOMPARE(t->horizontalHeader()->length(), t->viewport()->width());
        QCOMPARE(t->viewport()->geometry().bottom(), t->contentsRect().bottom());
        QCOMPARE(t->bottomRoom(), floating ? RegisterTable::kBottomRoom : 0);
        const int last = rows - 1;
        // Height left over when all rows are laid out; negative when they do not fit. Three rows
        // without a button leave a positive number, forty a negative one.
        const int spare = t->viewport()->height() - rows * t->rowHeight(0);
        t->verticalScrollBar()->setValue(t->verticalScrollBar()->maximum());
        const int lastEnd = t->rowViewportPosition(last) + t->rowHeight(last);
        const int below = t->viewport()->height() - lastEnd;
        // At the end of the scroll the gap is the larger of the kept room and the spare height.
        // Forty rows without a button give a gap of 0, as the spare height is negative; with a
        // button they give exactly the kept room.
        QCOMPARE(below, qMax(floating ? RegisterTable::kBottomRoom : 0, spare));
        // The keyboard goes to the last row from the top.
        t->verticalScrollBar()->setValue(0);
        // Changing the current cell makes the view scroll to it. This takes another path than the
        // scroll bar, so the room for the button is checked here separately.
        t->setCurrentIndex(t->model()->index(last, 0));
        const int reached = t->viewport()->height() - (t->rowViewportPosition(last) + t->rowHeight(last));
        QVERIFY2(reached >= (floating ? RegisterTable::kBottomRoom : 0) && reached >= 0,
                 qPrintable(QString::number(reached)));
    }

    // Every register's edit action is in the brand green.
    void editIsBrandGreen() { QCOMPARE(RegisterFrame::editColor(), QColor(Brand::green)); }

    // A row without one of the row actions keeps its room empty, so the other
    // icons stand in the same places on every row; the empty room runs nothing.
    void vacantActionKeepsThePlaces()
    {
        Fixture f;
        QStringList ran;
        f.frame->setColumns({{QStringLiteral("Name")}, {QStringLiteral("Actions")}}, [&ran](const Row& r, int column) {
            const QString name = r.value("name").toString();
            if (column == 0)
                return RegisterCell::plain(name);
            // Only Apple gets the payment button; the other rows put a vacant action in its place,
            // so print is at position 1 in each row.
            QList<RegisterAction> actions;
            if (name == QLatin1String("Apple"))
                actions.append({QStringLiteral("payments"), QStringLiteral("Receive Payment"), Brand::green,
                                [&ran, name] { ran << "pay " + name; }});
            else
                actions.append(RegisterAction::vacant());
            actions.append({QStringLiteral("print"), QStringLiteral("Print Invoice"), Brand::blue,
                            [&ran, name] { ran << "print " + name; }});
            return RegisterCell::buttons(actions);
        });
        f.load(ready(std::optional<Rows>(kFruit)));
        QTRY_VERIFY(!f.frame->isLoading());
        QCOMPARE(f.frame->actionRect(1, 1, 1).left(), f.frame->actionRect(0, 1, 1).left());
        // The vacant action is left out of the list of a row's actions, although it takes up a
        // place in the layout.
        QCOMPARE(actionsOf(f.frame, 1, 1), QStringList{QStringLiteral("Print Invoice")});
        // Clicks in the middle of the empty place in banana's row. It has a rectangle like any
        // other action but nothing to run.
        QTest::mouseClick(f.table()->viewport(), Qt::LeftButton, {}, f.frame->actionRect(1, 1, 0).center());
        QVERIFY(ran.isEmpty());
        QVERIFY(clickAction(f.frame, 1, QStringLiteral("printInvoice")));
        QVERIFY(clickAction(f.frame, 0, QStringLiteral("receivePayment")));
        QCOMPARE(ran, (QStringList{"print banana", "pay Apple"}));
    }

    // Columns given shares split the width in them while each keeps its
    // minimum; too narrow for that, the widths follow the content.
    void sharesSplitTheWidth_data()
    {
        QTest::addColumn<QList<int>>("shares");
        QTest::addColumn<QList<int>>("minimum");
        QTest::addColumn<int>("room");
        QTest::addColumn<bool>("shared");
        QTest::addColumn<QList<int>>("widths");
        // 900 pixels over 3 + 2 + 2 + 2 = 9 shares make 100 each, so the columns get 300, 200, 200
        // and 200, all above their minimum.
        QTest::newRow("ledger 3:2:2:2") << QList<int>{3, 2, 2, 2} << QList<int>{100, 80, 80, 80} << 900 << true
                                        << QList<int>{300, 200, 200, 200};
        QTest::newRow("trial balance 4:2:2") << QList<int>{4, 2, 2} << QList<int>{240, 100, 100} << 800 << true
                                             << QList<int>{400, 200, 200};
        // 100 over three equal shares is 33 each with 1 left, which goes to the last column so
        // that the sum is exactly the room.
        QTest::newRow("remainder to the last") << QList<int>{1, 1, 1} << QList<int>{10, 10, 10} << 100 << true
                                               << QList<int>{33, 33, 34};
        // A share would be 450 / 9 = 50, which gives the first column 150 and not its 220. Sharing
        // is refused as a whole and the widths passed in stay untouched.
        QTest::newRow("too narrow for its minimum") << QList<int>{3, 2, 2, 2} << QList<int>{220, 80, 80, 80} << 450
                                                    << false << QList<int>{50, 50, 50, 50};
        QTest::newRow("no shares") << QList<int>{0, 0} << QList<int>{10, 10} << 400 << false << QList<int>{50, 50};
        // The column without a share keeps its 100, and the other two split the remaining 400.
        QTest::newRow("one column by content") << QList<int>{0, 1, 1} << QList<int>{10, 10, 10} << 500 << true
                                               << QList<int>{100, 200, 200};
    }
    void sharesSplitTheWidth()
    {
        QFETCH(QList<int>, shares);
        QFETCH(QList<int>, minimum);
        QFETCH(int, room);
        QFETCH(bool, shared);
        QFETCH(QList<int>, widths);
        QList<RegisterColumn> columns;
        for (int s : shares)
            columns.append(RegisterColumn{.header = QStringLiteral("C"), .share = s});
        // Content widths before: 50 each, a column by content keeps 100.
        QList<int> out(shares.size(), 50);
        // Picks out the one data row that has a column by content among shares; its measured width
        // has to survive.
        if (shares.size() == 3 && shares.at(0) == 0)
            out[0] = 100;
        // The list goes in holding content widths and is changed only when the answer is true, so
        // a caller can go on with the content widths after a false.
        QCOMPARE(RegisterTable::shareWidths(columns, minimum, room, &out), shared);
        QCOMPARE(out, widths);
    }

    // Too narrow for the natural widths: texts give down to their comfortable
    // width first, then the widest columns down to a common width, none
    // below its least; only what no column can give is left over.
    void narrowWidthsCutTheWidestFirst_data()
    {
        QTest::addColumn<QList<int>>("natural");
        QTest::addColumn<QList<int>>("comfortable");
        QTest::addColumn<QList<int>>("least");
        QTest::addColumn<int>("room");
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<int>("over");
        // 600 wide for a room of 500. The two texts could give 140 and 40 before they reach their
        // comfortable width, and they give in that proportion, about 78 and 23. Cuts are rounded
        // up, so the sum is 499 and nothing is over.
        QTest::newRow("comfortable is enough") << QList<int>{300, 200, 100} << QList<int>{160, 160, 100}
                                               << QList<int>{104, 104, 100} << 500 << QList<int>{222, 177, 100} << 0;
        // 30 too wide with nothing to gain from the comfortable widths, so the widest column gives
        // all of it: 180 becomes 150, still the widest.
        QTest::newRow("widest text first") << QList<int>{180, 120, 90} << QList<int>{180, 120, 90}
                                           << QList<int>{104, 104, 90} << 360 << QList<int>{150, 120, 90} << 0;
        // 80 too wide: 180 gives 60 and 140 gives 20, which brings both to 120. The 90 is narrower
        // than that and keeps its width.
        QTest::newRow("down to a common width") << QList<int>{180, 140, 90} << QList<int>{180, 140, 90}
                                                << QList<int>{104, 104, 90} << 330 << QList<int>{120, 120, 90} << 0;
        // 110 too wide. The third column is already at its least, so the first goes down to 104
        // and gives 76, and the second gives the other 34 and ends at 94.
        QTest::newRow("a figure's header after the texts' least") << QList<int>{180, 128, 132}
                                                                  << QList<int>{180, 128, 132}
                                                                  << QList<int>{104, 90, 132} << 330
                                                                  << QList<int>{104, 94, 132} << 0;
        // All at their least come to 104 + 90 + 132 = 326. That is 26 more than the room, and this
        // number is what the function returns.
        QTest::newRow("buttons never give") << QList<int>{180, 128, 132} << QList<int>{180, 128, 132}
                                            << QList<int>{104, 90, 132} << 300 << QList<int>{104, 90, 132} << 26;
    }
    void narrowWidthsCutTheWidestFirst()
    {
        QFETCH(QList<int>, natural);
        QFETCH(QList<int>, comfortable);
        QFETCH(QList<int>, least);
        QFETCH(int, room);
        QFETCH(QList<int>, widths);
        QFETCH(int, over);
        // Starts from the natural widths and is narrowed in place; the return value is what is
        // still too wide afterwards, 0 when the columns fit.
        QList<int> out = natural;
        QCOMPARE(RegisterTable::narrowWidths(comfortable, least, room, &out), over);
        QCOMPARE(out, widths);
    }

    // Where every column is at its least and a few pixels are still over,
    // the widest texts give them, down to their lowest, before the table
    // scrolls sideways; figures, chips and buttons keep their width.
    void narrowWidthsTextsGiveBelowTheirLeast_data()
    {
        // In the first row the columns come to 729 for a room of 722. The two widest texts share
        // the 7 pixels, rounded up to 4 each, and go from 104 to 100. The 110 and 132 are wider
        // but have a lowest width equal to their own, so they are passed over.
        QTest::addColumn<QList<int>>("natural");
        QTest::addColumn<QList<int>>("least");
        QTest::addColumn<QList<int>>("lowest");
        QTest::addColumn<int>("room");
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<int>("over");
        // A scroll bar's width over: the two widest texts give it.
        QTest::newRow("the widest texts give") << QList<int>{100, 104, 104, 95, 84, 110, 132}
                                               << QList<int>{100, 104, 104, 95, 84, 110, 132}
                                               << QList<int>{72, 72, 72, 72, 84, 110, 132} << 722
                                               << QList<int>{100, 100, 100, 95, 84, 110, 132} << 0;
        // 340 for a room of 300: the two texts give 20 each and meet at 84, while the last column
        // cannot give.
        QTest::newRow("down to a common width") << QList<int>{104, 104, 132} << QList<int>{104, 104, 132}
                                                << QList<int>{72, 72, 132} << 300 << QList<int>{84, 84, 132} << 0;
        // 90 too wide, but the texts can give only 32 each down to 72, so 90 - 64 = 26 stay over.
        QTest::newRow("none below its lowest") << QList<int>{104, 104, 132} << QList<int>{104, 104, 132}
                                               << QList<int>{72, 72, 132} << 250 << QList<int>{72, 72, 132} << 26;
        // An empty list of lowest widths switches this last step off, and all 40 pixels stay over.
        QTest::newRow("without lowest widths, the least") << QList<int>{104, 104, 132} << QList<int>{104, 104, 132}
                                                          << QList<int>{} << 300 << QList<int>{104, 104, 132} << 40;
    }
    void narrowWidthsTextsGiveBelowTheirLeast()
    {
        QFETCH(QList<int>, natural);
        QFETCH(QList<int>, least);
        QFETCH(QList<int>, lowest);
        QFETCH(int, room);
        QFETCH(QList<int>, widths);
        QFETCH(int, over);
        QList<int> out = natural;
        // The least widths are passed as the comfortable ones too, so the earlier steps have
        // nothing to cut and what changes comes from the lowest widths alone.
        QCOMPARE(RegisterTable::narrowWidths(least, least, room, &out, lowest), over);
        QCOMPARE(out, widths);
    }

    // What a cell asks for shows in its pixels: a row's own background, an
    // icon on a tinted square, a second line as a small badge, a centred column.
    void cellLooks_data()
    {
        QTest::addColumn<QString>("look");
        QTest::newRow("fill") << "fill";
        QTest::newRow("tinted icon") << "tinted";
        QTest::newRow("second-line badge") << "badge";
        QTest::newRow("centred column") << "centred";
    }
    // One cell function covers all four looks, and each look then has its own pixel check that
    // returns early; the code after the last branch belongs to the centred column.
    void cellLooks()
    {
        QFETCH(QString, look);
        Fixture f;
        const QColor amber(Brand::amber);
        RegisterColumn column{.header = QStringLiteral("Name")};
        column.centred = look == QLatin1String("centred");
        f.frame->setColumns({column, {QStringLiteral("Rest")}}, [look, amber](const Row& r, int c) {
            // A second, plain column stands beside the one under test, so there is a neighbour to
            // compare the fill with.
            if (c == 1)
                return RegisterCell::plain(QStringLiteral("-"));
            RegisterCell cell = RegisterCell::plain(r.value("name").toString());
            if (look == QLatin1String("fill"))
                cell.fill = amber;
            if (look == QLatin1String("tinted"))
                cell = RegisterCell::tintedIconText(QStringLiteral("category"), amber, r.value("name").toString());
            if (look == QLatin1String("badge")) {
                cell = RegisterCell::twoLines(r.value("name").toString(), QStringLiteral("Security"), amber, 11);
                cell.secondBadge = true;
            }
            return cell;
        });
        f.frame->setRowHeight(64);
        f.load(ready(std::optional<Rows>(kFruit)));
        QTRY_VERIFY(!f.frame->isLoading());
        const QRect cell = f.table()->visualRect(f.frame->model()->index(0, 0));
        const QImage shot = f.table()->viewport()->grab().toImage();
        // White has three equal channels and fails the first condition, and amber mixed with white
        // keeps more red than blue. The margin of 25 keeps greyish smoothing from counting as a
        // tint.
        const auto tinted = [&shot, amber](int x, int y) {
            const QColor c = shot.pixelColor(x, y);
            return c.red() > c.blue() + 25 && c.green() > c.blue(); // amber over white, at any strength
        };
        if (look == QLatin1String("fill")) {
            // Near the cell's top left corner, away from the text, so the colour found there is
            // the background's.
            QVERIFY(tinted(cell.left() + 2, cell.top() + 2));
            // The next column's cell keeps the plain background.
            QVERIFY(!tinted(f.table()->visualRect(f.frame->model()->index(0, 1)).center().x(), cell.top() + 2));
            return;
        }
        // The sample is 3 pixels inside the cell's padding, where the square has begun but the
        // glyph in its middle has not.
        if (look == QLatin1String("tinted")) {
            // The square's corner region, beside the glyph, is tinted.
            QVERIFY(tinted(cell.left() + RegisterDelegate::kPad + 3, cell.center().y()));
            return;
        }
        if (look == QLatin1String("badge")) {
            // Under the first line, the badge's tint before its first letter.
            bool found = false;
            // The badge's exact height depends on the font, so a line of pixels is searched from
            // the cell's middle down, just right of the padding.
            for (int y = cell.center().y(); y < cell.bottom() && !found; ++y)
                found = tinted(cell.left() + RegisterDelegate::kPad + 2, y);
            QVERIFY(found);
            return;
        }
        // Centred: the text's ink is about as far from both ends of the cell.
        int left = cell.right(), right = cell.left();
        // Finds the first and last dark pixel of the text. The bounds start crossed over, so a
        // cell with no ink fails on right > left.
        for (int y = cell.top(); y < cell.bottom(); ++y)
            for (int x = cell.left(); x < cell.right(); ++x)
                if (shot.pixelColor(x, y).lightness() < 128) {
                    left = qMin(left, x);
                    right = qMax(right, x);
                }
        QVERIFY(right > left);
        // Compares the free space on both sides and allows 4 pixels, since letters have side
        // bearings: 60 on the left and 57 on the right would pass.
        QVERIFY2(qAbs((left - cell.left()) - (cell.right() - right)) <= 4,
                 qPrintable(QStringLiteral("%1..%2 in %3..%4").arg(left).arg(right).arg(cell.left()).arg(cell.right())));
        // The header has to be centred along with its column, which is asked of the model because
        // that is where the header view gets its alignment.
        QCOMPARE(f.frame->model()->headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
                 int(Qt::AlignHCenter | Qt::AlignVCenter));
    }

    // Card rows: no header, and each row a bordered card apart from the next.
    void cardRowsStandApart()
    {
        Fixture f;
        // The row height includes the gap, so asking for a card 64 high means adding it here;
        // otherwise the gap would be taken out of the card.
        f.frame->setRowHeight(64 + RegisterDelegate::kCardGap);
        f.frame->setCardRows(true);
        f.load(ready(std::optional<Rows>(kFruit)));
        QTRY_VERIFY(!f.frame->isLoading());
        QVERIFY(f.table()->horizontalHeader()->isHidden());
        const QRect first = f.table()->visualRect(f.frame->model()->index(0, 0));
        const QImage shot = f.table()->viewport()->grab().toImage();
        // Inside the card the surface; in the gap below it the page shows through (not the card).
        const QColor inside = shot.pixelColor(first.center().x(), first.top() + 4);
        // Half the gap up from the row's lower edge, which is the middle of the strip between two
        // cards. The other sample, 4 pixels under the top, is past the card's border.
        const QColor gap = shot.pixelColor(first.center().x(), first.bottom() - RegisterDelegate::kCardGap / 2);
        QCOMPARE(inside.rgb(), Theme::surface().rgb());
        // Alpha is part of this comparison, unlike the one above, because the gap may differ from
        // the card by being transparent.
        QVERIFY(gap.rgba() != inside.rgba());
        // An action placed in a card row stands in the card, not in the gap.
        QVERIFY(static_cast<RegisterTable*>(f.table())->cellRect(f.frame->model()->index(0, 0)).bottom() < first.bottom());
    }

    // The object name is the text in camel case, "New Party" giving newParty, and it is what tests
    // find the button by; changing the text changes the name.
    void floatingButtonIsNamedAfterItsText()
    {
        int clicks = 0;
        QPushButton* b = RegisterFrame::floatingButton(QStringLiteral("New Party"), [&clicks] { ++clicks; });
        QCOMPARE(b->objectName(), QStringLiteral("newParty"));
        b->click();
        QCOMPARE(clicks, 1);
        // The button was created without a parent and mounted nowhere, so no other object deletes
        // it.
        delete b;
    }
};

// Provides main() with an application object and runs the class above. The .moc file has to be
// included after the class because its Q_OBJECT macro is in a source file and not in a header.
QTEST_MAIN(TestRegisterFrame)
#include "tst_register_frame.moc"
