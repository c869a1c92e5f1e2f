/*
 * Registers the home screen, filled and empty, and the searchable pick-list in its dialog, sheet
 * and empty forms. The home pictures read their figures from the database that seedBusiness fills,
 * while the pick-lists get fixed rows in memory and need no seed. PickListPreview imitates the
 * open dialog or sheet inside an ordinary widget, because the gallery grabs just the main window.
 */
#include "tools/gallery/gallery.h"

#include "services/clock.h"
#include "ui/theme.h"
#include "views/core/home_screen.h"
#include "widgets/searchable_list_modal.h"

#include <QDate>
#include <QPainter>
#include <QVBoxLayout>

namespace {

void seedBusiness(DatabaseHandle& db)
{
    // Rows are dated in the calendar year of the run, so the pictures' dates move on with it.
    const int year = QDate::currentDate().year();
    auto date = [year](int month, int day) { return QDate(year, month, day).toString(Qt::ISODate); };
    // The ids returned here link the ledger, sales and purchase rows below to their accounts, so
    // the accounts have to go in first.
    const qint64 cash = db.insertRow("accounts", {{"tenant_id", 1}, {"name", "Cash in Hand"}, {"type", "Cash"},
                                                  {"opening_balance", 85000.0}, {"opening_balance_type", "Dr"}});
    const qint64 bank = db.insertRow("accounts", {{"tenant_id", 1}, {"name", "HDFC Current"}, {"type", "Bank"},
                                                  {"opening_balance", 240000.0}, {"opening_balance_type", "Dr"}});
    const qint64 asha = db.insertRow("accounts", {{"tenant_id", 1}, {"name", "Asha Stores"}, {"type", "Customer"},
                                                  {"opening_balance", 42000.0}, {"opening_balance_type", "Dr"}});
    const qint64 kisan = db.insertRow("accounts", {{"tenant_id", 1}, {"name", "Kisan Agro Traders"}, {"type", "Supplier"},
                                                   {"gst_no", "27AAACK1234L1Z5"}, {"opening_balance", 18500.0},
                                                   {"opening_balance_type", "Cr"}});
    const qint64 mehta = db.insertRow("accounts", {{"tenant_id", 1}, {"name", "Mehta & Sons"}, {"type", "Customer"},
                                                   {"opening_balance", 0.0}});
    // Taken with the opening balance, cash comes to 85,000 + 12,500 - 4,000 = 93,500 Dr and the
    // bank to 240,000 - 36,000 = 204,000 Dr.
    db.insertRow("ledgers", {{"account_id", cash}, {"debit", 12500.0}, {"credit", 4000.0}});
    db.insertRow("ledgers", {{"account_id", bank}, {"debit", 0.0}, {"credit", 36000.0}});
    db.insertRow("ledgers", {{"account_id", mehta}, {"debit", 27500.0}, {"credit", 0.0}});
    // Indexed by month from January = 0. The loop stops after July, so the trailing zeros are not
    // inserted as rows.
    const double salesByMonth[] = {62000, 48000, 91000, 74000, 55000, 83000, 67000, 0, 0, 0, 0, 0};
    const double buysByMonth[] = {41000, 52000, 38000, 60000, 47000, 35000, 58000, 0, 0, 0, 0, 0};
    // Traced for m = 0: a sale to Mehta & Sons on 12 January, INV-101, 62,000 with 1,550 each of
    // CGST and SGST, and a purchase on 20 January, PB-301, 41,000 with 2,050 IGST. Odd values of m
    // sell to Asha Stores instead.
    for (int m = 0; m < 7; ++m) {
        // March (m = 2) gets a null e-way bill number, so one sale is without it.
        db.insertRow("sales", {{"account_id", m % 2 ? asha : mehta}, {"date", date(m + 1, 12)},
                               {"invoice_no", QStringLiteral("INV-%1").arg(101 + m)}, {"total_amount", salesByMonth[m]},
                               {"cgst_amount", salesByMonth[m] * 0.025}, {"sgst_amount", salesByMonth[m] * 0.025},
                               {"eway_bill_no", m == 2 ? QVariant() : QVariant(QStringLiteral("EWB%1").arg(m))}});
        db.insertRow("purchases", {{"account_id", kisan}, {"date", date(m + 1, 20)},
                                   {"invoice_no", QStringLiteral("PB-%1").arg(301 + m)}, {"total_amount", buysByMonth[m]},
                                   {"igst_amount", buysByMonth[m] * 0.05}});
    }
    // The second year is cut to two digits: 2025 gives "FY 2025-26".
    db.insertRow("financial_years", {{"name", QStringLiteral("FY %1-%2").arg(year).arg((year + 1) % 100)},
                                     {"is_active", 1}});
}

Rows pickItems()
{
    // The rows lose fields as they go on, so that each branch of productOrParty is used. Prices
    // come as doubles and once as an integer, the two number types the list has to format.
    return {
        {{"id", 1}, {"name", "Basmati Rice 25kg"}, {"brand_name", "India Gate"}, {"category_name", "Grains"},
         {"unit", "BAG"}, {"sale_price", 2450.0}},
        {{"id", 2}, {"name", "Toor Dal"}, {"brand_name", "Tata Sampann"}, {"category_name", "Pulses"},
         {"unit", "KG"}, {"sale_price", 148.5}},
        {{"id", 3}, {"name", "Mustard Oil 1L"}, {"category_name", "Edible Oil"}, {"unit", "BTL"},
         {"sale_price", qint64(189)}},
        {{"id", 4}, {"name", "Sugar M-30"}, {"unit", "QTL"}, {"sale_price", 3900.0}},
        {{"id", 5}, {"name", "Asha Stores"}, {"phone", "98100 11111"}},
        {{"id", 6}, {"name", "Loose Jaggery"}},
    };
}

// Product-or-party line, as the sale form shows it.
std::optional<QString> productOrParty(const Row& r)
{
    // Either key marks the row as a product, and a product never falls through to the phone. Sugar
    // M-30 has no brand or category, so its line is just "QTL".
    if (r.contains("unit") || r.contains("sale_price")) {
        QStringList parts;
        // The order of the keys is the order on screen. Empty parts are left out before joining,
        // so no stray dot appears: Mustard Oil gives "Edible Oil • BTL".
        for (const char* k : {"brand_name", "category_name", "unit"}) {
            const QString t = SearchableListModal::textOf(r.value(k));
            if (!t.isEmpty())
                parts << t;
        }
        return parts.isEmpty() ? std::nullopt : std::optional<QString>(parts.join(QStringLiteral(" • ")));
    }
    // Asha Stores gets its phone number; Loose Jaggery has none and returns nullopt, meaning no
    // subtitle.
    const QString phone = SearchableListModal::textOf(r.value("phone"));
    return phone.isEmpty() ? std::nullopt : std::optional<QString>(phone);
}

// The pick-list as it stands over a window: the scrim and the panel placed as
// the open dialog or sheet places it (a real dialog is a window of its own,
// which a grab of the main window would not show).
class PickListPreview : public QWidget {
public:
    // One flag sets both the list's own style and its placement in resizeEvent, so the two cannot
    // disagree.
    explicit PickListPreview(bool desktop) : m_desktop(desktop)
    {
        m_panel = new SearchableListModal({.title = QStringLiteral("Select Product"), .items = pickItems(),
                                           .isDesktop = desktop,
                                           .priceKey = QStringLiteral("sale_price"),
                                           .searchHint = QStringLiteral("Search by name, brand, or category..."),
                                           .searchKeys = {"name", "category_name", "brand_name"},
                                           .subtitleBuilder = productOrParty,
                                           .emptyText = std::nullopt,
                                           .denseRows = false,
                                           .showSearchIcon = false},
                                          this);
    }

protected:
    // Places the panel by hand, since this widget has no layout. Qt sends a resize event before
    // the first show, so the panel is in position by then.
    void resizeEvent(QResizeEvent*) override
    {
        if (m_desktop) {
            // Capped at 450 by 600, with margins kept in small windows: 1280 by 720 puts the panel
            // at (415, 60), while a width of 480 narrows it to 400.
            const int w = std::min(450, width() - 80), h = std::min(600, height() - 48);
            m_panel->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
        } else {
            // Three quarters of the height at full width, resting on the bottom edge: in 700 by
            // 800 it is 600 high and starts at y = 200.
            const int h = int(height() * 0.75);
            m_panel->setGeometry(0, height() - h, width(), h);
        }
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // An opaque base first, then black at 138 of 255, about 54 percent, so the scrim darkens
        // the theme's own background. The panel is a child and paints above both.
        p.fillRect(rect(), Theme::background());
        p.fillRect(rect(), QColor(0, 0, 0, 138));
    }

private:
    bool m_desktop;
    // Owned by this widget as its Qt parent, so there is no destructor to delete it.
    SearchableListModal* m_panel;
};

} // namespace

// The tall sizes bring more of the page into one picture, and waitMs leaves time for timers that
// the settle check does not see.
KESTRO_GALLERY({.name = "home",
                .make = [] { return new HomeScreen; },
                .sizes = {QSize(1280, 720), QSize(1280, 1400), QSize(700, 2000)},
                .seed = seedBusiness,
                .waitMs = 1200, .atRoot = true});
KESTRO_GALLERY({.name = "home_empty", .make = [] { return new HomeScreen; }, .waitMs = 1000, .atRoot = true});
KESTRO_GALLERY({.name = "picklist_dialog", .make = [] { return new PickListPreview(true); }});
KESTRO_GALLERY({.name = "picklist_sheet",
                .make = [] { return new PickListPreview(false); },
                .sizes = {QSize(700, 800)}});
// Uses a plain holder because PickListPreview fills its list from pickItems. The fixed size keeps
// the layout from stretching the panel, which sits centred in the window.
KESTRO_GALLERY({.name = "picklist_empty",
                .make =
                    [] {
                        auto* w = new QWidget;
                        auto* lay = new QVBoxLayout(w);
                        auto* m = new SearchableListModal({.title = QStringLiteral("Select Account"), .items = {}}, w);
                        m->setFixedSize(450, 400);
                        lay->addWidget(m, 0, Qt::AlignCenter);
                        return w;
                    },
                .sizes = {QSize(800, 500)}});
