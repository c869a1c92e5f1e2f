/*
 * Checks the widgets a billing document is made of, without a stage or a database: the totals
 * footer, the date text, the payment block, and the editors for item and charge rows. Each test
 * hands a widget its state through a setter such as setTotals, setState or setRows, then reads
 * back the texts and visibility. Signal spies cover the other direction, so that typing or
 * clicking reports a change while filling a widget from code stays silent.
 */
#include "widgets/document_rows.h"
#include "widgets/document_widgets.h"
#include "widgets/form_frame.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

class TestDocumentWidgets : public QObject {
    Q_OBJECT
private slots:
    void chargesLine_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QColor>("color");
        QTest::newRow("positive") << 50.0 << "+ ₹50.00" << true << QColor(0xF9, 0x73, 0x16);
        QTest::newRow("negative") << -250.0 << "- ₹250.00" << true << QColor(0xEF, 0x44, 0x44);
        // With a zero total only the hidden label is checked; the text and colour columns are
        // placeholders that the test never compares.
        QTest::newRow("zero hides the line") << 0.0 << "" << false << QColor();
        // 0.125 has an exact binary form, so this is a true half paisa: 12.5 paise must come out
        // as 13, not 12.
        QTest::newRow("fraction") << 0.125 << "+ ₹0.13" << true << QColor(0xF9, 0x73, 0x16);
    }
    void chargesLine()
    {
        QFETCH(double, total);
        QFETCH(QString, text);
        QFETCH(bool, shown);
        QFETCH(QColor, color);
        TotalsFooter footer(QStringLiteral("SAVE INVOICE"));
        const auto rupees = [](double r) { return Money::fromRupees(r); };
        // The grand total is worked out here, not by the footer: with charges of 50 it is 118 + 50
        // = 168. The last argument turns the tax line on.
        footer.setTotals({rupees(100.0), rupees(18.0), rupees(total), rupees(118.0 + total)}, true);
        // The footer is never shown, so isVisible() would be false for every child; isVisibleTo()
        // asks whether the label would appear once the footer does.
        QCOMPARE(footer.chargesLabel()->isVisibleTo(&footer), shown);
        if (shown) {
            QCOMPARE(footer.chargesLabel()->text(), text);
            QVERIFY(footer.chargesLabel()->styleSheet().contains(QStringLiteral("rgba(%1, %2, %3")
                                                                      .arg(color.red())
                                                                      .arg(color.green())
                                                                      .arg(color.blue())));
        }
        QCOMPARE(footer.taxLabel()->text(), QStringLiteral("+ ₹18.00"));
        QCOMPARE(footer.saveButton()->objectName(), QStringLiteral("saveInvoice"));
    }

    void footerHidesTaxWithoutGstAndShowsSaving()
    {
        TotalsFooter footer(QStringLiteral("SAVE INVOICE"));
        // A tax of 3600 paise is passed on purpose along with false: the flag alone must hide the
        // line, even when the amount is not zero.
        footer.setTotals({Money::fromPaise(20000), Money::fromPaise(3600), Money(), Money::fromPaise(20000)}, false);
        QVERIFY(!footer.taxLabel()->isVisibleTo(&footer));
        QCOMPARE(footer.subtotalLabel()->text(), QStringLiteral("₹200.00"));
        QCOMPARE(footer.grandTotalLabel()->text(), QStringLiteral("₹200.00"));
        QSignalSpy saves(&footer, &TotalsFooter::saveClicked);
        footer.setSaving(true);
        QVERIFY(!footer.saveButton()->isEnabled());
        QCOMPARE(footer.saveButton()->text(), QString());
        // click() on a disabled button does nothing, so a second press during a save cannot emit
        // saveClicked again.
        footer.saveButton()->click();
        QCOMPARE(saves.count(), 0);
        footer.setSaving(false);
        QCOMPARE(footer.saveButton()->text(), QStringLiteral("SAVE INVOICE"));
        footer.saveButton()->click();
        QCOMPARE(saves.count(), 1);
    }

    void dateText_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("text");
        QTest::newRow("no leading zeros") << QDate(2025, 3, 5) << "5/3/2025";
        QTest::newRow("two digits") << QDate(2026, 12, 31) << "31/12/2026";
        QTest::newRow("invalid") << QDate() << "";
    }
    void dateText()
    {
        QFETCH(QDate, date);
        QTEST(DateField::shownText(date), "text");
    }

    void paymentBlockReportsOnlyTyping()
    {
        PaymentBlock block({{"Cash", "Cash"}, {"Credit", "Credit (Udhar)"}}, QStringLiteral("Amount Received Right Now"));
        QSignalSpy typed(&block, &PaymentBlock::amountEdited);
        QSignalSpy chosen(&block, &PaymentBlock::methodChosen);
        PaymentFollower p;
        // A fresh follower stands on Credit, where nothing is received now, so the amount field
        // stays hidden until Cash is chosen.
        block.setState(p);
        QVERIFY(!block.amountShown());
        QCOMPARE(block.methodBox()->currentText(), QStringLiteral("Credit (Udhar)"));
        p.chooseMethod("Cash", Money::fromPaise(87550));
        block.setState(p);
        QVERIFY(block.amountShown());
        QCOMPARE(block.amountEdit()->text(), QStringLiteral("875.50"));
        // Both setState calls changed the box and the amount, yet neither spy fired. If they did,
        // a form that answers these signals by setting the state would react to its own update.
        QCOMPARE(typed.count(), 0);
        QCOMPARE(chosen.count(), 0);
        block.amountEdit()->selectAll();
        QTest::keyClicks(block.amountEdit(), "12");
        QCOMPARE(typed.last().first().toString(), QStringLiteral("12"));
        block.methodBox()->setCurrentIndex(1);
        // setCurrentIndex() does not emit activated, which Qt keeps for a choice made by the user,
        // so the test emits it by hand. The signal then carries the key "Credit", not the label
        // "Credit (Udhar)".
        emit block.methodBox()->activated(1);
        QCOMPARE(chosen.last().first().toString(), QStringLiteral("Credit"));
    }

    void itemRowsShowTheirProduct()
    {
        ItemRowsEditor editor;
        QSignalSpy qty(&editor, &ItemRowsEditor::qtyEdited);
        DocumentItemRow empty;
        DocumentItemRow chosen;
        chosen.choose(5, "Basmati", Row{{"brand_name", ""}, {"unit", "Kg"}, {"sale_price", 12.5}}, "sale_price");
        editor.setRows({empty, chosen});
        QCOMPARE(editor.rowCount(), 2);
        QCOMPARE(editor.productTile(0)->shownText(), QStringLiteral("Tap to Select Product *"));
        QCOMPARE(editor.productTile(1)->shownText(), QStringLiteral("Basmati (Kg)"));
        QCOMPARE(editor.rateEdit(1)->text(), QStringLiteral("12.50"));
        QCOMPARE(editor.rateEdit(1)->placeholderText(), QStringLiteral("Rate / Kg (₹)"));
        QCOMPARE(editor.rateEdit(0)->placeholderText(), QStringLiteral("Rate (₹)"));
        // Selecting everything first lets one key replace the whole entry, which is why exactly
        // one qtyEdited is expected.
        editor.qtyEdit(1)->selectAll();
        QTest::keyClicks(editor.qtyEdit(1), "4");
        QCOMPARE(qty.count(), 1);
        QCOMPARE(qty.last().at(0).toInt(), 1);
        chosen.rate = "99.00";
        // Refreshing with the same two rows must rewrite the rate in place, from 12.50 to 99.00,
        // without the quantity counting as edited again.
        editor.refresh({empty, chosen});
        QCOMPARE(editor.rateEdit(1)->text(), QStringLiteral("99.00"));
        QCOMPARE(qty.count(), 1);
    }

    void chargesEditorShowsNamesAndAmounts()
    {
        ChargesEditor editor;
        DocumentChargeRow none;
        DocumentChargeRow hamali;
        hamali.choose(Row{{"name", "Hamali"}, {"type", "Addition"}, {"default_value", 20.0}}, Money());
        editor.setRows({none, hamali});
        QCOMPARE(editor.chargeTile(0)->shownText(), QStringLiteral("Select Charge"));
        QCOMPARE(editor.chargeTile(1)->shownText(), QStringLiteral("Hamali"));
        QCOMPARE(editor.amountEdit(1)->text(), QStringLiteral("20.0"));
        QSignalSpy removed(&editor, &ChargesEditor::removeClicked);
        // Buttons are found by their shared object name, so index 1 is the second row's; the
        // signal must carry that same row index.
        editor.findChildren<QToolButton*>("removeCharge").at(1)->click();
        QCOMPARE(removed.last().first().toInt(), 1);
    }
};

QTEST_MAIN(TestDocumentWidgets)
#include "tst_document_widgets.moc"
