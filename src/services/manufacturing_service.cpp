/*
 * Records production in SQL tables and keeps stock in step with it: processing batches, bills of
 * materials, work orders and goods sent out for job work, with a yield report over completed
 * batches. Writes go through Saving::save or Saving::remove, which take a refusal text, empty when
 * there is no objection yet, and a callback that works on the handle it is given. Stock moves when
 * a batch is saved as Completed, when completeWorkOrder runs, and for job work at dispatch and
 * again on receipt. A receipt also credits the vendor with the labour. The batch, work order and
 * job work registers are read in pages through RegisterPage.
 */
#include "services/manufacturing_service.h"

#include "services/clock.h"
#include "services/documents.h"
#include "services/stock_moves.h"
#include "services/bounds.h"
#include "services/format.h"
#include "services/money.h"
#include "services/posting.h"
#include "services/row_table.h"
#include "services/saving.h"

#include <QHash>

#include <cmath>

namespace Manufacturing {

namespace {

// Written to the status columns and compared exactly, case included, when a batch is saved, undone
// or reported. deleteBom spells the same status in lower case inside its SQL, so a change here has
// to be made there and in the stored rows too.
const QString kCompleted = QStringLiteral("Completed");

// Moves the main stock row through StockMoves (inserting it, with the cost,
// when it is missing) and, when `setCost`, sets its average cost.
void postStock(DatabaseHandle& db, qint64 tenant, qint64 product, double signedQty, double avgCost, bool setCost)
{
    // Only the outputs of a processing batch ask for the cost to be set. Batch inputs and both
    // sides of a work order pass false, so they go through the plain move.
    if (setCost)
        StockMoves::moveStockAtCost(db, tenant, product, signedQty, avgCost);
    else
        StockMoves::moveStock(db, tenant, product, signedQty, avgCost, StockMoves::MissingStock::Insert);
}

// Lines of many parents read in one query, grouped by the parent column.
QHash<qint64, QVariantList> groupBy(const Rows& rows, const QString& parentColumn)
{
    // Rows keep their query order within a parent, so the ORDER BY of the caller's query decides
    // the order of the lines. A null parent value reads as 0 and lands under key 0.
    QHash<qint64, QVariantList> out;
    for (const Row& r : rows)
        out[r.value(parentColumn).toLongLong()].append(r);
    return out;
}

} // namespace

Rows loadProductChoices(DatabaseHandle& db)
{
    return db.querySql(QStringLiteral("SELECT id, name, unit, purchase_price FROM products ORDER BY id DESC"));
}

// ---- processing batches -------------------------------------------------

double processingTotal(const ProcessingEntry& entry)
{
    // In paise, as a document's lines add up: each input's quantity x rate
    // and the two costs to the paisa. A total beyond the amount bound stays
    // the plain sum: paise would clamp it.
    Money total = Money::fromRupees(entry.labourCost) + Money::fromRupees(entry.otherCost);
    // Kept beside the Money sum only to test the bound and to serve as the result beyond it. For
    // labour 100, other cost 50 and one input of 2 at 30, both sums come to 210 and the Money one
    // is returned.
    double plain = entry.labourCost + entry.otherCost;
    for (const ProcessingLine& l : entry.inputs) {
        total += Money::times(l.quantity, l.rate);
        plain += l.quantity * l.rate;
    }
    return Bounds::isAmount(plain) ? total.rupees() : plain;
}

double outputAverage(double total, double quantity)
{
    // A zero quantity divides by 1, so the whole total comes back instead of infinity or NaN: 500
    // over 4 gives 125, and 500 over 0 gives 500.
    return total / (quantity == 0 ? 1 : quantity);
}

QString checkProcessing(const ProcessingEntry& entry)
{
    // Returns the first problem found, or an empty string when there is none. saveProcessing
    // dereferences each line's productId on the strength of this check, so it must keep refusing
    // lines without a product. Rates, costs and status are not examined here.
    if (entry.inputs.isEmpty())
        return QStringLiteral("Please add at least one Input (Raw Material).");
    if (entry.outputs.isEmpty())
        return QStringLiteral("Please add at least one Output (Finished Good).");
    auto checkLines = [](const QList<ProcessingLine>& lines, const QString& kind) -> QString {
        for (int i = 0; i < lines.size(); ++i) {
            const QString n = QString::number(i + 1);
            if (!lines[i].productId)
                return QStringLiteral("Please select a product for ") + kind + QStringLiteral(" #") + n;
            // Written as !(quantity > 0) so that NaN is refused along with zero and negatives;
            // quantity <= 0 would be false for NaN and let it through.
            if (!(lines[i].quantity > 0) || !Bounds::isQuantity(lines[i].quantity))
                return QStringLiteral("Valid quantity required for ") + kind + QStringLiteral(" #") + n;
        }
        return {};
    };
    // Inputs are checked before outputs, so a fault among the inputs hides those among the outputs
    // until it is corrected.
    const QString in = checkLines(entry.inputs, QStringLiteral("Input"));
    if (!in.isEmpty())
        return in;
    return checkLines(entry.outputs, QStringLiteral("Output"));
}

Outcome saveProcessing(DatabaseHandle& db, const ProcessingEntry& entry, qint64 tenantId)
{
    // An edit is handled as undo and repost: what the stored batch posted is reversed, its lines
    // are replaced, and the new lines post afresh if the new status is Completed. An input changed
    // from 10 to 12 on a completed batch moves stock by +10 and then -12, a net -2.
    return Saving::save(db, checkProcessing(entry), QStringLiteral("Processing Save Error: "), [&](DatabaseHandle& tx) -> Outcome {
        // Shared by insert and update, so an edit rewrites the tenant and the batch number as
        // well. The total is worked out again from the entry's inputs and costs and is not taken
        // from the caller.
        Row header{
            {QStringLiteral("tenant_id"), tenantId},
            {QStringLiteral("branch_id"), 0},
            {QStringLiteral("date"), Format::businessDate(entry.date)},
            {QStringLiteral("batch_no"), Documents::numberOrNew(entry.batchNo, QStringLiteral("BATCH-"))},
            {QStringLiteral("status"), entry.status},
            {QStringLiteral("labour_cost"), roundToPaisa(entry.labourCost)},
            {QStringLiteral("other_cost"), roundToPaisa(entry.otherCost)},
            {QStringLiteral("total_cost"), processingTotal(entry)},
        };
        qint64 batchId = 0;
        if (entry.id) {
            batchId = *entry.id;
            // Must be read before updateRows below: the stored status and tenant decide what to
            // undo, and the update overwrites both.
            const Rows stored = tx.queryTable(QStringLiteral("processings"), QStringLiteral("id = ?"), {batchId});
            if (stored.isEmpty())
                return Outcome::refused(QStringLiteral("This batch no longer exists."));
            // Undo what the stored rows posted, so the new rows post afresh.
            if (stored.first().value(QStringLiteral("status")).toString() == kCompleted) {
                // The undo has to hit the tenant whose stock the batch moved, which may differ
                // from the one saving now. A row without a tenant stamp falls back to the caller's
                // tenant.
                const QVariant stamp = stored.first().value(QStringLiteral("tenant_id"));
                const qint64 postedTenant = stamp.isNull() ? tenantId : stamp.toLongLong();
                // Signs are the reverse of posting: inputs go back into stock here and outputs are
                // taken out below. Both loops read the stored lines, so they have to run before
                // those lines are deleted. Skip is used where posting uses Insert, since an undo
                // has no reason to create a stock row.
                for (const Row& in : tx.queryTable(QStringLiteral("processing_inputs"),
                                                   QStringLiteral("processing_id = ?"), {batchId}))
                    StockMoves::moveStock(tx, postedTenant, in.value(QStringLiteral("product_id")).toLongLong(),
                                         Format::readNumber(in.value(QStringLiteral("quantity"))), 0,
                                         StockMoves::MissingStock::Skip);
                for (const Row& out : tx.queryTable(QStringLiteral("processing_outputs"),
                                                    QStringLiteral("processing_id = ?"), {batchId}))
                    StockMoves::moveStock(tx, postedTenant, out.value(QStringLiteral("product_id")).toLongLong(),
                                         -Format::readNumber(out.value(QStringLiteral("quantity"))), 0,
                                         StockMoves::MissingStock::Skip);
            }
            tx.updateRows(QStringLiteral("processings"), header, QStringLiteral("id = ?"), {batchId});
            // Lines are replaced as a whole rather than matched one by one, so a line id must not
            // be relied on across an edit of its batch.
            tx.deleteRows(QStringLiteral("processing_inputs"), QStringLiteral("processing_id = ?"), {batchId});
            tx.deleteRows(QStringLiteral("processing_outputs"), QStringLiteral("processing_id = ?"), {batchId});
        } else {
            // Added only for a new batch; the update above leaves the original creation time
            // alone.
            header.insert(QStringLiteral("created_at"), Format::isoTimestamp(Clock::now()));
            batchId = tx.insertRow(QStringLiteral("processings"), header);
        }
        // Depends on the new status alone. A completed batch saved with another status is
        // therefore only undone, and a draft saved again as a draft moves no stock.
        const bool post = entry.status == kCompleted;
        // One statement text per kind of line, prepared once and bound per line.
        static const QString inputSql = QStringLiteral(
            "INSERT INTO processing_inputs (processing_id, product_id, quantity, cost_rate) VALUES (?, ?, ?, ?)");
        static const QString outputSql = QStringLiteral("INSERT INTO processing_outputs (processing_id, product_id, "
                                                        "quantity, assigned_cost_rate) VALUES (?, ?, ?, ?)");
        for (const ProcessingLine& in : entry.inputs) {
            tx.updateSql(inputSql, {batchId, *in.productId, in.quantity, in.rate});
            // Inputs are consumed, hence the minus sign. The rate is handed along for the case
            // where the stock row has to be inserted; it is not meant to reprice a product that
            // already has one.
            if (post)
                postStock(tx, tenantId, *in.productId, -in.quantity, in.rate, false);
        }
        for (const ProcessingLine& out : entry.outputs) {
            tx.updateSql(outputSql, {batchId, *out.productId, out.quantity, out.rate});
            // Outputs come into stock at their assigned rate, and the true asks for that rate to
            // become the product's average cost.
            if (post)
                postStock(tx, tenantId, *out.productId, out.quantity, out.rate, true);
        }
        return Outcome::done(batchId, QStringLiteral("Saved successfully"));
    });
}

namespace {

const RegisterPage::Listing& processingListing()
{
    // Built once, on the first call, and shared afterwards. WHERE 1 is always true, which leaves
    // the text ready for further conditions joined with AND.
    static const RegisterPage::Listing l{"SELECT id, batch_no, date, labour_cost, other_cost, total_cost, status "
                                         "FROM processings WHERE 1",
                                         "id",
                                         {"batch_no", "status"},
                                         {RegisterPage::textsMatching("processing_search", "batch_no status")}};
    return l;
}

} // namespace

RegisterPage::Window loadProcessingPage(DatabaseHandle& db, const QString& search, std::optional<qint64> beforeId, int limit)
{
    return RegisterPage::read(db, processingListing(), search, beforeId, limit);
}

std::optional<Row> loadProcessing(DatabaseHandle& db, qint64 id)
{
    // Returns nullopt when the id has no row. Otherwise the result is the stored row plus two
    // added keys, inputs and outputs, each a list that is empty when the batch has no such lines.
    const Rows found = db.querySql(QStringLiteral("SELECT * FROM processings WHERE id = ?"), {id});
    if (found.isEmpty())
        return std::nullopt;
    Row batch = found.first();
    const auto lines = [&](const QString& table) {
        QVariantList out;
        // The table name is joined into the SQL text because a name cannot be bound as a
        // parameter, so pass only fixed names; the id is bound. The LEFT JOIN keeps lines whose
        // product has been deleted, with a null name and unit.
        const Rows rows = db.querySql(QStringLiteral("SELECT l.*, p.name AS product_name, p.unit AS unit FROM ") + table
                                          + QStringLiteral(" l LEFT JOIN products p ON p.id = l.product_id "
                                                           "WHERE l.processing_id = ? ORDER BY l.id"),
                                      {id});
        for (const Row& r : rows)
            out.append(r);
        return out;
    };
    batch.insert(QStringLiteral("inputs"), lines(QStringLiteral("processing_inputs")));
    batch.insert(QStringLiteral("outputs"), lines(QStringLiteral("processing_outputs")));
    return batch;
}

// ---- yield and cost -----------------------------------------------------

YieldReport loadYieldReport(DatabaseHandle& db)
{
    YieldReport report;
    // Each sum has its own subquery because joining both line tables would multiply rows: with 2
    // inputs and 3 outputs the join has 6 rows and every input would count three times. SQLite's
    // TOTAL gives 0.0 where SUM would give NULL, so a batch without lines reads as zero.
    const Rows batches = db.querySql(
        QStringLiteral("SELECT b.id, b.batch_no, b.date, b.total_cost,"
                       " (SELECT TOTAL(quantity) FROM processing_inputs WHERE processing_id = b.id) AS input_total,"
                       " (SELECT TOTAL(quantity) FROM processing_outputs WHERE processing_id = b.id) AS output_total"
                       " FROM processings b WHERE b.status = ? ORDER BY b.id DESC"),
        {kCompleted});
    double yieldSum = 0;
    double costSum = 0;
    for (const Row& b : batches) {
        YieldRow row;
        const QVariant no = b.value(QStringLiteral("batch_no"));
        // Only a null number is replaced, by the prefix and the row id, so row 7 shows as BATCH-7.
        // An empty string is shown as it is.
        row.batchNo = no.isNull() ? QStringLiteral("BATCH-") + b.value(QStringLiteral("id")).toString() : no.toString();
        row.date = b.value(QStringLiteral("date")).toString();
        row.input = b.value(QStringLiteral("input_total")).toDouble();
        row.output = b.value(QStringLiteral("output_total")).toDouble();
        // Output as a percentage of input: 180 out of 200 gives 90. Without input the yield counts
        // as 0, which avoids dividing by zero.
        const double yield = row.input > 0 ? row.output / row.input * 100 : 0;
        // Cost is spread over what came out, not what went in: a total of 900 over 180 units gives
        // 5. A batch without output gets 0.
        const double cost = row.output > 0 ? Format::readNumber(b.value(QStringLiteral("total_cost"))) / row.output : 0;
        // The row carries the yield rounded to one decimal by way of text, while the sum below
        // takes the unrounded value so that rounding does not build up in the average.
        row.yieldPct = QString::number(yield, 'f', 1).toDouble();
        row.costPerUnit = cost;
        report.totalInput += row.input;
        report.totalOutput += row.output;
        yieldSum += yield;
        costSum += cost;
        report.rows.append(row);
    }
    // These are plain means over batches, not weighted by size. Batches of 10 in, 5 out and 90 in,
    // 90 out average 75 percent, although the totals alone would give 95. A batch with zero input
    // counts as 0 and lowers the mean. With no batches the division is skipped and the averages
    // keep their initial values.
    if (!batches.isEmpty()) {
        report.averageYield = yieldSum / batches.size();
        report.averageCost = costSum / batches.size();
    }
    return report;
}

bool isLowYield(double roundedYieldPct)
{
    // Expects the rounded figure in YieldRow::yieldPct, so that the verdict agrees with the number
    // shown: 89.96 is rounded to 90.0 and is not low, while 89.94 becomes 89.9 and is.
    return roundedYieldPct < 90;
}

// ---- bills of materials -------------------------------------------------

QString checkBom(const BomEntry& entry)
{
    // A name of spaces only counts as empty; saveBom stores the trimmed name, so both judge the
    // same text. As with batches, an empty result means no problem, and saveBom dereferences the
    // product ids because of it.
    if (entry.name.trimmed().isEmpty())
        return QStringLiteral("Required");
    if (!entry.productId)
        return QStringLiteral("Please select a Finished Good.");
    if (entry.lines.isEmpty())
        return QStringLiteral("Please add at least one Raw Material.");
    for (int i = 0; i < entry.lines.size(); ++i) {
        const QString n = QString::number(i + 1);
        if (!entry.lines[i].productId)
            return QStringLiteral("Please select a product for item #") + n;
        // The negated comparison also refuses NaN, for which every ordering comparison is false.
        if (!(entry.lines[i].quantity > 0) || !Bounds::isQuantity(entry.lines[i].quantity))
            return QStringLiteral("Please enter a valid quantity for item #") + n;
    }
    return {};
}

Outcome saveBom(DatabaseHandle& db, const BomEntry& entry, qint64 tenantId)
{
    // Unlike batch lines, BOM lines are updated in place, so an edited line keeps its id. Lines to
    // drop have to be named in removedLineIds; a stored line that is in neither list stays in the
    // BOM.
    return Saving::save(db, checkBom(entry), QStringLiteral("BOM Save Error: "), [&](DatabaseHandle& tx) -> Outcome {
        const Row header{
            {QStringLiteral("tenant_id"), tenantId},
            {QStringLiteral("name"), entry.name.trimmed()},
            {QStringLiteral("product_id"), *entry.productId},
            {QStringLiteral("estimated_labour_cost"), roundToPaisa(entry.labourCost)},
            {QStringLiteral("is_active"), entry.active ? 1 : 0},
        };
        qint64 bomId = 0;
        if (entry.id) {
            bomId = *entry.id;
            // The update doubles as the existence test: zero rows changed means the BOM is gone,
            // and the save is refused before any line is written.
            if (tx.updateRows(QStringLiteral("boms"), header, QStringLiteral("id = ?"), {bomId}) == 0)
                return Outcome::refused(QStringLiteral("This BOM no longer exists."));
        } else {
            bomId = tx.insertRow(QStringLiteral("boms"), header);
        }
        // A line without an id is inserted. One with an id is updated if it is still in this BOM;
        // if it was deleted meanwhile or belongs to another BOM, the update changes zero rows and
        // the line is inserted as a new one. The || stops early for a line without an id, so the
        // empty optional is not dereferenced.
        for (const BomLine& l : entry.lines) {
            const Row line{
                {QStringLiteral("tenant_id"), tenantId},
                {QStringLiteral("bom_id"), bomId},
                {QStringLiteral("raw_material_product_id"), *l.productId},
                {QStringLiteral("quantity_required"), l.quantity},
            };
            // A stored line is updated in place only while it belongs to this BOM.
            if (!l.id || tx.updateRows(QStringLiteral("bom_items"), line, QStringLiteral("id = ? AND bom_id = ?"),
                                       {*l.id, bomId})
                             == 0)
                tx.insertRow(QStringLiteral("bom_items"), line);
        }
        // A new BOM has no stored lines to remove. The bom_id condition keeps an id from another
        // BOM from deleting that BOM's line. As this runs after the updates, an id that is in both
        // lists ends up deleted.
        if (entry.id)
            for (qint64 removed : entry.removedLineIds)
                tx.deleteRows(QStringLiteral("bom_items"), QStringLiteral("id = ? AND bom_id = ?"), {removed, bomId});
        return Outcome::done(bomId, QStringLiteral("BOM Saved Successfully!"));
    });
}

Outcome deleteBom(DatabaseHandle& db, qint64 bomId)
{
    return Saving::remove(db, QString(), QStringLiteral("BOM Delete Error: "), [&](DatabaseHandle& tx) -> Outcome {
        // An order counts as open unless its status is completed in any letter case; COALESCE
        // makes a null status count as open too, since a comparison with NULL would drop the row.
        // One hit is enough to refuse, hence LIMIT 1.
        const Rows open = tx.querySql(
            QStringLiteral("SELECT id FROM manufacturing_work_orders WHERE bom_id = ?"
                           " AND lower(COALESCE(status, '')) <> 'completed' LIMIT 1"),
            {bomId});
        if (!open.isEmpty())
            return Outcome::refused(QStringLiteral("This BOM is used by open work orders."));
        // Lines go before their BOM, so none is left pointing at a missing parent. Completed work
        // orders may still hold the deleted id; the register reaches BOMs by LEFT JOIN and goes on
        // listing those orders with a null BOM name.
        tx.deleteRows(QStringLiteral("bom_items"), QStringLiteral("bom_id = ?"), {bomId});
        tx.deleteRows(QStringLiteral("boms"), QStringLiteral("id = ?"), {bomId});
        return Outcome::done(bomId, QStringLiteral("Deleted locally"));
    });
}

Rows loadBoms(DatabaseHandle& db)
{
    Rows boms = db.querySql(QStringLiteral("SELECT b.*, p.name AS finished_good_name FROM boms b"
                                           " LEFT JOIN products p ON p.id = b.product_id ORDER BY b.id DESC"));
    // All lines are read in one query and grouped in memory, instead of one query for each BOM.
    // They come newest first, like the BOMs themselves.
    const auto items = groupBy(db.querySql(QStringLiteral(
                                   "SELECT i.*, p.name AS product_name FROM bom_items i"
                                   " LEFT JOIN products p ON p.id = i.raw_material_product_id ORDER BY i.id DESC")),
                               QStringLiteral("bom_id"));
    for (Row& b : boms) {
        // Covers both a product that no longer exists, where the LEFT JOIN yields null, and one
        // whose name is blank.
        if (Format::isBlank(b.value(QStringLiteral("finished_good_name"))))
            b.insert(QStringLiteral("finished_good_name"), QStringLiteral("Unknown Product"));
        // A BOM without lines gets an empty list from the hash, so the items key is present on
        // every BOM.
        QVariantList lines = items.value(b.value(QStringLiteral("id")).toLongLong());
        for (QVariant& v : lines) {
            Row line = v.toMap();
            if (Format::isBlank(line.value(QStringLiteral("product_name"))))
                line.insert(QStringLiteral("product_name"), QStringLiteral("Unknown Material"));
            // toMap returns a copy, so the changed line has to be put back into the list or the
            // placeholder name would be lost.
            v = line;
        }
        b.insert(QStringLiteral("items"), lines);
    }
    return boms;
}

// ---- work orders --------------------------------------------------------

QString targetProblem(const QString& text)
{
    // Takes the quantity as text and returns the message for it, empty when it is acceptable. Both
    // tests must pass: the value read from the text has to be above zero, and Bounds::quantityText
    // must raise no objection.
    if (text.isEmpty())
        return QStringLiteral("Required");
    if (!(Bounds::typedAtSave(text) > 0) || !Bounds::quantityText(text).isEmpty())
        return QStringLiteral("Invalid quantity");
    return {};
}

Rows loadBomChoices(DatabaseHandle& db)
{
    return db.querySql(QStringLiteral("SELECT b.id, b.name, p.name AS finished_good_name FROM boms b"
                                      " LEFT JOIN products p ON p.id = b.product_id"));
}

Outcome saveWorkOrder(DatabaseHandle& db, const WorkOrderEntry& entry, qint64 tenantId)
{
    // The number is turned into text only to pass through targetProblem; the value stored below is
    // entry.targetQuantity itself. A quantity problem is reported ahead of a missing BOM.
    QString refusal = targetProblem(QString::number(entry.targetQuantity));
    if (refusal.isEmpty() && !entry.bomId)
        refusal = QStringLiteral("Please select a Bill of Materials (BOM).");
    return Saving::save(db, refusal, QStringLiteral("Work Order Save Error: "), [&](DatabaseHandle& tx) {
        // Leaves out stock_posted, so editing an order cannot clear the mark that
        // completeWorkOrder sets. No stock moves here whatever status is given. bomId is
        // dereferenced because a missing one has already produced a refusal, and an absent end
        // date is stored as null.
        const Row row{
            {QStringLiteral("tenant_id"), tenantId},
            {QStringLiteral("bom_id"), *entry.bomId},
            {QStringLiteral("work_order_no"), Documents::numberOrNew(entry.number, QStringLiteral("WO-"))},
            {QStringLiteral("target_quantity"), entry.targetQuantity},
            {QStringLiteral("status"), entry.status},
            {QStringLiteral("start_date"), Format::businessDate(entry.startDate)},
            {QStringLiteral("expected_end_date"),
             entry.expectedEndDate ? QVariant(Format::businessDate(*entry.expectedEndDate)) : QVariant()},
        };
        if (entry.id) {
            tx.updateRows(QStringLiteral("manufacturing_work_orders"), row, QStringLiteral("id = ?"), {*entry.id});
            return Outcome::done(*entry.id, QStringLiteral("Saved successfully"));
        }
        return Outcome::done(tx.insertRow(QStringLiteral("manufacturing_work_orders"), row),
                             QStringLiteral("Saved successfully"));
    });
}

namespace {

const RegisterPage::Listing& workOrderListing()
{
    // The last list holds queries that yield work order ids, one for each way a search can match:
    // the order's own number, its BOM's name, and the finished good's name. The third goes in two
    // steps, from product name to BOM ids and from those to orders. The target quantity appears in
    // each row under two names, its own and planned_quantity.
    static const RegisterPage::Listing l{
        "SELECT w.*, b.name AS bom_name, p.name AS finished_good_name, w.target_quantity AS planned_quantity"
        " FROM manufacturing_work_orders w LEFT JOIN boms b ON b.id = w.bom_id"
        " LEFT JOIN products p ON p.id = b.product_id WHERE 1",
        "w.id",
        {"w.work_order_no", "b.name", "p.name"},
        {RegisterPage::textsMatching("work_order_search", "work_order_no"),
         RegisterPage::rowsNaming("manufacturing_work_orders", "bom_id", "bom_search", "name"),
         // Through the BOM's finished good.
         "SELECT id FROM manufacturing_work_orders WHERE bom_id IN ("
             + RegisterPage::rowsNaming("boms", "product_id", "product_search", "name") + ")"}};
    return l;
}

} // namespace

RegisterPage::Window loadWorkOrdersPage(DatabaseHandle& db, const QString& search, std::optional<qint64> beforeId, int limit)
{
    return RegisterPage::read(db, workOrderListing(), search, beforeId, limit);
}

Outcome completeWorkOrder(DatabaseHandle& db, qint64 workOrderId)
{
    const QString logPrefix = QStringLiteral("Work Order Complete Error: ");
    return Saving::save(db, QString(), logPrefix, [&](DatabaseHandle& tx) -> Outcome {
        const Rows orders =
            tx.queryTable(QStringLiteral("manufacturing_work_orders"), QStringLiteral("id = ?"), {workOrderId});
        if (orders.isEmpty())
            return Outcome::refused(QStringLiteral("Work Order not found"));
        const Row& order = orders.first();
        // This flag, not the status text, tells whether stock has been moved, so an order whose
        // status was changed by hand still cannot be posted twice. A null flag reads as 0, meaning
        // not yet posted.
        if (order.value(QStringLiteral("stock_posted")).toInt() != 0)
            return Outcome::refused(QStringLiteral("This work order has already been completed."));
        const QVariant bomId = order.value(QStringLiteral("bom_id"));
        const Rows boms = tx.queryTable(QStringLiteral("boms"), QStringLiteral("id = ?"), {bomId});
        if (boms.isEmpty())
            return Outcome::refused(QStringLiteral("BOM not found"));
        const auto finished = Documents::idOf(boms.first().value(QStringLiteral("product_id")));
        // Stock is moved for the tenant stamped on the order, as the caller passes none. Without a
        // tenant, a finished good or a readable target there is nothing sound to post, and the
        // call fails below.
        const auto tenant = Documents::idOf(order.value(QStringLiteral("tenant_id")));
        double target = 0;
        if (!finished || !tenant
            || !Format::tryReadNumber(order.value(QStringLiteral("target_quantity")), &target))
            return Saving::failure(QStringLiteral("The work order or its BOM lacks a value needed to complete it."),
                                   logPrefix);
        // Every line is checked before any stock moves: a line that lacks a
        // value leaves all stock as it was.
        QList<std::pair<qint64, double>> lines;
        // Turns false at the first bad line and stays false, since the && stops evaluating further
        // lines. A BOM without lines leaves it true, and the order then only adds the finished
        // good.
        bool complete = true;
        forEachRow(tx,
                   QStringLiteral("SELECT raw_material_product_id, quantity_required FROM bom_items "
                                  "WHERE bom_id = ? ORDER BY id"),
                   {bomId}, [&](const RowCursor& c) {
                       const auto raw = Documents::idOf(c.value(0));
                       double perUnit = 0;
                       complete = complete && raw && Format::tryReadNumber(c.value(1), &perUnit);
                       if (complete)
                           lines.append({*raw, perUnit});
                   });
        if (!complete)
            return Saving::failure(QStringLiteral("A BOM line lacks its raw material or quantity."), logPrefix);
        // Each raw material leaves by its quantity per unit times the target, and the finished
        // good enters by the target: with 2.5 per unit and a target of 4, stock changes by -10 and
        // +4. No cost is known here, so 0 is passed and the average cost is not set.
        for (const auto& [raw, perUnit] : std::as_const(lines))
            postStock(tx, *tenant, raw, -perUnit * target, 0, false);
        postStock(tx, *tenant, *finished, target, 0, false);
        // Status and flag are written through the same handle as the stock moves, so that the mark
        // and the moves it stands for belong to one piece of work.
        tx.updateSql(QStringLiteral("UPDATE manufacturing_work_orders SET status = ?, stock_posted = 1 WHERE id = ?"),
                     {kCompleted, workOrderId});
        return Outcome::done(workOrderId, QStringLiteral("Work Order Completed"));
    });
}

// ---- job work -----------------------------------------------------------

double pendingOf(const Row& item)
{
    // What is still out with the vendor: 10 sent and 4 received leaves 6. receiveJobWork uses it
    // as the upper limit for a receipt.
    return Format::readNumber(item.value(QStringLiteral("qty_sent")))
        - Format::readNumber(item.value(QStringLiteral("qty_received")));
}

Outcome dispatchJobWork(DatabaseHandle& db, const SendEntry& entry, qint64 tenantId)
{
    QString refusal;
    if (!entry.accountId)
        refusal = QStringLiteral("Please select a vendor");
    else if (entry.items.isEmpty())
        refusal = QStringLiteral("Please add at least one product to send");
    return Saving::save(db, refusal, QStringLiteral("Job Work Dispatch Error: "), [&](DatabaseHandle& tx) -> Outcome {
        // The order goes in first because its lines need its id. The job cost starts at zero and
        // is filled in by receiveJobWork as goods come back.
        const qint64 orderId = tx.insertRow(QStringLiteral("job_work_orders"),
                                            Row{
                                                {QStringLiteral("tenant_id"), tenantId},
                                                {QStringLiteral("branch_id"), 0},
                                                {QStringLiteral("account_id"), *entry.accountId},
                                                {QStringLiteral("challan_no"), entry.challanNo.trimmed()},
                                                {QStringLiteral("date_sent"), Format::businessDate(entry.dateSent)},
                                                {QStringLiteral("status"), QStringLiteral("Pending")},
                                                {QStringLiteral("total_job_cost"), 0.0},
                                            });
        for (const SendItem& item : entry.items) {
            // qty_received must start at 0 rather than null: receipts add to it in SQL, and NULL
            // plus a number stays NULL.
            tx.insertRow(QStringLiteral("job_work_items"), Row{
                                                               {QStringLiteral("job_work_order_id"), orderId},
                                                               {QStringLiteral("product_id"), item.productId},
                                                               {QStringLiteral("qty_sent"), item.qtySent},
                                                               {QStringLiteral("qty_received"), 0.0},
                                                               {QStringLiteral("base_cost_rate"), 0.0},
                                                               {QStringLiteral("job_rate"), item.jobRate},
                                                           });
            // Goods leave stock as soon as they are sent, not when the order is completed.
            StockMoves::moveStock(tx, tenantId, item.productId, -item.qtySent, 0, StockMoves::MissingStock::Insert);
        }
        return Outcome::done(orderId, QStringLiteral("Goods dispatched successfully!"));
    });
}

Outcome receiveJobWork(DatabaseHandle& db, const ReceiveEntry& entry, qint64 tenantId)
{
    // One positive quantity is enough, so a partial receipt may carry lines at zero. Negative ones
    // are refused later, when each line is checked against its pending quantity.
    bool any = false;
    for (const ReceiveItem& item : entry.items)
        any = any || item.qtyReceived > 0;
    const QString refusal = any ? QString() : QStringLiteral("Please enter quantity for at least one item.");
    return Saving::save(db, refusal, QStringLiteral("Job Work Receive Error: "), [&](DatabaseHandle& tx) -> Outcome {
        const Rows orders = tx.queryTable(QStringLiteral("job_work_orders"), QStringLiteral("id = ?"), {entry.orderId});
        if (orders.isEmpty())
            return Outcome::refused(QStringLiteral("Job work order not found"));
        Money labour; // each line's rate x quantity to the paisa
        for (const ReceiveItem& item : entry.items) {
            // The order id in the condition refuses a line that belongs to another order. The line
            // is read afresh for every entry, so an item listed twice is measured against what the
            // first entry left: with 6 pending, two receipts of 4 fail at the second, where only 2
            // remain. Such a refusal can come after earlier lines were written, so it relies on
            // Saving::save undoing them.
            const Rows lines = tx.queryTable(QStringLiteral("job_work_items"),
                                             QStringLiteral("id = ? AND job_work_order_id = ?"),
                                             {item.itemId, entry.orderId});
            if (lines.isEmpty())
                return Outcome::refused(QStringLiteral("Job work line not found"));
            const double pending = pendingOf(lines.first());
            // The sheet refuses these too; a stale sheet must not over-receive.
            if (item.qtyReceived < 0 || item.qtyReceived > pending)
                return Outcome::refused(QStringLiteral("Max ") + Format::plain(pending));
            // Adds to the stored quantity, so successive partial receipts accumulate.
            tx.updateSql(QStringLiteral("UPDATE job_work_items SET qty_received = qty_received + ? WHERE id = ?"),
                         {item.qtyReceived, item.itemId});
            labour += Money::times(item.qtyReceived, Format::readNumber(lines.first().value(QStringLiteral("job_rate"))));
            // What comes back may be a different product from what was sent, so the return
            // product's stock rises and not the sent one's. A line with nothing received needs no
            // return product; one with a quantity does.
            if (item.returnProductId > 0)
                StockMoves::moveStock(tx, tenantId, item.returnProductId, item.qtyReceived, 0,
                                     StockMoves::MissingStock::Insert);
            else if (item.qtyReceived > 0)
                return Outcome::refused(QStringLiteral("Please select a return product"));
        }
        // Read again after the updates and over all lines of the order, including those absent
        // from this receipt, because one unfinished line keeps the order at Partial.
        bool complete = true;
        Money total;
        for (const Row& line : tx.queryTable(QStringLiteral("job_work_items"), QStringLiteral("job_work_order_id = ?"),
                                             {entry.orderId})) {
            const double sent = Format::readNumber(line.value(QStringLiteral("qty_sent")));
            const double received = Format::readNumber(line.value(QStringLiteral("qty_received")));
            complete = complete && received >= sent;
            // Covers everything received so far, whereas labour covers this receipt alone. For 10
            // sent at rate 5 and received as 4 and then 6, labour is 20 and then 30, while the
            // total is 20 and then 50.
            total += Money::times(received, Format::readNumber(line.value(QStringLiteral("job_rate"))));
        }
        tx.updateRows(QStringLiteral("job_work_orders"),
                      Row{{QStringLiteral("status"), complete ? kCompleted : QStringLiteral("Partial")},
                          {QStringLiteral("total_job_cost"), total.rupees()}},
                      QStringLiteral("id = ?"), {entry.orderId});
        // The labour is owed to the vendor: a credit of its account.
        Posting::Line owed;
        owed.accountId = orders.first().value(QStringLiteral("account_id"));
        // Only this receipt's labour is credited; using the order's total would credit earlier
        // receipts a second time.
        owed.credit = labour;
        // Without a valid receipt date the entry is dated today, by the service clock.
        owed.date = Format::businessDate(entry.dateReceived.isValid() ? entry.dateReceived : Clock::now().date());
        const QString challan = orders.first().value(QStringLiteral("challan_no")).toString();
        owed.particulars = QStringLiteral("Job work labour ") + challan;
        owed.refType = QStringLiteral("Job Work");
        owed.refId = entry.orderId;
        owed.voucherType = QStringLiteral("Job Work");
        owed.voucherNo = challan;
        Posting::Books(tx, tenantId).post(owed);
        return Outcome::done(entry.orderId, QStringLiteral("Goods received & payable generated!"));
    });
}

JobWorkData loadJobWorkChoices(DatabaseHandle& db)
{
    JobWorkData data;
    // Accounts are not filtered by kind, so every one is offered as a vendor.
    data.vendors = db.querySql(QStringLiteral("SELECT id, name, phone FROM accounts"));
    data.products = db.querySql(QStringLiteral(
        "SELECT p.id, p.name, p.unit, c.name AS category_name, b.name AS brand_name FROM products p"
        " LEFT JOIN product_categories c ON c.id = p.category_id LEFT JOIN product_brands b ON b.id = p.brand_id"));
    return data;
}

namespace {

const RegisterPage::Listing& jobWorkListing()
{
    // A search matches an order by its own challan number or through the account it is addressed
    // to.
    static const RegisterPage::Listing l{"SELECT o.*, a.name AS vendor_name FROM job_work_orders o"
                                         " LEFT JOIN accounts a ON a.id = o.account_id WHERE 1",
                                         "o.id",
                                         {"a.name", "o.challan_no"},
                                         {RegisterPage::textsMatching("job_work_search", "challan_no"),
                                          RegisterPage::rowsOfParties("job_work_orders")}};
    return l;
}

// Stops before WHERE and ORDER BY so that the caller can append both, which requires those clauses
// to refer to the alias i.
const char* const kJobWorkItems = "SELECT i.*, p.name AS product_name, p.unit AS unit FROM job_work_items i"
                                  " LEFT JOIN products p ON p.id = i.product_id";

// Each order's `items` from lines read in one query.
void attachItems(Rows& orders, const Rows& lines)
{
    // Relies on the lines carrying job_work_order_id. An order without lines still gets an items
    // key, holding an empty list.
    const auto items = groupBy(lines, QStringLiteral("job_work_order_id"));
    for (Row& o : orders)
        o.insert(QStringLiteral("items"), items.value(o.value(QStringLiteral("id")).toLongLong()));
}

} // namespace

RegisterPage::RowsWindow loadJobWorkOrdersPage(DatabaseHandle& db, const QString& search, std::optional<qint64> beforeId,
                                               int limit)
{
    const RegisterPage::Window window = RegisterPage::read(db, jobWorkListing(), search, beforeId, limit);
    // The page is converted to editable rows because items are added to each of them; the flag for
    // further pages is carried over unchanged.
    RegisterPage::RowsWindow out{window.rows.toRows(), window.more};
    // With no orders the id list would be empty and there would be no lines to look up.
    if (out.rows.isEmpty())
        return out;
    // The window's lines alone (ids read back as integers, so written in place).
    QStringList ids;
    // toLongLong ensures that only digits, with at most a minus sign, reach the SQL text; orders
    // 12, 11 and 9 give IN (12,11,9).
    for (const Row& o : out.rows)
        ids.append(QString::number(o.value(QStringLiteral("id")).toLongLong()));
    // Sorting by line id gives each order its lines in the order they were entered, as grouping
    // keeps the query's order.
    attachItems(out.rows, db.querySql(QString::fromUtf8(kJobWorkItems) + QStringLiteral(" WHERE i.job_work_order_id IN (")
                                      + ids.join(QLatin1Char(',')) + QStringLiteral(") ORDER BY i.id")));
    return out;
}

} // namespace Manufacturing
