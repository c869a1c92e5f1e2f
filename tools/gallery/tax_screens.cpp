/*
 * Registers gallery entries for the tax screens: the GST returns, the e-way bill tracker and the
 * mandi returns. Apart from one empty case they share a seed that places its bills in the current
 * calendar month, so a screen that looks at this month has data whenever the gallery runs. The
 * seed inserts parties first, because each bill needs the id of its account, and then adds e-way
 * details to one finished sale. The dialog entry reads its row back from the tracker screen
 * itself.
 */
#include "tools/gallery/gallery.h"

#include "services/clock.h"
#include "views/tax/eway_tracker_screen.h"
#include "views/tax/gstr1_screen.h"
#include "views/tax/gstr2_screen.h"
#include "views/tax/gstr3b_screen.h"
#include "views/tax/mandi_returns_screen.h"

#include <QDate>

namespace {
const QList<QSize> kSizes = {QSize(1280, 720), QSize(420, 800)};

// A month of a small mandi trader in the current month: GST sales to a
// registered buyer (one above 50,000, one with its e-way bill), a walk-in
// sale, purchases from a registered mill and from farmers.
void seedMonth(DatabaseHandle& db)
{
    // A prefix such as "2026-06-", to which each bill adds its two-digit day.
    const QString month = QDate::currentDate().toString(QStringLiteral("yyyy-MM-"));
    const qint64 state = db.insertRow("states", {{"name", "Punjab"}, {"code", "03"}});
    // The seed inserts no city of its own, so the farmer gets the one with the lowest id already
    // in the database.
    const QVariant city = db.querySql("SELECT id FROM cities ORDER BY id LIMIT 1").value(0).value("id");
    // The GST numbers of this buyer and of the mill begin with 03, the code of the state row they
    // point to; keep these in step.
    const qint64 sharma = db.insertRow("accounts", {{"name", "Sharma Traders"}, {"type", "Customer"},
                                                    {"gst_no", "03ABCDE1234F1Z5"}, {"state_id", state}});
    const qint64 walkIn = db.insertRow("accounts", {{"name", "Walk-in Customer"}, {"type", "Customer"}});
    const qint64 mill = db.insertRow("accounts", {{"name", "Gupta Rice Mills"}, {"type", "Supplier"},
                                                  {"gst_no", "03PQRSX9876L1Z2"}, {"state_id", state}});
    const qint64 farmer = db.insertRow("accounts", {{"name", "Kisan Lal"}, {"type", "Supplier"}, {"city_id", city}});
    // The tax is split evenly and added to the total: 80000 with 4000 gives 2000 CGST, 2000 SGST
    // and 84000 in all. The day is padded to two digits, so 3 becomes 03 and the text stays a
    // valid ISO date; days up to 28 exist in every month.
    auto bill = [&](const char* type, qint64 account, int day, double subtotal, double gst, const QString& no) {
        return db.insertRow("transactions", {{"type", type}, {"account_id", account},
                                             {"date", month + QString::number(day).rightJustified(2, '0')},
                                             {"invoice_no", no}, {"subtotal", subtotal}, {"cgst_amount", gst / 2},
                                             {"sgst_amount", gst / 2}, {"total_amount", subtotal + gst}});
    };
    // The taxed bills all carry 5%, for example 225 on 4500, and the farmer purchases carry none.
    bill("Sale", sharma, 3, 80000, 4000, "INV-1041");
    const qint64 done = bill("Sale", sharma, 5, 60000, 3000, "INV-1042");
    // Uses the id returned by the insert into transactions to address the row in sales, so it
    // relies on both names sharing that id.
    db.updateRows("sales", {{"eway_bill_no", "331004567821"}, {"vehicle_no", "PB10AB1234"}}, "id = ?", {done});
    bill("Sale", sharma, 8, 12000, 600, "INV-1043");
    bill("Sale", walkIn, 9, 4500, 225, "INV-1044");
    bill("Purchase", mill, 4, 50000, 2500, "PB-220");
    bill("Purchase", farmer, 6, 25000, 0, "PB-221");
    bill("Purchase", farmer, 7, 18250.5, 0, "PB-222");
}
} // namespace

KESTRO_GALLERY({.name = "tax_gstr1", .make = [] { return new Gstr1Screen; }, .sizes = kSizes, .seed = seedMonth});
KESTRO_GALLERY({.name = "tax_gstr1_empty", .make = [] { return new Gstr1Screen; }});
KESTRO_GALLERY({.name = "tax_gstr2", .make = [] { return new Gstr2Screen; }, .seed = seedMonth});
KESTRO_GALLERY({.name = "tax_gstr3b", .make = [] { return new Gstr3bScreen; }, .sizes = kSizes, .seed = seedMonth});
KESTRO_GALLERY({.name = "tax_eway_tracker", .make = [] { return new EwayTrackerScreen; }, .sizes = kSizes,
                .seed = seedMonth});
KESTRO_GALLERY({.name = "tax_eway_dialog",
                .make = [] { return new EwayTrackerScreen; },
                .seed = seedMonth,
                .prepare = [](QWidget* w) {
                    auto* s = static_cast<EwayTrackerScreen*>(w);
                    // The last row sits at size - 1, which would be -1 on an empty tracker, so no
                    // dialog is opened then.
                    if (!s->tracker().rows.isEmpty())
                        s->showUpdateDialog(s->tracker().rows.row(s->tracker().rows.size() - 1));
                }});
KESTRO_GALLERY({.name = "tax_mandi_returns", .make = [] { return new MandiReturnsScreen; }, .sizes = kSizes,
                .seed = seedMonth});
