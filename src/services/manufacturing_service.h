#pragma once

#include "services/database_handle.h"
#include "services/row_table.h"
#include "services/outcome.h"
#include "services/register_page.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// Processing batches, bills of materials, work orders and job work: the
// saves that move stock and the reads behind their registers and the yield
// report. Every stock move goes to the product's main stock row
// (StockMoves::moveStock); every save runs in one transaction of its own.
namespace Manufacturing {

// The product pick-lists: id, name, unit, purchase_price, newest first.
Rows loadProductChoices(DatabaseHandle& db);

// ---- processing batches -------------------------------------------------

struct ProcessingLine {
    std::optional<qint64> productId;
    double quantity = 0; // read leniently from the form
    double rate = 0;     // cost per unit (input) or assigned cost per unit (output)
};

struct ProcessingEntry {
    std::optional<qint64> id; // an edit when set
    QString batchNo;          // as typed; blank gets a "BATCH-" number
    QDate date;
    QString status = QStringLiteral("Draft"); // "Draft" or "Completed"
    double labourCost = 0;
    double otherCost = 0;
    QList<ProcessingLine> inputs;
    QList<ProcessingLine> outputs;
};

// Inputs qty x rate + labour + other; outputs play no part.
double processingTotal(const ProcessingEntry& entry);
// The average shown under an output: total / quantity, a zero quantity dividing by 1.
double outputAverage(double total, double quantity);
// The first problem in form order, or an empty text.
QString checkProcessing(const ProcessingEntry& entry);

// Saves header, inputs and outputs in one transaction. The stock always
// matches the stored status: a batch stored as Completed has its earlier
// posting reversed before the rewrite, and the new rows are posted when
// the new status is Completed.
Outcome saveProcessing(DatabaseHandle& db, const ProcessingEntry& entry, qint64 tenantId);

// A window of the register (every batch, newest first, with the columns it
// shows: id, batch_no, date, labour_cost, other_cost, total_cost, status): up
// to `limit` batches below `beforeId` (none: from the newest) matching
// `search` (any case) in its batch number or status.
RegisterPage::Window loadProcessingPage(DatabaseHandle& db, const QString& search, std::optional<qint64> beforeId, int limit);
// One whole batch with its `inputs` and `outputs` (lists of row maps with
// product_name and unit), for the form; none when it is gone.
std::optional<Row> loadProcessing(DatabaseHandle& db, qint64 id);

// ---- yield and cost -----------------------------------------------------

struct YieldRow {
    QString batchNo;
    QString date;
    double input = 0;
    double output = 0;
    double yieldPct = 0;    // rounded to one decimal
    double costPerUnit = 0; // unrounded
};

struct YieldReport {
    QList<YieldRow> rows;
    double totalInput = 0;
    double totalOutput = 0;
    double averageYield = 0; // plain mean over batches
    double averageCost = 0;  // plain mean over batches
};

// Batches stored with status exactly "Completed", newest first.
YieldReport loadYieldReport(DatabaseHandle& db);
// Below 90 after rounding to one decimal.
bool isLowYield(double roundedYieldPct);

// ---- bills of materials -------------------------------------------------

struct BomLine {
    std::optional<qint64> id; // stored line
    std::optional<qint64> productId;
    double quantity = 0;
};

struct BomEntry {
    std::optional<qint64> id;
    QString name;
    std::optional<qint64> productId;
    double labourCost = 0;
    bool active = true;
    QList<BomLine> lines;
    QList<qint64> removedLineIds;
};

QString checkBom(const BomEntry& entry);
// Header, lines and removed-line deletes in one transaction.
Outcome saveBom(DatabaseHandle& db, const BomEntry& entry, qint64 tenantId);
// Removes the BOM and its lines; refused while an order that is not
// Completed names it.
Outcome deleteBom(DatabaseHandle& db, qint64 bomId);
// Every BOM, newest first, with finished_good_name and `items` (newest line first).
Rows loadBoms(DatabaseHandle& db);

// ---- work orders --------------------------------------------------------

struct WorkOrderEntry {
    std::optional<qint64> id;
    QString number; // blank gets a "WO-" number
    std::optional<qint64> bomId;
    double targetQuantity = 0;
    QString status = QStringLiteral("Draft");
    QDate startDate;
    std::optional<QDate> expectedEndDate;
};

// "Required", "Invalid quantity" or empty.
QString targetProblem(const QString& text);
// The BOM pick-list: id, name, finished_good_name.
Rows loadBomChoices(DatabaseHandle& db);
Outcome saveWorkOrder(DatabaseHandle& db, const WorkOrderEntry& entry, qint64 tenantId);
// A window of the orders, newest first, with bom_name, finished_good_name and
// planned_quantity: up to `limit` below `beforeId` (none: from the newest)
// matching `search` (any case) in the number, the BOM or the finished good.
RegisterPage::Window loadWorkOrdersPage(DatabaseHandle& db, const QString& search, std::optional<qint64> beforeId, int limit);
// Raw materials out by q x T, the finished good in by T, status Completed;
// once per order.
Outcome completeWorkOrder(DatabaseHandle& db, qint64 workOrderId);

// ---- job work -----------------------------------------------------------

struct SendItem {
    qint64 productId = 0;
    double qtySent = 0;
    double jobRate = 0;
};

struct SendEntry {
    std::optional<qint64> accountId;
    QDate dateSent;
    QString challanNo;
    QList<SendItem> items;
};

struct ReceiveItem {
    qint64 itemId = 0;
    qint64 returnProductId = 0;
    double qtyReceived = 0;
};

struct ReceiveEntry {
    qint64 orderId = 0;
    QDate dateReceived;
    QList<ReceiveItem> items;
};

// What is still out on a job-work line: qty_sent - qty_received.
double pendingOf(const Row& item);
Outcome dispatchJobWork(DatabaseHandle& db, const SendEntry& entry, qint64 tenantId);
// Adds the quantities to the lines and the return products' stock, sets the
// order's status and labour total, and adds this receipt's labour to the vendor.
Outcome receiveJobWork(DatabaseHandle& db, const ReceiveEntry& entry, qint64 tenantId);

struct JobWorkData {
    Rows vendors;  // id, name, phone
    Rows products; // id, name, unit, category_name, brand_name
};
// A window of the orders, newest first, with vendor_name and `items`: up to
// `limit` below `beforeId` (none: from the newest) matching `search` (any
// case) in the vendor or the challan number.
RegisterPage::RowsWindow loadJobWorkOrdersPage(DatabaseHandle& db, const QString& search, std::optional<qint64> beforeId,
                                               int limit);
// The vendors and products alone.
JobWorkData loadJobWorkChoices(DatabaseHandle& db);

} // namespace Manufacturing
