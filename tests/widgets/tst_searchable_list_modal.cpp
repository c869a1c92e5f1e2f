/*
 * Exercises SearchableListModal in two ways: built directly from an options value, to check
 * filtering, row data, row heights and the search field, and opened through the static show over a
 * real window, to check the panel's size and place, the focus, the selection callback and the ways
 * of closing. Small helpers build the rows and find the inner widgets by object name. Tests that
 * go through show hold the dialog in a QPointer, and its turning null tells them the dialog has
 * closed and been deleted.
 */
#include "widgets/searchable_list_modal.h"

#include "support/test_env.h"

#include <QtTest>

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QToolButton>

namespace {

// Starts from extra and then sets id and name, so these two win over equal keys in extra. An
// invalid name leaves the key out altogether, which gives a row with no display value instead of
// one holding null.
Row item(qint64 id, const QVariant& name, const QVariantMap& extra = {})
{
    Row r = extra;
    r.insert(QStringLiteral("id"), id);
    if (name.isValid())
        r.insert(QStringLiteral("name"), name);
    return r;
}

// The rows differ on purpose: a phone as text, a phone as an integer, a real price with no phone
// key, and a phone key holding null. The expected lists follow this order, and the selection test
// takes parties().at(1) to be Steel Pipe with id 2.
Rows parties()
{
    return {
        item(1, QStringLiteral("Mild Steel"), {{QStringLiteral("phone"), QStringLiteral("98100 11111")}}),
        item(2, QStringLiteral("Steel Pipe"), {{QStringLiteral("phone"), qint64(9876543210)}}),
        item(3, QStringLiteral("Copper Wire"), {{QStringLiteral("price"), 120.0}}),
        item(4, QStringLiteral("Ramesh Traders"), {{QStringLiteral("phone"), QVariant()}}),
    };
}

// Goes through displayTextOf in filtered order, so one comparison checks both which rows are left
// and their sequence.
QStringList shownNames(const SearchableListModal& m)
{
    QStringList out;
    for (const Row& r : m.filteredItems())
        out << m.displayTextOf(r);
    return out;
}

// These names must match the ones the modal gives its widgets, since callers use the result
// without a null check. The search covers the whole subtree under w.
QListView* listOf(QWidget* w) { return w->findChild<QListView*>(QStringLiteral("itemsList")); }
QLineEdit* searchOf(QWidget* w) { return w->findChild<QLineEdit*>(QStringLiteral("searchController")); }
QLabel* emptyOf(QWidget* w) { return w->findChild<QLabel*>(QStringLiteral("emptyText")); }

// The click goes to the viewport because an item view gets its mouse events there and visualRect
// answers in its coordinates. A failing QVERIFY returns from this helper only; the calling test
// runs on.
void clickRow(QListView* list, int row)
{
    const QRect r = list->visualRect(list->model()->index(row, 0));
    QVERIFY(r.isValid());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

} // namespace

class TestSearchableListModal : public QObject {
    Q_OBJECT
private slots:
    void search_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        const QStringList all = {"Mild Steel", "Steel Pipe", "Copper Wire", "Ramesh Traders"};
        // With no keys given, the search looks at the display value alone, which is why "9876"
        // further down finds nothing until phone is added to the keys.
        QTest::newRow("empty query keeps every item in order") << QStringList() << "" << all;
        QTest::newRow("case does not matter") << QStringList() << "STEEL" << QStringList{"Mild Steel", "Steel Pipe"};
        // The query is not trimmed: "steel " is part of "Steel Pipe" but not of "Mild Steel",
        // which ends with the word.
        QTest::newRow("trailing space takes part") << QStringList() << "steel " << QStringList{"Steel Pipe"};
        QTest::newRow("leading space takes part") << QStringList() << " pipe" << QStringList{"Steel Pipe"};
        QTest::newRow("inner substring") << QStringList() << "per w" << QStringList{"Copper Wire"};
        QTest::newRow("no match") << QStringList() << "zzz" << QStringList();
        QTest::newRow("display key only by default") << QStringList() << "9876" << QStringList();
        // The phone is stored as the integer 9876543210 and has to be matched by its digits, as
        // text would be.
        QTest::newRow("phone stored as a number") << QStringList{"name", "phone"} << "9876"
                                                  << QStringList{"Steel Pipe"};
        QTest::newRow("phone as text with a space") << QStringList{"name", "phone"} << "98100 1"
                                                    << QStringList{"Mild Steel"};
        // A plain QVariant conversion turns 120.0 into "120", which would not contain this query;
        // the searched text has to keep the decimal.
        QTest::newRow("real searched by its plain text") << QStringList{"price"} << "120.0"
                                                         << QStringList{"Copper Wire"};
        // Ramesh Traders holds a null phone and Copper Wire has no phone key; neither may be
        // searched as the word "null".
        QTest::newRow("null value never matches text") << QStringList{"phone"} << "null" << QStringList();
    }
    void search()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        SearchableListModal m({.title = QStringLiteral("Select Party"), .items = parties(), .searchKeys = keys});
        // The result is read right after this call with no event loop in between, so filtering has
        // to happen within the text change itself, not on a delay.
        searchOf(&m)->setText(query);
        QCOMPARE(shownNames(m), expected);
        // Checks the view's own model as well, so that what is drawn cannot drift from
        // filteredItems.
        QCOMPARE(listOf(&m)->model()->rowCount(), expected.size());
    }

    void clearingTheSearchBringsBackEveryItem()
    {
        SearchableListModal m({.title = QStringLiteral("Select"), .items = parties()});
        searchOf(&m)->setText(QStringLiteral("steel"));
        // Two of the four rows are left, which proves the list was narrowed before the clearing is
        // tested.
        QCOMPARE(m.filteredItems().size(), 2);
        searchOf(&m)->clear();
        QCOMPARE(shownNames(m), (QStringList{"Mild Steel", "Steel Pipe", "Copper Wire", "Ramesh Traders"}));
    }

    void emptyText_data()
    {
        QTest::addColumn<bool>("noItems");
        QTest::addColumn<bool>("useDefault");
        QTest::addColumn<QString>("custom");
        QTest::addColumn<bool>("labelShown");
        QTest::addColumn<QString>("labelText");
        QTest::newRow("empty list, default text") << true << true << "" << true << "No matches found";
        QTest::newRow("empty list, no text asked") << true << false << "" << false << "";
        QTest::newRow("no match, custom text") << false << false << "Nothing here" << true << "Nothing here";
        QTest::newRow("rows shown, no label") << false << true << "" << false << "";
    }
    void emptyText()
    {
        QFETCH(bool, noItems);
        QFETCH(bool, useDefault);
        QFETCH(QString, custom);
        QFETCH(bool, labelShown);
        QFETCH(QString, labelText);
        SearchableListModal::Options o{.title = QStringLiteral("Pick"), .items = noItems ? Rows{} : parties()};
        // The option has three states: untouched keeps the default text, nullopt asks for no
        // label, and a string replaces the text. An empty custom column stands for nullopt here.
        if (!useDefault)
            o.emptyText = custom.isEmpty() ? std::nullopt : std::optional<QString>(custom);
        SearchableListModal m(o);
        m.resize(450, 600);
        // isVisible is true only when the parents are shown too, so without this the visibility
        // checks below would see false for both widgets.
        m.show();
        // Only the custom text row gets here. Its query matches none of the four parties, so the
        // label is reached by searching instead of by starting with an empty list.
        if (!noItems && !useDefault)
            searchOf(&m)->setText(QStringLiteral("zzz"));
        QCOMPARE(emptyOf(&m)->isVisible(), labelShown);
        // Label and list take each other's place. With no items and no text asked for, the empty
        // list itself stays visible.
        QCOMPARE(listOf(&m)->isVisible(), !labelShown);
        if (labelShown)
            QCOMPARE(emptyOf(&m)->text(), labelText);
    }

    void rowTexts_data()
    {
        QTest::addColumn<Row>("row");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QVariant>("price");
        const QVariant none;
        // Prices read as every other amount, with two decimals.
        QTest::newRow("real price two decimals") << item(1, "Rice", {{"sale_price", 120.0}}) << "Rice" << QVariant("₹120.00");
        QTest::newRow("integer price") << item(2, "Dal", {{"sale_price", qint64(99)}}) << "Dal" << QVariant("₹99.00");
        QTest::newRow("price as text") << item(10, "Ghee", {{"sale_price", "20.5"}}) << "Ghee" << QVariant("₹20.50");
        // Two decimals are a minimum, not a rounding: 99 is padded to 99.00, while 1.505 keeps its
        // third digit.
        QTest::newRow("fractional price unrounded") << item(3, "Oil", {{"sale_price", 1.505}}) << "Oil"
                                                    << QVariant("₹1.505");
        QTest::newRow("zero stored as integer") << item(4, "Salt", {{"sale_price", qint64(0)}}) << "Salt"
                                                << QVariant("₹0.00");
        QTest::newRow("zero stored as real") << item(5, "Sugar", {{"sale_price", 0.0}}) << "Sugar" << QVariant("₹0.00");
        QTest::newRow("text that is no number") << item(11, "Rye", {{"sale_price", "ask"}}) << "Rye" << QVariant("₹ask");
        QTest::newRow("no price value") << item(6, "Tea", {}) << "Tea" << none;
        // A null value counts as no price, just like a missing key, whereas the stored zeros above
        // are prices and are shown.
        QTest::newRow("null price") << item(7, "Jaggery", {{"sale_price", QVariant()}}) << "Jaggery" << none;
        // The invalid name makes item leave the key out, and the title has to come back as empty
        // text.
        QTest::newRow("absent display value") << item(8, QVariant(), {}) << "" << none;
        QTest::newRow("numeric display value") << item(9, qint64(42), {}) << "42" << none;
    }
    void rowTexts()
    {
        QFETCH(Row, row);
        QFETCH(QString, title);
        QFETCH(QVariant, price);
        SearchableListModal m({.title = QStringLiteral("Products"), .items = {row},
                               .priceKey = QStringLiteral("sale_price")});
        const QModelIndex idx = listOf(&m)->model()->index(0, 0);
        QCOMPARE(idx.data(Qt::DisplayRole).toString(), title);
        // Compares whole variants, so a row without a price must answer with an invalid one; an
        // empty string would fail.
        QCOMPARE(idx.data(SearchableListModal::PriceRole), price);
    }

    void noPriceKeyShowsNoPrice()
    {
        // The row does hold a sale_price, but with no priceKey set the modal must not pick it up
        // by itself.
        SearchableListModal m({.title = QStringLiteral("Products"), .items = {item(1, "Rice", {{"sale_price", 5.0}})}});
        QVERIFY(!listOf(&m)->model()->index(0, 0).data(SearchableListModal::PriceRole).isValid());
    }

    void subtitles()
    {
        // "Unit: " only when a unit is present and not empty, as the adjustment form asks.
        auto unitLine = [](const Row& r) -> std::optional<QString> {
            // textOf makes empty text of the third row's absent unit, so the one check below
            // covers it together with the "" stored in the second row.
            const QString unit = SearchableListModal::textOf(r.value(QStringLiteral("unit")));
            if (unit.isEmpty())
                return std::nullopt;
            return QStringLiteral("Unit: ") + unit;
        };
        const Rows rows = {item(1, "Rice", {{"unit", "KG"}}), item(2, "Tea", {{"unit", ""}}), item(3, "Oil", {})};
        SearchableListModal m({.title = QStringLiteral("Products"), .items = rows, .subtitleBuilder = unitLine});
        auto* model = listOf(&m)->model();
        QCOMPARE(model->index(0, 0).data(SearchableListModal::SubtitleRole).toString(), QStringLiteral("Unit: KG"));
        // A nullopt from the builder has to arrive as an invalid variant, not as an empty
        // subtitle.
        QVERIFY(!model->index(1, 0).data(SearchableListModal::SubtitleRole).isValid());
        QVERIFY(!model->index(2, 0).data(SearchableListModal::SubtitleRole).isValid());
        // A row with a second line is drawn taller than one without.
        QStyleOptionViewItem opt;
        opt.rect = QRect(0, 0, 400, 10);
        auto* delegate = listOf(&m)->itemDelegate();
        QVERIFY(delegate->sizeHint(opt, model->index(0, 0)).height() > delegate->sizeHint(opt, model->index(1, 0)).height());
    }

    void denseRowsAreShorter()
    {
        const Rows rows = {item(1, "Rice")};
        // Both modals get the same row and are measured with the same option, so any difference in
        // height comes from denseRows alone.
        SearchableListModal dense({.title = QStringLiteral("P"), .items = rows, .denseRows = true});
        SearchableListModal regular({.title = QStringLiteral("P"), .items = rows, .denseRows = false});
        QStyleOptionViewItem opt;
        opt.rect = QRect(0, 0, 400, 10);
        const int d = listOf(&dense)->itemDelegate()->sizeHint(opt, listOf(&dense)->model()->index(0, 0)).height();
        const int r = listOf(&regular)->itemDelegate()->sizeHint(opt, listOf(&regular)->model()->index(0, 0)).height();
        QVERIFY(d < r);
    }

    void searchFieldOptions()
    {
        SearchableListModal withIcon({.title = QStringLiteral("P"), .items = {}});
        QCOMPARE(searchOf(&withIcon)->placeholderText(), QStringLiteral("Search here..."));
        // The icon is an action of the line edit, so its presence is read from the action count.
        // Any further action on the field would upset both counts in this test.
        QCOMPARE(searchOf(&withIcon)->actions().size(), 1);
        SearchableListModal without({.title = QStringLiteral("P"), .items = {},
                                     .searchHint = QStringLiteral("Search by name or phone..."),
                                     .showSearchIcon = false});
        QCOMPARE(searchOf(&without)->placeholderText(), QStringLiteral("Search by name or phone..."));
        QCOMPARE(searchOf(&without)->actions().size(), 0);
    }

    void form_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("desktop");
        QTest::addColumn<QSize>("panel");
        QTest::newRow("wide window: dialog at its largest") << QSize(1280, 720) << true << QSize(450, 600);
        // Pins the boundary from above; the 799 row pins it from below, where the same list
        // becomes a sheet.
        QTest::newRow("exactly 800 wide is a dialog") << QSize(800, 900) << true << QSize(450, 600);
        // The width stays 450 but the height gives way to the window: 452 is 48 less than 500,
        // while the two rows above have room for the full 600.
        QTest::newRow("low window shortens the dialog") << QSize(1024, 500) << true << QSize(450, 452);
        // In both sheet rows the panel is as wide as the window and three quarters as high: 600
        // gives 450, and 800 gives 600.
        QTest::newRow("799 wide is a sheet") << QSize(799, 600) << false << QSize(799, 450);
        QTest::newRow("700 by 800: sheet 600 high") << QSize(700, 800) << false << QSize(700, 600);
    }
    void form()
    {
        QFETCH(QSize, window);
        QFETCH(bool, desktop);
        QFETCH(QSize, panel);
        QWidget win;
        win.resize(window);
        win.show();
        QVERIFY(QTest::qWaitForWindowExposed(&win));
        QCOMPARE(SearchableListModal::isDesktopFor(&win), desktop);
        // Nothing here deletes the dialog. The QPointer lets the last line confirm that it goes
        // away by itself after reject.
        QPointer<QDialog> dlg = SearchableListModal::show(
            &win, {.title = QStringLiteral("Select"), .items = parties(), .isDesktop = SearchableListModal::isDesktopFor(&win),
                   .onSelected = [](const QVariant&, const QString&, const Row&) {}});
        QVERIFY(dlg);
        QTRY_VERIFY(dlg->isVisible());
        // The modal is a child panel inside the dialog, so its size and position are checked
        // against the dialog's rect, not against the screen.
        auto* m = dlg->findChild<SearchableListModal*>();
        QVERIFY(m);
        QCOMPARE(m->size(), panel);
        // Sheet panels sit on the bottom edge; dialogs are centred.
        if (desktop)
            QCOMPARE(m->geometry().center(), dlg->rect().center());
        else
            QCOMPARE(m->geometry().bottom(), dlg->rect().bottom());
        // The dialog form must have a close button and the sheet must have none.
        QCOMPARE(dlg->findChild<QToolButton*>(QStringLiteral("close")) != nullptr, desktop);
        // Retried because focus can arrive after the dialog turns visible; opening has to leave it
        // in the search field in both forms.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(searchOf(m)));
        dlg->reject();
        QTRY_VERIFY(dlg.isNull());
    }

    void selectionCallsBackBeforeClosing()
    {
        QWidget win;
        win.resize(1280, 720);
        win.show();
        QVERIFY(QTest::qWaitForWindowExposed(&win));
        QVariant gotId;
        QString gotText;
        Row gotRow;
        int calls = 0;
        bool openDuringCallback = false;
        // Declared ahead of show because the callback captures it by reference. It is null while
        // show runs and is assigned by the time a click can call back.
        QPointer<QDialog> dlg;
        dlg = SearchableListModal::show(&win, {.title = QStringLiteral("Select Party"), .items = parties(),
                                               .isDesktop = true,
                                               .onSelected = [&](const QVariant& id, const QString& text, const Row& row) {
                                                   ++calls;
                                                   gotId = id;
                                                   gotText = text;
                                                   gotRow = row;
                                                   // Has to be recorded inside the callback: after the
                                                   // click, the test could no longer tell whether the
                                                   // dialog closed before or after the caller was told.
                                                   openDuringCallback = dlg && dlg->isVisible();
                                               }});
        auto* m = dlg->findChild<SearchableListModal*>();
        QTRY_VERIFY(listOf(m)->isVisible());
        // After a search, the clicked row is the filtered item, not the one at
        // that position in the full list.
        QTest::keyClicks(searchOf(m), QStringLiteral("steel "));
        // The trailing space drops Mild Steel, so Steel Pipe is row 0 of the list while it is
        // index 1 of parties().
        QCOMPARE(m->filteredItems().size(), 1);
        clickRow(listOf(m), 0);
        QCOMPARE(calls, 1);
        QCOMPARE(gotId, QVariant(qint64(2)));
        QCOMPARE(gotText, QStringLiteral("Steel Pipe"));
        QCOMPARE(gotRow, parties().at(1));
        QVERIFY(openDuringCallback);
        QTRY_VERIFY(dlg.isNull());
    }

    void selectionHandsBackMissingValuesAsNone()
    {
        // The row has neither id nor name and can still be chosen. The callback then gets an
        // invalid id and empty text, not substitutes.
        SearchableListModal m({.title = QStringLiteral("P"), .items = {Row{{"code", "X"}}},
                               .onSelected = [](const QVariant& id, const QString& text, const Row&) {
                                   QVERIFY(!id.isValid());
                                   QCOMPARE(text, QString());
                               }});
        // No dialog surrounds the modal here, so this signal is what shows that a selection went
        // through.
        QSignalSpy finished(&m, &SearchableListModal::selectionFinished);
        m.selectRow(0);
        QCOMPARE(finished.size(), 1);
        m.selectRow(5); // out of range: nothing happens
        QCOMPARE(finished.size(), 1);
    }

    void closingWithoutSelection_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QSize>("window");
        QTest::newRow("close button") << "close" << QSize(1280, 720);
        QTest::newRow("click outside the dialog") << "outside" << QSize(1280, 720);
        // The sheet is 600 high at the bottom of an 800 high window, which leaves a strip above it
        // to click on.
        QTest::newRow("click above the sheet") << "outside" << QSize(700, 800);
        QTest::newRow("escape") << "escape" << QSize(1280, 720);
        QTest::newRow("drag the sheet down") << "drag" << QSize(700, 800);
    }
    void closingWithoutSelection()
    {
        QFETCH(QString, how);
        QFETCH(QSize, window);
        QWidget win;
        win.resize(window);
        win.show();
        QVERIFY(QTest::qWaitForWindowExposed(&win));
        int calls = 0;
        // The form is chosen from the window's width as a caller would do it, so 1280 gives a
        // dialog and 700 a sheet.
        QPointer<QDialog> dlg = SearchableListModal::show(
            &win, {.title = QStringLiteral("Select"), .items = parties(), .isDesktop = SearchableListModal::isDesktopFor(&win),
                   .onSelected = [&](const QVariant&, const QString&, const Row&) { ++calls; }});
        QTRY_VERIFY(dlg->isVisible());
        auto* m = dlg->findChild<SearchableListModal*>();
        if (how == QLatin1String("close")) {
            QTest::mouseClick(dlg->findChild<QToolButton*>(QStringLiteral("close")), Qt::LeftButton);
        } else if (how == QLatin1String("outside")) {
            // The corner point misses the panel in both forms: the dialog's panel is centred with
            // a margin around it, and the sheet begins well below y = 5.
            QTest::mouseClick(dlg, Qt::LeftButton, {}, QPoint(5, 5));
        } else if (how == QLatin1String("escape")) {
            // Sent to the search field, which has the focus after opening, so the key must get
            // past the line edit to close the dialog.
            QTest::keyClick(searchOf(m), Qt::Key_Escape);
        } else {
            // The press lands near the panel's top edge, at y = 14, and the move goes to y = 140,
            // which makes a pull of 126 pixels.
            QTest::mousePress(m, Qt::LeftButton, {}, QPoint(m->width() / 2, 14));
            // Built by hand because the event must report the left button as held, and
            // QTest::mouseMove has no parameter for that. No release follows, so the move alone
            // has to close the sheet.
            QMouseEvent move(QEvent::MouseMove, QPointF(m->width() / 2, 140), m->mapToGlobal(QPointF(m->width() / 2, 140)),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(m, &move);
        }
        QTRY_VERIFY(dlg.isNull());
        // Whichever way it was closed, the caller must not be told of a selection.
        QCOMPARE(calls, 0);
    }

    void clickInsideThePanelKeepsItOpen()
    {
        QWidget win;
        win.resize(700, 800);
        win.show();
        QVERIFY(QTest::qWaitForWindowExposed(&win));
        QPointer<QDialog> dlg = SearchableListModal::show(&win, {.title = QStringLiteral("Select"), .items = parties(),
                                                                 .isDesktop = false});
        QTRY_VERIFY(dlg->isVisible());
        auto* m = dlg->findChild<SearchableListModal*>();
        // A short drag on the handle is no dismissal.
        QTest::mousePress(m, Qt::LeftButton, {}, QPoint(m->width() / 2, 14));
        // The release is 16 pixels below the press, from 14 to 30, against the 126 that close the
        // sheet in the test above.
        QTest::mouseRelease(m, Qt::LeftButton, {}, QPoint(m->width() / 2, 30));
        settle();
        // Both checks matter: a dialog that was closed but not yet deleted would pass the first
        // and fail the second.
        QVERIFY(!dlg.isNull());
        QVERIFY(dlg->isVisible());
        dlg->reject();
    }
};

QTEST_MAIN(TestSearchableListModal)
#include "tst_searchable_list_modal.moc"
