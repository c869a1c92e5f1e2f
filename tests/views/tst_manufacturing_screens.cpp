/*
 * Checks the manufacturing screens: recipes, work orders, processing batches, job work and the
 * yield report. Many tests use a screen's state object alone: a Row goes in through an initialize
 * call, the shown texts are compared, and entry() gives back what would be saved. The others build
 * the real widgets and find their parts by object name, so renaming a part breaks its test even
 * when the screen looks the same. Where widgets appear or change after a delay, the tests poll for
 * them. The tests share no data, as each one makes its own rows and windows.
 */
#include "views/inventory/bom_form_screen.h"
#include "views/inventory/bom_list_screen.h"
#include "views/inventory/job_works_screen.h"
#include "views/inventory/manufacturing_processing_form_screen.h"
#include "views/inventory/work_order_form_screen.h"
#include "views/inventory/work_orders_screen.h"
#include "views/inventory/yield_report_screen.h"

#include "services/clock.h"
#include "support/narrow_fit.h"
#include "support/screen_stage.h"
#include "support/test_env.h"
#include "widgets/document_widgets.h"
#include "widgets/form_frame.h"
#include "widgets/register_frame.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

// Qt Test runs the private slots as tests, and a slot whose name ends in _data supplies the rows
// for the slot it is named after.
class TestManufacturingScreens : public QObject {
    Q_OBJECT

private slots:
    void processingFormFigures()
    {
        ManufacturingProcessingFormScreenState s;
        // Without a row the form starts as a new draft, holding one blank line on the input side
        // and a placeholder on the output side.
        s.initializeForm(std::nullopt);
        QCOMPARE(s.inputItems.size(), 1);
        QCOMPARE(s.outputItems.first().productName, QString("Select Finished Good"));
        QCOMPARE(s.statusNote(), QString("Draft will not affect stock."));
        // Quantities and costs are kept as the text typed in the fields, so every figure below
        // also tests how that text is read as a number.
        s.inputItems = {{1, "A", "10", "25"}, {2, "B", "5", "40"}};
        s.labourCost = "100";
        s.otherCost = "50";
        s.outputItems = {{3, "C", "4", ""}, {4, "D", "", ""}, {5, "E", "abc", ""}};
        // Inputs come to 10 x 25 + 5 x 40 = 450, and labour of 100 with other costs of 50 brings
        // the total to 600.
        QCOMPARE(s.calculateTotalCost(), 600.0);
        // The whole cost is spread over this line's own quantity: 600 / 4 = 150.
        QCOMPARE(s.averageText(0), QString("Avg: ₹ 150.00"));
        // With no quantity typed there is nothing to divide by, so the full 600 is shown, and the
        // same goes for the unreadable "abc" on the next line.
        QCOMPARE(s.averageText(1), QString("Avg: ₹ 600.00"));
        QCOMPARE(s.averageText(2), QString("Avg: ₹ 600.00"));
        // A cost that is not a number counts as zero rather than spoiling the sum: 0 + 5 x 40 +
        // 150 = 350.
        s.inputItems[0].cost = "letters";
        QCOMPARE(s.calculateTotalCost(), 350.0);
        s.status = "Completed";
        QCOMPARE(s.statusNote(), QString("Completing will deduct Inputs and add Outputs to Inventory."));
    }

    void processingFormFromRegisterRow()
    {
        // The row leaves out the other cost and the input's product name on purpose, to show what
        // the form puts in their place.
        const Row batch{{"id", 7},
                        {"batch_no", "B-7"},
                        {"labour_cost", 150.0},
                        {"status", "Completed"},
                        {"date", "2026-03-05"},
                        {"inputs", QVariantList{Row{{"product_id", 3}, {"quantity", 10.0}, {"cost_rate", 2.5}}}},
                        {"outputs", QVariantList{Row{{"product_id", 4}, {"product_name", "Atta"}, {"quantity", 8.0},
                                                     {"assigned_cost_rate", 12.5}}}}};
        ManufacturingProcessingFormScreenState s;
        s.initializeForm(batch);
        // The stored number turns into text with its decimal, "150.0", while the missing other
        // cost below becomes a plain "0".
        QCOMPARE(s.labourCost, QString("150.0"));
        QCOMPARE(s.otherCost, QString("0"));
        QCOMPARE(s.selectedDate, QDate(2026, 3, 5));
        // Only the name falls back. The product id is kept, so saving the batch still points at
        // the right material.
        QCOMPARE(s.inputItems.first().productName, QString("Unknown Material"));
        QCOMPARE(s.inputItems.first().productId, std::optional<qint64>(3));
        QCOMPARE(s.outputItems.first().cost, QString("12.5"));
        // The original row is passed in again because it supplies the id: 7 here marks the entry
        // as an existing batch and not a new one.
        const Manufacturing::ProcessingEntry e = s.entry(batch);
        QCOMPARE(e.id, std::optional<qint64>(7));
        // The rate has gone from number to text and back, and must come out unchanged.
        QCOMPARE(e.outputs.first().rate, 12.5);
    }

    void workOrderDates()
    {
        WorkOrderFormScreenState s;
        s.startDate = QDate(2026, 3, 1);
        s.expectedEndDate = QDate(2026, 3, 10);
        // Moving the start past the end takes the end along: the 10th would fall before the new
        // start on the 15th, so it becomes the 15th as well.
        s.setStartDate(QDate(2026, 3, 15));
        QCOMPARE(s.expectedEndDate, std::optional(QDate(2026, 3, 15)));
        s.expectedEndDate = QDate(2026, 3, 1); // an end before the start is accepted as picked
        // entry() passes the end date on as it stands; the adjustment belongs to setStartDate()
        // alone.
        QCOMPARE(s.entry(std::nullopt).expectedEndDate, std::optional(QDate(2026, 3, 1)));

        WorkOrderFormScreenState edit;
        // The end date is present but null, and the recipe's name and the status are missing. The
        // checks below expect no end date, no name and the status "Draft".
        edit.initializeFrom(Row{{"id", 4}, {"target_quantity", 10.0}, {"bom_id", 9}, {"expected_end_date", QVariant()}});
        QCOMPARE(edit.target, QString("10.0"));
        QCOMPARE(edit.bomId, std::optional<qint64>(9));
        QVERIFY(!edit.bomName);
        QCOMPARE(edit.status, QString("Draft"));
        QVERIFY(!edit.expectedEndDate);
    }

    void workOrderRegisterTexts_data()
    {
        // The column is a QVariant and not a string so that a row can have no status at all, which
        // differs from an empty one.
        QTest::addColumn<QVariant>("status");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("offersCompletion");
        QTest::newRow("absent") << QVariant() << "Pending" << true;
        QTest::newRow("cancelled") << QVariant("Cancelled") << "Cancelled" << true;
        // The test for completion ignores case, so "completed" is not offered again, yet the text
        // is shown just as it was stored.
        QTest::newRow("lower-case completed") << QVariant("completed") << "completed" << false;
    }
    void workOrderRegisterTexts()
    {
        QFETCH(QVariant, status);
        QFETCH(QString, shown);
        QFETCH(bool, offersCompletion);
        // There is no target_quantity and no product name, so the last check sees the planned
        // quantity and the word "Item" used instead.
        Row row{{"planned_quantity", 10.0}};
        // An invalid status is left out of the row altogether, so the "absent" case really has no
        // such key.
        if (status.isValid())
            row.insert("status", status);
        QCOMPARE(WorkOrdersScreenState::statusText(row), shown);
        QCOMPARE(WorkOrdersScreenState::offersCompletion(row), offersCompletion);
        QCOMPARE(WorkOrdersScreenState::targetText(row), QString("10.0 x Item"));
    }

    void bomFormLines()
    {
        // The second line has no quantity, and the recipe has neither a labour cost nor an
        // is_active value, so the defaults can be seen.
        const Row bom{{"id", 3},
                      {"name", "Atta"},
                      {"product_id", 5},
                      {"finished_good_name", "Atta 5kg"},
                      {"items", QVariantList{Row{{"id", 11}, {"raw_material_product_id", 1}, {"quantity_required", 2.0}},
                                             Row{{"id", 12}, {"raw_material_product_id", 2}}}}};
        BomFormScreenState s;
        s.initializeForm(bom);
        QVERIFY(!s.active); // absent is_active opens switched off
        QCOMPARE(s.labourCost, QString("0.00"));
        QCOMPARE(s.lines.size(), 2);
        QCOMPARE(s.lines[0].productName, QString("Unknown Material"));
        // A missing quantity opens as an empty field and not as "0", which is why the check on
        // saving can still catch it.
        QCOMPARE(s.lines[1].quantity, QString());
        // Removes the line stored under id 11. The state has to remember that id, since the line
        // itself is gone by the time entry() is called.
        s.removeItemRow(0);
        s.addItemRow();
        const Manufacturing::BomEntry e = s.entry(bom);
        QCOMPARE(e.removedLineIds, QList<qint64>{11});
        QCOMPARE(e.lines.size(), 2);
        QVERIFY(!e.lines[1].id);
        // Items are numbered from one by their present position, so #1 is the former second line,
        // the one without a quantity.
        QCOMPARE(Manufacturing::checkBom(e), QString("Please enter a valid quantity for item #1"));

        // Text that is not a number is shown as zero in the list instead of being passed through.
        QCOMPARE(BomListScreenState::labourText(Row{{"estimated_labour_cost", "abc"}}), QString("₹ 0.00"));
        // The list treats a recipe without is_active as active, unlike the form above, which opens
        // the same kind of row switched off.
        QVERIFY(BomListScreenState::isActive(Row{}));
        QVERIFY(!BomListScreenState::isActive(Row{{"is_active", 0}}));
    }

    // "Delete BOM?" answers with a grey Cancel and a red Delete.
    void deleteBomAsks()
    {
        TestEnv env;
        QWidget window;
        window.resize(1000, 700);
        auto* screen = new BomListScreen(&window);
        screen->resize(window.size());
        window.show();
        screen->deleteBom(7);
        QDialog* dialog = nullptr;
        // Polled because the dialog need not exist yet when deleteBom() returns. It is looked for
        // under the window, not under the screen.
        QTRY_VERIFY((dialog = window.findChild<QDialog*>()));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(), QStringLiteral("Delete BOM?"));
        QCOMPARE(dialog->findChild<QPushButton*>(QStringLiteral("cancel"))->property("variant").toString(),
                 QStringLiteral("muted"));
        QCOMPARE(dialog->findChild<QPushButton*>(QStringLiteral("delete"))->property("variant").toString(),
                 QStringLiteral("danger"));
        // Turns the question down, so the test ends without deleting anything; settle() then lets
        // the closing finish while the window still exists.
        dialog->reject();
        settle();
    }

    // Product choices on the BOM and processing rows are pick boxes: the
    // placeholder until a product is chosen, then its name.
    void productChoicesArePickBoxes()
    {
        TestEnv env;
        const Row bom{{"id", 3},
                      {"name", "Atta"},
                      {"product_id", 5},
                      {"items", QVariantList{Row{{"id", 11}, {"raw_material_product_id", 1}, {"product_name", "Wheat"},
                                                 {"quantity_required", 2.0}}}}};
        BomFormScreen bomForm(bom);
        // The number at the end of the name is the line's position counted from zero, so the
        // recipe's single line is rawMaterial0 and an added one is rawMaterial1.
        auto* chosen = bomForm.findChild<PickBox*>(QStringLiteral("rawMaterial0"));
        QVERIFY(chosen);
        QCOMPARE(chosen->value(), std::optional<QString>(QStringLiteral("Wheat")));
        bomForm.findChild<QPushButton*>(QStringLiteral("addItem"))->click();
        PickBox* fresh = nullptr;
        // The new row's widgets may be built after the click has returned, so the box is waited
        // for.
        QTRY_VERIFY((fresh = bomForm.findChild<PickBox*>(QStringLiteral("rawMaterial1"))));
        // An untouched box has no value even though it shows a text: the placeholder must not be
        // taken for a chosen product.
        QVERIFY(!fresh->value());
        QCOMPARE(fresh->shownText(), QStringLiteral("Select Raw Material"));

        // Opened without a batch, the form still has one blank line on each side, and these are
        // the widgets numbered 0 below.
        ManufacturingProcessingFormScreen processing;
        auto* input = processing.findChild<PickBox*>(QStringLiteral("inputProduct0"));
        auto* output = processing.findChild<PickBox*>(QStringLiteral("outputProduct0"));
        QVERIFY(input && output);
        QCOMPARE(input->shownText(), QStringLiteral("Select Raw Material"));
        QCOMPARE(output->shownText(), QStringLiteral("Select Finished Good"));
        // Each entry keeps its name above it once a figure is typed in.
        const QList<std::pair<QString, QString>> labelled = {{"inputQty0", "Qty"},
                                                             {"inputCost0", "Cost/Unit (₹)"},
                                                             {"outputQty0", "Qty Built"},
                                                             {"outputCost0", "Assigned Cost/Unit"}};
        for (const auto& [entry, label] : labelled) {
            // The entry's direct parent must be the FormField that carries the label. If another
            // widget came between them, the cast would give null and the next check would report
            // the entry's name.
            auto* field = qobject_cast<FormField*>(processing.findChild<QLineEdit*>(entry)->parentWidget());
            QVERIFY2(field, qPrintable(entry));
            QCOMPARE(field->findChild<QLabel*>(QStringLiteral("fieldLabel"))->text(), label);
        }
        // The status note: muted for a draft (amber once completing).
        QCOMPARE(processing.findChild<QLabel*>(QStringLiteral("statusNote"))->property("tone").toString(),
                 QStringLiteral("muted"));
        settle();
    }

    void receiveLinesAndSubtitles()
    {
        // The first line has goods still out, while the second has nothing sent and nothing
        // received.
        const Row order{{"id", 1},
                        {"items", QVariantList{Row{{"id", 5}, {"product_id", 2}, {"product_name", "Wheat"}, {"qty_sent", 10.0},
                                                   {"qty_received", 4.0}, {"job_rate", 2.5}},
                                               Row{{"id", 6}, {"qty_sent", 0.0}, {"qty_received", 0.0}}}}};
        const auto lines = ReceiveGoodsSheet::initItems(order);
        // Only lines with something left to receive are listed, so the second one, with 0 - 0 = 0
        // pending, is dropped.
        QCOMPARE(lines.size(), 1);
        // Pending is what was sent less what has come back: 10 - 4 = 6.
        QCOMPARE(lines[0].pending, 6.0);
        // The product coming back starts out as the one that was sent, here 2, since the line
        // names no other.
        QCOMPARE(lines[0].returnProductId, std::optional<qint64>(2));
        // Brand and unit are joined in that order whatever their order in the row, and the empty
        // category leaves no stray dot between them.
        QCOMPARE(jobWorkSubtitle(Row{{"unit", "kg"}, {"brand_name", "Aashirvaad"}, {"category_name", ""}}),
                 std::optional<QString>("Aashirvaad • kg"));
        QCOMPARE(jobWorkSubtitle(Row{{"phone", "98765"}}), std::optional<QString>("98765"));
        // With none of the known details present the result is no subtitle at all, not an empty
        // one.
        QVERIFY(!jobWorkSubtitle(Row{{"name", "x"}}));

        // The button shows its ampersand: a lone "&" is a shortcut marker and vanishes.
        QWidget anchor;
        auto* sheet = new ReceiveGoodsSheet(&anchor, true, order, {}, [](const Manufacturing::ReceiveEntry&) {});
        auto* receive = sheet->findChild<QPushButton*>(QStringLiteral("receiveUpdateAccounts"));
        QVERIFY(receive);
        // Qt draws "&&" as a single ampersand, so the pair is folded back before comparing with
        // what the user reads.
        QCOMPARE(QString(receive->text()).replace(QStringLiteral("&&"), QStringLiteral("&")),
                 QStringLiteral("RECEIVE & UPDATE ACCOUNTS"));
        // The comparison above would also accept a lone "&". Taking out the pairs first and then
        // finding no ampersand proves that none is left to act as a shortcut marker.
        QVERIFY(!QString(receive->text()).remove(QStringLiteral("&&")).contains(QLatin1Char('&')));
    }

    // The expected end date reads "Not Set" until one is set; both dates show yyyy-MM-dd.
    void workOrderFormDates_data()
    {
        // A QVariant column lets the first row pass an invalid value, which goes into the order as
        // an end date that is not set.
        QTest::addColumn<QVariant>("end");
        QTest::addColumn<QString>("shown");
        QTest::newRow("not set") << QVariant() << "Not Set";
        QTest::newRow("set") << QVariant("2026-03-09") << "2026-03-09";
    }
    void workOrderFormDates()
    {
        QFETCH(QVariant, end);
        QFETCH(QString, shown);
        TestEnv env;
        // The form is given a complete order, so the dates shown come from the row and not from
        // the defaults of a new one.
        WorkOrderFormScreen form(Row{{"id", 4}, {"work_order_no", "WO-4"}, {"target_quantity", 10.0}, {"bom_id", 9},
                                     {"status", "Draft"}, {"start_date", "2026-03-02"}, {"expected_end_date", end}});
        QCOMPARE(form.findChild<DateField*>("startDate")->shownValue(), QStringLiteral("2026-03-02"));
        QCOMPARE(form.findChild<DateField*>("expectedEndDate")->shownValue(), shown);
        settle();
    }

    // The receive sheet as drawn: an emerald footer, the date with its
    // calendar icon, a divider on each line's card, and a drag handle only on
    // the bottom sheet of a narrow window.
    void receiveSheetLook_data()
    {
        QTest::addColumn<bool>("isDesktop");
        QTest::newRow("dialog") << true;
        QTest::newRow("bottom sheet") << false;
    }
    void receiveSheetLook()
    {
        QFETCH(bool, isDesktop);
        const Row order{{"id", 1},
                        {"items", QVariantList{Row{{"id", 5}, {"product_id", 2}, {"product_name", "Wheat"},
                                                   {"qty_sent", 10.0}, {"qty_received", 4.0}, {"job_rate", 2.5}}}}};
        QWidget window;
        // The width goes with the flag given to the sheet, so each look is drawn in a window of
        // the size it is meant for.
        window.resize(isDesktop ? 1280 : 480, 800);
        window.show();
        auto* sheet = new ReceiveGoodsSheet(&window, isDesktop, order, {}, [](const Manufacturing::ReceiveEntry&) {});
        sheet->open();
        QCOMPARE(sheet->findChild<QPushButton*>("receiveUpdateAccounts")->property("variant").toString(),
                 QStringLiteral("emerald"));
        auto* date = sheet->findChild<DateField*>("dateReceived");
        QVERIFY(date);
        // The sheet starts on today's date. The test asks the same Clock for it, and the format
        // here is dd/MM/yyyy, unlike the work order form's yyyy-MM-dd.
        QCOMPARE(date->shownValue(), Clock::now().date().toString("dd/MM/yyyy"));
        QVERIFY(sheet->findChild<QFrame*>("divider"));
        // The handle must exist exactly when the sheet is not the desktop one, so a single
        // comparison covers both rows.
        QCOMPARE(sheet->findChild<QFrame*>("dragHandle") != nullptr, !isDesktop);
        sheet->reject();
    }

    // On a wide window the receive sheet is as wide as the send sheet, 600,
    // and its lines never scroll sideways.
    void jobWorkSheetsShareTheirWidth()
    {
        const Row order{{"id", 1},
                        {"items", QVariantList{Row{{"id", 5}, {"product_id", 2}, {"product_name", "Wheat"},
                                                   {"qty_sent", 10.0}, {"qty_received", 4.0}, {"job_rate", 2.5}}}}};
        QWidget window;
        window.resize(1280, 800);
        window.show();
        // The window has to be on screen before the sheets open, because the widths measured below
        // depend on a real layout.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* send = new SendGoodsSheet(&window, true, {}, {}, [](const Manufacturing::SendEntry&) {});
        send->open();
        auto* receive = new ReceiveGoodsSheet(&window, true, order, {}, [](const Manufacturing::ReceiveEntry&) {});
        receive->open();
        QCOMPARE(send->panelGeometry().width(), 600);
        QCOMPARE(receive->panelGeometry().width(), 600);
        auto* scroll = receive->panel()->findChild<QScrollArea*>();
        QVERIFY(scroll);
        // The layout may need a few passes before the bar's state is final, so this is polled and
        // not read once.
        QTRY_VERIFY(!scroll->horizontalScrollBar()->isVisible());
        receive->reject();
        send->reject();
    }

    void yieldReportFitsAPhone()
    {
        TestEnv env;
        // Declared before the stage, so the theme is still in force when the stage and its screen
        // are destroyed.
        const NarrowFit::Themed themed;
        ScreenStage stage(ScreenStage::BlankBase, QSize(480, 800));
        auto* screen = stage.push<YieldReportScreen>();
        // Loading must be over before the figures are replaced, or its result could arrive later
        // and overwrite the long texts set below.
        QTRY_VERIFY(!screen->frame()->isLoading());
        // Long figures, as a mill's year of batches gives.
        const QStringList figures{"1234567.5", "1180000.0", "95.6%", "₹12345.67"};
        // In the same order as the texts above, because the loop pairs the two lists by index.
        const QList<YieldFigure*> shown{screen->findChild<YieldFigure*>("totalInput"),
                                        screen->findChild<YieldFigure*>("totalOutput"),
                                        screen->findChild<YieldFigure*>("avgYield"),
                                        screen->findChild<YieldFigure*>("avgCost")};
        for (int i = 0; i < shown.size(); ++i) {
            QVERIFY(shown[i]);
            shown[i]->setText(figures[i]);
        }
        // A layout that asked for more than 480 would push the window wider, and the checks after
        // this would then pass at the wrong size.
        QVERIFY(stage.window.minimumSizeHint().width() <= 480);
        QTRY_COMPARE(stage.window.width(), 480);
        QTRY_VERIFY2(NarrowFit::cutTexts(screen).isEmpty(), qPrintable(NarrowFit::cutTexts(screen).join(" | ")));
        // The four boxes still stand side by side, and every digit is drawn.
        for (YieldFigure* f : shown) {
            // Equal heights within the screen mean that the boxes still share one row and have not
            // wrapped.
            QCOMPARE(f->parentWidget()->mapTo(screen, QPoint()).y(), shown.first()->parentWidget()->mapTo(screen, QPoint()).y());
            // The figure's own font keeps its full size even when the text is drawn smaller, so
            // the width is measured with the pixel size really used.
            QFont font = f->font();
            font.setPixelSize(f->shownPixelSize());
            QVERIFY2(QFontMetrics(font).horizontalAdvance(f->text()) <= f->contentsRect().width(), qPrintable(f->text()));
        }
        // Makes sure that the text was in fact shrunk; otherwise the fit above would say nothing
        // about long figures.
        QVERIFY(shown.last()->shownPixelSize() < shown.last()->font().pixelSize());
        // Wide, the figures keep their full size.
        stage.window.resize(1280, 800);
        // Shrinking is not permanent: with more room the drawn size returns to the font's own,
        // once the new layout has been done.
        QTRY_COMPARE(shown.last()->shownPixelSize(), shown.last()->font().pixelSize());
    }

    void yieldHeadlines()
    {
        // No report at all gives bare zeros, while a report without rows, checked next, gives
        // zeros written with decimals.
        QCOMPARE(YieldReportScreenState::headlines(std::nullopt), (QStringList{"0", "0", "0%", "₹0"}));
        QCOMPARE(YieldReportScreenState::headlines(Manufacturing::YieldReport{}),
                 (QStringList{"0.0", "0.0", "0.0%", "₹0.00"}));
        Manufacturing::YieldReport r;
        // Each row gives the name, an empty text, then input, output, yield percent and cost per
        // unit; the second turns 1000 into 500, a yield of 50.
        r.rows = {{"A", "", 10, 10, 100, 1}, {"B", "", 1000, 500, 50, 2}};
        const Rows rows = YieldReportScreenState::rowsOf(r);
        QCOMPARE(rows[0].value("input_display").toString(), QString("10.0"));
        QCOMPARE(rows[1].value("cost_per_unit").toString(), QString("2.00"));
        // The summary is worked out from the display rows and not from the report, so those rows
        // must still carry usable numbers beside their formatted texts.
        const Manufacturing::YieldReport s = YieldReportScreenState::summaryOf(rows);
        // Quantities are added up, but yield and cost are plain averages over the rows: (100 + 50)
        // / 2 = 75.0 and (1 + 2) / 2 = 1.50. Weighting by quantity would give 510 / 1010, about
        // 50.5%, instead.
        QCOMPARE(YieldReportScreenState::headlines(s), (QStringList{"1010.0", "510.0", "75.0%", "₹1.50"}));
    }
};

QTEST_MAIN(TestManufacturingScreens)
#include "tst_manufacturing_screens.moc"
