/*
 * Registers the manufacturing screens with the gallery: BOMs, work orders, processing batches,
 * yields and job work. The seed inserts products, a vendor and stock as plain rows, then creates
 * the rest through the manufacturing service's own save, complete, dispatch and receive calls. Ids
 * come back from those calls instead of being fixed, so later steps depend on earlier ones. The
 * edit entries look their record up in the database while the screen is being made, which means
 * the seed has to have run before make.
 */
#include "tools/gallery/gallery.h"

#include "services/local_db_service.h"
#include "services/manufacturing_service.h"
#include "views/inventory/bom_form_screen.h"
#include "views/inventory/bom_list_screen.h"
#include "views/inventory/job_works_screen.h"
#include "widgets/register_frame.h"
#include "views/inventory/manufacturing_processing_form_screen.h"
#include "views/inventory/manufacturing_processings_screen.h"
#include "views/inventory/work_order_form_screen.h"
#include "views/inventory/work_orders_screen.h"
#include "views/inventory/yield_report_screen.h"

#include <QDate>

using namespace Manufacturing;

namespace {

const QList<QSize> kSizes = {QSize(1280, 720), QSize(480, 800)};

// A flour mill: wheat milled into atta and bran, a BOM, orders in every
// status, batches with good and poor yields, and job work sent out.
void seedMill(DatabaseHandle& db)
{
    // Returns the new row's id, which the BOM lines, batches and job work below use to refer to
    // the product.
    auto product = [&](const char* name, double price) {
        return db.insertRow(QStringLiteral("products"), Row{{QStringLiteral("name"), QString::fromLatin1(name)},
                                                            {QStringLiteral("unit"), QStringLiteral("kg")},
                                                            {QStringLiteral("purchase_price"), price}});
    };
    const qint64 wheat = product("Wheat (Sharbati)", 28);
    const qint64 atta = product("Chakki Atta 5kg", 0);
    const qint64 bran = product("Wheat Bran", 0);
    const qint64 bags = product("Printed Bag 5kg", 4);
    const qint64 vendor = db.insertRow(QStringLiteral("accounts"), Row{{QStringLiteral("name"), QStringLiteral("Sharma Grinding Works")},
                                                                       {QStringLiteral("type"), QStringLiteral("Supplier")},
                                                                       {QStringLiteral("phone"), QStringLiteral("9876543210")}});
    // Only the two input materials get opening stock; atta and bran are what the mill produces.
    for (qint64 p : {wheat, bags})
        db.insertRow(QStringLiteral("inventory"), Row{{QStringLiteral("tenant_id"), 1}, {QStringLiteral("branch_id"), 0},
                                                      {QStringLiteral("product_id"), p}, {QStringLiteral("quantity"), 2000.0}});
    BomEntry bom;
    bom.name = QStringLiteral("Atta 5kg Pack");
    bom.productId = atta;
    bom.labourCost = 12.5;
    // Taken per pack, 5.2 kg of wheat and one bag, the largest order below (200) comes to 1040 kg
    // of wheat and 200 bags, within the 2000 stocked of each.
    bom.lines = {BomLine{{}, wheat, 5.2}, BomLine{{}, bags, 1}};
    // The id is kept because all the work orders are made from this BOM.
    const qint64 bomId = saveBom(db, bom, 1).id;
    // The same object is reused for a second, inactive BOM. Whatever is not set again carries
    // over, so labourCost stays at 12.5.
    bom.name = QStringLiteral("Bran Sack (old formula)");
    bom.productId = bran;
    bom.active = false;
    bom.lines = {BomLine{{}, wheat, 1.1}};
    saveBom(db, bom, 1);
    // One status per pass of the loop below; the array and the loop bound of 4 have to change
    // together.
    const char* statuses[] = {"Draft", "In Progress", "Cancelled", "Draft"};
    for (int i = 0; i < 4; ++i) {
        WorkOrderEntry wo;
        // Gives WO-1001 to WO-1004 with targets 50, 100, 150 and 200. The edit and confirm entries
        // look for WO-1002 by name, which is the "In Progress" order with a target of 100.
        wo.number = QStringLiteral("WO-%1").arg(1001 + i);
        wo.bomId = bomId;
        wo.targetQuantity = 50.0 * (i + 1);
        wo.status = QString::fromLatin1(statuses[i]);
        wo.startDate = QDate(2026, 3, 1 + i);
        const qint64 id = saveWorkOrder(db, wo, 1).id;
        // The last order is saved as a draft and then finished through the service, so completion
        // runs as its own step instead of being written in as a status.
        if (i == 3)
            completeWorkOrder(db, id);
    }
    for (int i = 0; i < 3; ++i) {
        ProcessingEntry p;
        p.batchNo = QStringLiteral("MILL-%1").arg(21 + i);
        p.date = QDate(2026, 3, 3 + i);
        // The third batch, MILL-23, stays a draft; the "processing_form_edit" entry searches for
        // it by that number.
        p.status = i == 2 ? QStringLiteral("Draft") : QStringLiteral("Completed");
        p.labourCost = 450;
        p.otherCost = 120;
        p.inputs = {ProcessingLine{wheat, 100, 28}};
        // From 100 of wheat, the usual batch gives 88 + 8 = 96 and the second one only 72 + 8 =
        // 80, so the yield screens have a good and a poor result to show.
        p.outputs = {ProcessingLine{atta, i == 1 ? 72.0 : 88.0, 38}, ProcessingLine{bran, 8, 10}};
        saveProcessing(db, p, 1);
    }
    SendEntry send;
    send.accountId = vendor;
    send.dateSent = QDate(2026, 3, 2);
    send.challanNo = QStringLiteral("JW-17");
    send.items = {SendItem{wheat, 300, 2.5}};
    const qint64 first = dispatchJobWork(db, send, 1).id;
    // Account and date stay as set for the first challan; only the number and the items are
    // replaced.
    send.challanNo = QStringLiteral("JW-18");
    send.items = {SendItem{wheat, 100, 2}, SendItem{bags, 50, 0.5}};
    const qint64 second = dispatchJobWork(db, send, 1).id;
    // Dispatching returns the order's id, but a receipt is booked against an item's id, so the
    // items are read back. Taking items[0] relies on JW-17 having been sent with exactly one line.
    const Rows items = db.queryTable(QStringLiteral("job_work_items"), QStringLiteral("job_work_order_id = ?"), {first});
    receiveJobWork(db, ReceiveEntry{first, QDate(2026, 3, 4), {ReceiveItem{items[0].value("id").toLongLong(), atta, 120}}}, 1);
    // JW-18 is left without a receipt, so that the receive sheet below has an order with pending
    // lines.
    Q_UNUSED(second);
}

// The stored row of a register, as its screen hands it to the edit form.
Row storedRow(Rows (*load)(DatabaseHandle&), const QString& column, const QString& value)
{
    // Loads the whole register through the database service and searches the copy. The loader is a
    // plain function pointer, so any function that takes the handle and returns Rows can be
    // passed.
    const Rows rows = LocalDatabaseService::instance().run([load](DatabaseHandle& db) { return load(db); }).result();
    // Compares as text and stops at the first match, so the column should hold unique values, such
    // as an order number.
    for (const Row& row : rows)
        if (row.value(column).toString() == value)
            return row;
    // Without a match the caller gets an empty Row and no error, so an edit form would be opened
    // on a row without values.
    return {};
}

// The register's window of the orders its search for WO-1002 finds, as the
// register shows them.
Rows workOrdersNamed1002(DatabaseHandle& db)
{
    // Wraps the paged loader so that it fits the signature storedRow expects. The search narrows
    // the page, and storedRow then still checks the order number exactly.
    return loadWorkOrdersPage(db, QStringLiteral("WO-1002"), std::nullopt, 50).rows.toRows();
}

} // namespace

KESTRO_GALLERY({.name = "processings", .make = [] { return new ManufacturingProcessingsScreen; }, .sizes = kSizes, .seed = seedMill});
KESTRO_GALLERY({.name = "processings_empty", .make = [] { return new ManufacturingProcessingsScreen; }});
KESTRO_GALLERY({.name = "processing_form_new", .make = [] { return new ManufacturingProcessingFormScreen; }, .sizes = kSizes, .seed = seedMill});
KESTRO_GALLERY({.name = "yield_report", .make = [] { return new YieldReportScreen; }, .sizes = kSizes, .seed = seedMill});
KESTRO_GALLERY({.name = "yield_report_empty", .make = [] { return new YieldReportScreen; }});
KESTRO_GALLERY({.name = "boms", .make = [] { return new BomListScreen; }, .sizes = kSizes, .seed = seedMill});
KESTRO_GALLERY({.name = "bom_form_new", .make = [] { return new BomFormScreen; }, .seed = seedMill});
KESTRO_GALLERY({.name = "work_orders", .make = [] { return new WorkOrdersScreen; }, .sizes = kSizes, .seed = seedMill});
KESTRO_GALLERY({.name = "work_order_form_new", .make = [] { return new WorkOrderFormScreen; }, .seed = seedMill});
KESTRO_GALLERY({.name = "job_works", .make = [] { return new JobWorksScreen; }, .sizes = kSizes, .seed = seedMill});
KESTRO_GALLERY({.name = "job_works_send",
                .make = [] { return new JobWorksScreen; },
                .seed = seedMill,
                .prepare = [](QWidget* s) { static_cast<JobWorksScreen*>(s)->openSendModal(); }});
// The receive sheet of the order still open (JW-18: two lines pending), wide and narrow.
KESTRO_GALLERY({.name = "job_works_receive",
                .make = [] { return new JobWorksScreen; },
                .sizes = kSizes,
                .seed = seedMill,
                .prepare =
                    [](QWidget* s) {
                        // Picks the order from the rows the register is showing, so these must be
                        // loaded by the time prepare runs. If JW-18 is not among them, no sheet
                        // opens.
                        auto* screen = static_cast<JobWorksScreen*>(s);
                        for (const Row& order : screen->frame()->rows().shown()) {
                            if (order.value(QStringLiteral("challan_no")).toString() == QLatin1String("JW-18")) {
                                screen->openReceiveModal(order);
                                return;
                            }
                        }
                    }});

// The edit forms, each opened on a stored record as its register opens it.
KESTRO_GALLERY({.name = "bom_form_edit",
                .make = [] { return new BomFormScreen(storedRow(&loadBoms, QStringLiteral("name"), QStringLiteral("Atta 5kg Pack"))); },
                .sizes = kSizes,
                .seed = seedMill});
KESTRO_GALLERY({.name = "work_order_form_edit",
                .make = [] { return new WorkOrderFormScreen(storedRow(&workOrdersNamed1002, QStringLiteral("work_order_no"), QStringLiteral("WO-1002"))); },
                .sizes = kSizes,
                .seed = seedMill});
KESTRO_GALLERY({.name = "processing_form_edit",
                .make =
                    [] {
                        // The draft batch, whole with its lines, as the register reads it before the push.
                        const std::optional<Row> batch = LocalDatabaseService::instance()
                                                             .run([](DatabaseHandle& db) {
                                                                 // The seed does not fix batch ids, so the batch
                                                                 // number is turned into an id first.
                                                                 const Rows ids = db.querySql(QStringLiteral(
                                                                     "SELECT id FROM processings WHERE batch_no = 'MILL-23'"));
                                                                 // An unknown batch number gives an empty optional,
                                                                 // which avoids calling first() on an empty list.
                                                                 return ids.isEmpty() ? std::nullopt
                                                                                      : loadProcessing(db, ids.first().value("id").toLongLong());
                                                             })
                                                             .result();
                        return new ManufacturingProcessingFormScreen(batch);
                    },
                .sizes = kSizes,
                .seed = seedMill});

KESTRO_GALLERY({.name = "work_order_complete_confirm",
                .make = [] { return new WorkOrdersScreen; },
                .seed = seedMill,
                .prepare =
                    [](QWidget* s) {
                        // The order's id is looked up when the step runs, as the seed leaves it to
                        // the database. This calls the screen's method, not the service function
                        // of the same name used in the seed.
                        const Row order = storedRow(&workOrdersNamed1002, QStringLiteral("work_order_no"), QStringLiteral("WO-1002"));
                        static_cast<WorkOrdersScreen*>(s)->completeWorkOrder(order.value(QStringLiteral("id")).toLongLong(),
                                                                            QStringLiteral("WO-1002"));
                    }});
