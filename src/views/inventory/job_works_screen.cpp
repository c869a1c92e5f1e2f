/*
 * Keeps the register of job work: goods sent to a vendor on a challan and later received back, in
 * part or in full. The screen loads the orders for its table and, apart from them, the vendors and
 * products that its two sheets offer. A sheet holds typed entries in plain row structs, rebuilds
 * its cards from them, checks them on submit, closes and then hands one finished entry to the
 * screen through a callback. The screen writes that entry to the local database and, when the
 * write is reported as done, follows the saved order and reloads.
 */
#include "views/inventory/job_works_screen.h"

#include "services/bounds.h"
#include "services/async.h"
#include "widgets/save_ending.h"
#include "services/clock.h"
#include "services/format.h"
#include "services/local_db_service.h"
#include "services/preferences.h"
#include "ui/icons.h"
#include "ui/keyboard_nav.h"
#include "ui/notice.h"
#include "ui/held_keys.h"
#include "ui/theme.h"
#include "widgets/catalogue_widgets.h"
#include "widgets/document_widgets.h"
#include "widgets/register_frame.h"
#include "widgets/searchable_list_modal.h"
#include "widgets/typed_entries.h"

#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// On a desktop a dialog of fixed width, otherwise a sheet taking nine tenths of the height.
// sheetLayout reads the placement chosen here to decide on the drag handle.
OverlayHost::Options sheetOptions(bool isDesktop)
{
    OverlayHost::Options o;
    if (isDesktop) {
        // Both sheets 600 wide, whatever their lines ask for (the window
        // leaving room): a narrow one would scroll sideways.
        o.minWidth = 600;
        o.maxWidth = 600;
        o.maxHeight = 800;
    } else {
        o.placement = OverlayHost::Placement::Sheet;
        o.sheetFraction = 0.9;
    }
    return o;
}

QLabel* jobWorkHeading(const QString& text, int px)
{
    auto* l = new QLabel(text);
    QFont f = l->font();
    f.setBold(true);
    f.setPixelSize(px);
    l->setFont(f);
    return l;
}

// Also used with an empty text for the red error labels, which stay blank until a submit fills
// them.
QLabel* coloured(const QString& text, const QString& tone)
{
    auto* l = new QLabel(text);
    Theme::setTone(l, tone);
    return l;
}

// A chooser that reads as an entry: its value, or its prompt in muted grey.
void showChoice(QPushButton* b, const QString& text, bool empty)
{
    b->setText(text);
    // The style sheet matches on this property, and Qt does not restyle a widget when a dynamic
    // property changes. Unpolish and polish make it look again; without them a chosen value would
    // stay in the prompt's grey.
    b->setProperty("empty", empty);
    b->style()->unpolish(b);
    b->style()->polish(b);
}

QPushButton* chooser(const QString& name, const QString& icon, const QString& text, bool empty)
{
    // Built without a text: showChoice sets text and look together, so the first display and later
    // changes go the same way.
    auto* b = new QPushButton(Icons::icon(icon, Theme::mutedText(), 18), QString());
    b->setObjectName(name);
    b->setProperty("role", QStringLiteral("fieldBox"));
    b->setCursor(Qt::PointingHandCursor);
    showChoice(b, text, empty);
    return b;
}

// A date with its calendar icon; a click opens the calendar.
DateField* dateField(const QString& name)
{
    // Starts on today by the same clock that stretches the range's upper end, so the starting date
    // is never past that end.
    auto* d = new DateField(Clock::now().date());
    d->setObjectName(name);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setMinimumWidth(150);
    // The range reaches today even once today lies past its usual end.
    d->setRange(QDate(2020, 1, 1), std::max(QDate(2030, 1, 1), Clock::now().date()));
    return d;
}

// The sheet's column: heading with a close button, a scrolling body and the footer button.
QVBoxLayout* sheetLayout(OverlayHost* host, const QString& title, QPushButton* footer)
{
    // The footer goes into this outer column, below the scroll area, so it stays in view however
    // many cards the body holds. The column returned is the inner, scrolling one, which the sheets
    // fill.
    auto* outer = new QVBoxLayout(host->panel());
    if (host->options().placement == OverlayHost::Placement::Sheet) {
        // The bottom sheet's drag handle.
        auto* handle = new QFrame;
        handle->setObjectName(QStringLiteral("dragHandle"));
        handle->setFixedSize(40, 4);
        handle->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;")
                                  .arg(Theme::rgba(Theme::withAlpha(Theme::mutedText(), 0.4))));
        outer->addWidget(handle, 0, Qt::AlignHCenter);
    }
    auto* top = new QHBoxLayout;
    top->addWidget(jobWorkHeading(title, 18), 1);
    auto* close = new QToolButton;
    close->setObjectName(QStringLiteral("close"));
    close->setIcon(Icons::icon(QStringLiteral("close"), Theme::mutedText(), 20));
    // Rejecting closes the sheet without its submit callback, so nothing is written.
    QObject::connect(close, &QToolButton::clicked, host, &QDialog::reject);
    top->addWidget(close);
    outer->addLayout(top);
    auto* scroll = new QScrollArea;
    // Lets the body follow the viewport's width and grow as cards are added; otherwise it would
    // keep its own size inside the scroll area.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 8, 0);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    footer->setMinimumHeight(48);
    outer->addWidget(footer);
    return col;
}

} // namespace

// Serves both kinds of row in the pickers. A unit marks a product, whose non-empty parts are
// joined: brand "A", category "Yarn" and unit "kg" give "A • Yarn • kg", and without a brand "Yarn
// • kg". A row without a unit falls back to its phone, and with neither it has no subtitle.
std::optional<QString> jobWorkSubtitle(const Row& item)
{
    const QString unit = item.value(QStringLiteral("unit")).toString();
    if (!unit.isEmpty()) {
        QStringList parts;
        for (const char* key : {"brand_name", "category_name", "unit"}) {
            const QString v = item.value(QString::fromLatin1(key)).toString();
            if (!v.isEmpty())
                parts.append(v);
        }
        return parts.join(QStringLiteral(" • "));
    }
    const QString phone = item.value(QStringLiteral("phone")).toString();
    if (!phone.isEmpty())
        return phone;
    return std::nullopt;
}

// One picker for vendors, products and return products. The callers differ in title, list and
// callback; the search keys and subtitle are shared, so a change here reaches the three of them.
static void openJobWorkPicker(QWidget* parent, const QString& title, const Rows& items,
                              SearchableListModal::OnSelected onSelected)
{
    SearchableListModal::Options o;
    o.title = title;
    o.items = items;
    o.isDesktop = SearchableListModal::isDesktopFor(parent);
    o.searchHint = QStringLiteral("Search...");
    o.searchKeys = {QStringLiteral("name"), QStringLiteral("category_name"), QStringLiteral("brand_name")};
    o.subtitleBuilder = &jobWorkSubtitle;
    o.onSelected = std::move(onSelected);
    SearchableListModal::show(parent, o);
}

// ---- send ---------------------------------------------------------------

SendGoodsSheet::SendGoodsSheet(QWidget* anchor, bool isDesktop, Rows vendorList, Rows productList,
                               std::function<void(const Manufacturing::SendEntry&)> onSubmit)
    : OverlayHost(anchor, sheetOptions(isDesktop)), m_vendors(std::move(vendorList)), m_products(std::move(productList)),
      m_onSubmit(std::move(onSubmit))
{
    // Builds the fixed part of the sheet once. Only the product cards in m_rows are rebuilt later,
    // so the vendor, challan number and date keep their widgets while rows come and go.
    setObjectName(QStringLiteral("sendGoodsSheet"));
    auto* dispatch = new QPushButton(QStringLiteral("DISPATCH CHALLAN"));
    dispatch->setObjectName(QStringLiteral("dispatchChallan"));
    QVBoxLayout* col = sheetLayout(this, QStringLiteral("Send Goods to Vendor"), dispatch);
    col->addWidget(new QLabel(QStringLiteral("Select Vendor *")));
    m_vendor = chooser(QStringLiteral("vendorSelector"), QStringLiteral("business"), QStringLiteral("Tap to Select"), true);
    col->addWidget(m_vendor);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Challan No (Auto)")), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Date Sent")), 0, 1);
    m_challan = new QLineEdit;
    m_challan->setObjectName(QStringLiteral("challanController"));
    m_date = dateField(QStringLiteral("dateSent"));
    grid->addWidget(m_challan, 1, 0);
    grid->addWidget(m_date, 1, 1);
    col->addLayout(grid);
    col->addWidget(jobWorkHeading(QStringLiteral("Products to Send"), 15));
    m_rows = new QVBoxLayout;
    col->addLayout(m_rows);
    auto* add = new QPushButton(Icons::icon(QStringLiteral("add"), Brand::green, 18), QStringLiteral("Add Row"));
    add->setObjectName(QStringLiteral("addRow"));
    add->setProperty("variant", QStringLiteral("text"));
    col->addWidget(add, 0, Qt::AlignLeft);
    col->addStretch();
    connect(m_vendor, &QPushButton::clicked, this, &SendGoodsSheet::openVendorSelector);
    // The new row is the last, so its index is the size less one: with three rows after the click,
    // focus goes to "product2". The chooser exists by then because addItemRow has already rebuilt
    // the cards.
    connect(add, &QPushButton::clicked, this, [this] {
        addItemRow();
        KeyboardNav::focusAdded(findChild<QPushButton*>(QStringLiteral("product%1").arg(itemRows.size() - 1)));
    });
    connect(dispatch, &QPushButton::clicked, this, &SendGoodsSheet::submit);
    // Opens the sheet with one empty row. It comes after m_rows is made, since showRows fills that
    // layout.
    addItemRow();
}

void SendGoodsSheet::addItemRow()
{
    itemRows.append(ItemRow{});
    showRows();
}

// An index out of range removes nothing. The rebuild matters because the cards hold their
// position: after row 1 is removed, the former row 2 needs names and handlers for index 1.
void SendGoodsSheet::removeItemRow(int index)
{
    if (index >= 0 && index < itemRows.size())
        itemRows.removeAt(index);
    showRows();
}

// Draws the cards anew from itemRows, which is the real store of the entries. Text typed so far
// survives because each edit is written back to its row at once and the new fields start from
// there. Error texts do not survive; they return at the next submit.
void SendGoodsSheet::showRows()
{
    // takeAt hands over the layout item but not its widget, so the two are freed separately. The
    // card goes through deleteLater because this can run from a click on its own remove button,
    // and deleting the sender inside its signal would crash.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    for (int i = 0; i < itemRows.size(); ++i) {
        const ItemRow& r = itemRows[i];
        QVBoxLayout* c = nullptr;
        QFrame* card = CatalogueWidgets::formCard(QString(), &c);
        auto* top = new QHBoxLayout;
        // A chosen product reads with its unit, as in "Cotton (kg)", or by name alone if it has
        // none. Whether there is a product id, not a name, decides between value and prompt.
        auto* product = chooser(QStringLiteral("product%1").arg(i), QStringLiteral("inventory_2"),
                                r.productId ? (r.unit.isEmpty() ? r.productName
                                                                : r.productName + QStringLiteral(" (") + r.unit
                                                                      + QStringLiteral(")"))
                                            : QStringLiteral("Tap to Select Product *"),
                                !r.productId);
        top->addWidget(product, 1);
        auto* remove = new QToolButton;
        remove->setObjectName(QStringLiteral("removeRow%1").arg(i));
        remove->setIcon(Icons::icon(QStringLiteral("delete"), Brand::red, 20));
        top->addWidget(remove);
        c->addLayout(top);
        auto* fields = new QGridLayout;
        fields->addWidget(new QLabel(r.unit.isEmpty() ? QStringLiteral("Qty") : QStringLiteral("Qty (") + r.unit + QStringLiteral(")")), 0, 0);
        fields->addWidget(new QLabel(r.unit.isEmpty() ? QStringLiteral("Labor Rate (₹)")
                                                      : QStringLiteral("Labor Rate / ") + r.unit + QStringLiteral(" (₹)")),
                          0, 1);
        // The stored text goes in before the signal is connected, so filling the field does not
        // count as typing.
        auto* qty = new QLineEdit(r.qty);
        qty->setObjectName(QStringLiteral("qty%1").arg(i));
        auto* rate = new QLineEdit(r.rate);
        rate->setObjectName(QStringLiteral("rate%1").arg(i));
        fields->addWidget(qty, 1, 0);
        fields->addWidget(rate, 1, 1);
        // Left empty here and found again by name in submit, so the name must keep matching the
        // pattern used there.
        auto* qtyError = coloured(QString(), QStringLiteral("red"));
        qtyError->setObjectName(QStringLiteral("qtyError%1").arg(i));
        auto* rateError = coloured(QString(), QStringLiteral("red"));
        rateError->setObjectName(QStringLiteral("rateError%1").arg(i));
        fields->addWidget(qtyError, 2, 0);
        fields->addWidget(rateError, 2, 1);
        c->addLayout(fields);
        m_rows->addWidget(card);
        connect(product, &QPushButton::clicked, this, [this, i] { openProductSelector(i); });
        connect(remove, &QToolButton::clicked, this, [this, i] { removeItemRow(i); });
        // The index is checked because a removed card lives on until the event loop deletes it,
        // and by then its row may be gone.
        connect(qty, &QLineEdit::textChanged, this, [this, i](const QString& t) {
            if (i < itemRows.size())
                itemRows[i].qty = t;
        });
        connect(rate, &QLineEdit::textChanged, this, [this, i](const QString& t) {
            if (i < itemRows.size())
                itemRows[i].rate = t;
        });
    }
}

void SendGoodsSheet::openVendorSelector()
{
    openJobWorkPicker(this, QStringLiteral("Select Vendor"), m_vendors,
                      [this](const QVariant& id, const QString& text, const Row&) {
                          // An id that can't be read becomes -1 and leaves accountId empty, so
                          // submit goes on asking for a vendor. Zero counts as an id.
                          const qint64 v = Format::readInt(id, -1);
                          accountId = v >= 0 ? std::optional(v) : std::nullopt;
                          vendorName = text;
                          showChoice(m_vendor, text, false);
                      });
}

void SendGoodsSheet::openProductSelector(int row)
{
    openJobWorkPicker(this, QStringLiteral("Select Product"), m_products,
                      [this, row](const QVariant& id, const QString& text, const Row& item) {
                          // The choice arrives after the picker was opened, so the row is looked
                          // up again by index and the choice dropped if the list has become
                          // shorter.
                          if (row >= itemRows.size())
                              return;
                          const qint64 p = Format::readInt(id, -1);
                          itemRows[row].productId = p >= 0 ? std::optional(p) : std::nullopt;
                          itemRows[row].productName = text;
                          itemRows[row].unit = item.value(QStringLiteral("unit")).toString();
                          // A rebuild, not just a new button text: the unit also appears in the
                          // quantity and rate labels of the card.
                          showRows();
                      });
}

// Checks in order: the figures of the rows, then the vendor, then that at least one row has a
// product. Each failure returns with the sheet open and the entries kept, and nothing is sent
// until the three pass.
void SendGoodsSheet::submit()
{
    bool valid = true;
    for (int i = 0; i < itemRows.size(); ++i) {
        // The label pattern doubles as the choice of check. For row 2, "qtyError%1" becomes
        // "qtyError2" and its prefix selects the quantity rule; "rateError2" gets the rate rule.
        for (const auto& [key, text] : {std::pair{QStringLiteral("qtyError%1"), itemRows[i].qty},
                                        std::pair{QStringLiteral("rateError%1"), itemRows[i].rate}}) {
            auto* label = findChild<QLabel*>(key.arg(i));
            const bool empty = text.isEmpty();
            const QString problem = empty ? QStringLiteral("Req")
                                          : key.startsWith(QLatin1String("qty")) ? Bounds::quantityText(text)
                                                                                 : Bounds::rateText(text);
            // Written even when there is no problem, which clears the message of an earlier try.
            if (label)
                label->setText(problem);
            // The loop doesn't stop at the first problem, so one submit marks each faulty field.
            valid = valid && problem.isEmpty();
        }
    }
    if (!valid)
        return;
    if (!accountId) {
        Notice::show(this, QStringLiteral("Please select a vendor"));
        return;
    }
    Manufacturing::SendEntry entry;
    entry.accountId = accountId;
    entry.dateSent = m_date->date();
    entry.challanNo = m_challan->text().trimmed();
    for (const ItemRow& r : itemRows)
        if (r.productId)
            entry.items.append({*r.productId, Bounds::typedAtSave(r.qty), Bounds::typedAtSave(r.rate)});
    if (entry.items.isEmpty()) {
        Notice::show(this, QStringLiteral("Please add at least one product to send"));
        return;
    }
    // Copied to a local, like the entry, so both are still there if closing frees the sheet.
    // Closing comes first so that the callback acts on the screen, not under an open sheet.
    auto onSubmit = m_onSubmit;
    accept();
    onSubmit(entry);
}

// ---- receive ------------------------------------------------------------

QList<ReceiveGoodsSheet::ReceiveLine> ReceiveGoodsSheet::initItems(const Row& order)
{
    // Turns the order's items into lines to receive, leaving out those with nothing pending, so a
    // partly received order shows just what is still out.
    QList<ReceiveLine> lines;
    for (const QVariant& v : order.value(QStringLiteral("items")).toList()) {
        const Row item = v.toMap();
        const double pending = Manufacturing::pendingOf(item);
        // Written as a negation so that a pending figure that is not a number is skipped too;
        // "pending <= 0" would let it through.
        if (!(pending > 0))
            continue;
        ReceiveLine l;
        l.itemId = Format::readInt(item.value(QStringLiteral("id")), 0);
        const QVariant name = item.value(QStringLiteral("product_name"));
        l.productName = name.isNull() ? QStringLiteral("Unknown") : name.toString();
        const QVariant pid = item.value(QStringLiteral("product_id"));
        // Without a product id the return product stays unset, and submit sends it as 0.
        if (!pid.isNull())
            l.returnProductId = Format::readInt(pid, 0);
        // Unlike the heading, which falls back to "Unknown", a missing name stays empty here,
        // because showLines takes empty as the sign to show the "Select Product" prompt.
        l.returnProductName = name.isNull() ? QString() : name.toString();
        l.jobRate = item.value(QStringLiteral("job_rate"));
        l.pending = pending;
        lines.append(l);
    }
    return lines;
}

// receiveLines is built from jobWorkOrder, which m_order then moves from. Members are initialised
// in the order of their declaration in the class, not of this list, so receiveLines must stay
// declared before m_order or it would read an emptied order.
ReceiveGoodsSheet::ReceiveGoodsSheet(QWidget* anchor, bool isDesktop, Row jobWorkOrder, Rows productList,
                                     std::function<void(const Manufacturing::ReceiveEntry&)> onSubmit)
    : OverlayHost(anchor, sheetOptions(isDesktop)), receiveLines(initItems(jobWorkOrder)), m_order(std::move(jobWorkOrder)),
      m_products(std::move(productList)), m_onSubmit(std::move(onSubmit))
{
    setObjectName(QStringLiteral("receiveGoodsSheet"));
    // "&&": a single ampersand would be taken as a shortcut marker and vanish.
    auto* receive = new QPushButton(QStringLiteral("RECEIVE && UPDATE ACCOUNTS"));
    receive->setObjectName(QStringLiteral("receiveUpdateAccounts"));
    receive->setProperty("variant", QStringLiteral("emerald"));
    QVBoxLayout* col = sheetLayout(this, QStringLiteral("Receive Goods Inward"), receive);
    auto* note = coloured(
        QStringLiteral("Quantities entered here will add to inventory and generate a labor payable for the vendor."),
        QStringLiteral("blue"));
    note->setWordWrap(true);
    col->addWidget(note);
    col->addWidget(new QLabel(QStringLiteral("Date Received *")));
    m_date = dateField(QStringLiteral("dateReceived"));
    col->addWidget(m_date);
    m_lines = new QVBoxLayout;
    col->addLayout(m_lines);
    col->addStretch();
    connect(receive, &QPushButton::clicked, this, &ReceiveGoodsSheet::submit);
    showLines();
}

// Rebuilds the cards from receiveLines, at first and after a return product is chosen. Quantities
// typed before that are kept, as the fields write them back to the lines.
void ReceiveGoodsSheet::showLines()
{
    while (QLayoutItem* item = m_lines->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    // Emptied with the cards and refilled in the same loop, so m_errors[i] belongs to
    // receiveLines[i]. submit indexes it on that basis, and a label left out would shift the
    // messages or run past the end.
    m_errors.clear();
    for (int i = 0; i < receiveLines.size(); ++i) {
        const ReceiveLine& l = receiveLines[i];
        QVBoxLayout* c = nullptr;
        QFrame* card = CatalogueWidgets::formCard(QString(), &c);
        c->addWidget(jobWorkHeading(l.productName, 14));
        auto* figures = new QHBoxLayout;
        figures->addWidget(new QLabel(QStringLiteral("Sent Rate: ₹") + Format::plain(l.jobRate) + QStringLiteral("/pc")), 1);
        figures->addWidget(coloured(QStringLiteral("Pending: ") + Format::plain(l.pending), QStringLiteral("red")));
        c->addLayout(figures);
        auto* rule = new QFrame;
        rule->setObjectName(QStringLiteral("divider"));
        rule->setFixedHeight(1);
        rule->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(Theme::rgba(Theme::divider())));
        c->addWidget(rule);
        c->addWidget(new QLabel(QStringLiteral("Return to Inventory As:")));
        auto* returnAs = chooser(QStringLiteral("returnProduct%1").arg(i), QStringLiteral("edit"),
                                 l.returnProductName.isEmpty() ? QStringLiteral("Select Product") : l.returnProductName,
                                 l.returnProductName.isEmpty());
        c->addWidget(returnAs);
        // The maximum is only announced here; submit enforces it.
        c->addWidget(new QLabel(QStringLiteral("Receiving Now (Max ") + Format::plain(l.pending) + QStringLiteral(")")));
        auto* qty = new QLineEdit(l.qty);
        qty->setObjectName(QStringLiteral("receiveQty%1").arg(i));
        // The quantity coming back, in green.
        qty->setStyleSheet(QStringLiteral("QLineEdit { color: %1; font-weight: 700; border-color: %1; }")
                               .arg(Theme::rgba(Brand::green)));
        c->addWidget(qty);
        auto* error = coloured(QString(), QStringLiteral("red"));
        c->addWidget(error);
        m_errors.append(error);
        m_lines->addWidget(card);
        connect(returnAs, &QPushButton::clicked, this, [this, i] { openReturnProductSelector(i); });
        connect(qty, &QLineEdit::textChanged, this, [this, i](const QString& t) {
            if (i < receiveLines.size())
                receiveLines[i].qty = t;
        });
    }
}

// Goods may come back as another product than the one sent. Only the return product changes;
// itemId still names the order line whose pending quantity is being received.
void ReceiveGoodsSheet::openReturnProductSelector(int line)
{
    openJobWorkPicker(this, QStringLiteral("Select Return Product"), m_products,
                      [this, line](const QVariant& id, const QString& text, const Row&) {
                          if (line >= receiveLines.size())
                              return;
                          const qint64 p = Format::readInt(id, -1);
                          receiveLines[line].returnProductId = p >= 0 ? std::optional(p) : std::nullopt;
                          receiveLines[line].returnProductName = text;
                          // Redraws the chooser with the new name; the messages of the last submit
                          // go with the old cards.
                          showLines();
                      });
}

// Takes a partial receipt: a line may stay blank or at zero, provided some line has a quantity
// above zero and none exceeds its pending amount.
void ReceiveGoodsSheet::submit()
{
    bool valid = true;
    for (int i = 0; i < receiveLines.size(); ++i) {
        const ReceiveLine& l = receiveLines[i];
        const QString typo = Bounds::quantityText(l.qty);
        // The limit itself is allowed. With 8 pending, 8 passes and 10 is refused with "Max 8". A
        // blank is not compared.
        const bool over = !l.qty.isEmpty() && Bounds::typed(l.qty) > l.pending;
        // A text that is no valid quantity is reported before the limit, as comparing it would
        // mean little. An empty string clears an earlier message.
        m_errors[i]->setText(!typo.isEmpty() ? typo : over ? QStringLiteral("Max ") + Format::plain(l.pending) : QString());
        valid = valid && typo.isEmpty() && !over;
    }
    if (!valid)
        return;
    Manufacturing::ReceiveEntry entry;
    entry.orderId = Format::readInt(m_order.value(QStringLiteral("id")), 0);
    entry.dateReceived = m_date->date();
    bool any = false;
    for (const ReceiveLine& l : receiveLines) {
        const double q = Bounds::typedAtSave(l.qty);
        any = any || q > 0;
        // Lines with no quantity are passed on as well, so the entry has one item for each line
        // shown, in the same order.
        entry.items.append({l.itemId, l.returnProductId.value_or(0), q});
    }
    if (!any) {
        Notice::show(this, QStringLiteral("Please enter quantity for at least one item."));
        return;
    }
    auto onSubmit = m_onSubmit;
    accept();
    onSubmit(entry);
}

// ---- register -----------------------------------------------------------

JobWorksScreen::JobWorksScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("jobWorksScreen"));
    m_frame = new RegisterFrame;
    m_frame->setSearch(QStringLiteral("Search by vendor or challan..."));
    m_frame->setEmptyText(QStringLiteral("No job works found."), QStringLiteral("precision_manufacturing"));
    m_frame->setColumns(
        {{QStringLiteral("Challan & Date"), false, 170},
         {QStringLiteral("Vendor")},
         {QStringLiteral("Labor Payable (₹)"), true},
         {QStringLiteral("Status")},
         {QStringLiteral("Actions")}},
        [this](const Row& row, int column) -> RegisterCell {
            // Worked out before the switch because two columns depend on it. An order without a
            // status counts as pending, so it gets the muted chip and can be received.
            const QVariant statusValue = row.value(QStringLiteral("status"));
            const QString status = statusValue.isNull() ? QStringLiteral("Pending") : statusValue.toString();
            switch (column) {
            case 0: {
                const QVariant ch = row.value(QStringLiteral("challan_no"));
                return RegisterCell::twoLines(ch.isNull() ? QStringLiteral("-") : ch.toString(),
                                              QStringLiteral("Sent: ") + row.value(QStringLiteral("date_sent")).toString(),
                                              Theme::mutedText());
            }
            case 1: {
                const QVariant v = row.value(QStringLiteral("vendor_name"));
                return RegisterCell::iconText(QStringLiteral("precision_manufacturing"), Theme::mutedText(),
                                              v.isNull() ? QStringLiteral("Unknown Vendor") : v.toString());
            }
            case 2: {
                // A cost that is absent or can't be read shows as "₹0.00".
                double cost = 0;
                RegisterCell c = RegisterCell::plain(
                    QStringLiteral("₹")
                    + (Format::tryReadNumber(row.value(QStringLiteral("total_job_cost")), &cost) ? Format::fixed2(cost)
                                                                                                 : QStringLiteral("0.00")));
                c.color = Brand::red;
                return c;
            }
            case 3:
                return RegisterCell::chipOf(status, status == QLatin1String("Partial")     ? Brand::amber
                                                    : status == QLatin1String("Completed") ? Brand::emerald
                                                                                           : Brand::muted);
            default:
                // A completed order has nothing left to receive, so a plain note takes the place
                // of the button. Any other status, known or not, keeps the Receive action.
                if (status == QLatin1String("Completed")) {
                    RegisterCell done = RegisterCell::iconText(QStringLiteral("check_circle"), Brand::emerald,
                                                               QStringLiteral("All Received"), true);
                    done.color = Brand::emerald;
                    return done;
                }
                // The row is captured by copy, since the reference is good only for this call and
                // the click comes later. The sheet thus works from the order as the table showed
                // it.
                return RegisterCell::buttons({RegisterAction::worded(QStringLiteral("download"), QStringLiteral("Receive"),
                                                                     Brand::emerald, [this, row] { openReceiveModal(row); },
                                                                     true)});
            }
        });
    m_frame->setLoader(RegisterFrame::pageLoader(&Manufacturing::loadJobWorkOrdersPage),
                       QStringLiteral("Error fetching offline job works: "));
    QPushButton* send = RegisterFrame::floatingButton(QStringLiteral("Send Goods"), [this] { openSendModal(); });
    send->setIcon(Icons::icon(QStringLiteral("local_shipping"), Qt::white, 20));
    RegisterFrame::mount(this, CatalogueWidgets::centred(m_frame, 900), QStringLiteral("Job Work (Subcontract)"),
                         QStringLiteral("Job Work (Subcontract)"), send);
    fetchJobWorks();
}

// Starts two loads that finish independently: the orders through the frame, and the vendors and
// products for the sheets. Neither waits for the other.
void JobWorksScreen::fetchJobWorks()
{
    m_frame->reload();
    auto future = LocalDatabaseService::instance().run([](DatabaseHandle& db) { return Manufacturing::loadJobWorkChoices(db); });
    whenFinished(this, future, [this](QFuture<Manufacturing::JobWorkData> f) {
        // On a failure there is no value and the lists of the last good load stay in use.
        if (const auto d = valueOf(f, QStringLiteral("Error fetching offline job works: "))) {
            m_vendors = d->vendors;
            m_products = d->products;
        }
    });
}

// The sheet gets its own copies of the vendor and product lists, so a reload does not change the
// choices of one already open. The sheet is returned still open; its result comes through the
// callback.
SendGoodsSheet* JobWorksScreen::openSendModal()
{
    auto* sheet = new SendGoodsSheet(this, SearchableListModal::isDesktopFor(this), m_vendors, m_products,
                                     [this](const Manufacturing::SendEntry& e) { submitSend(e); });
    // A challan typed in the sheet asks before the sheet is closed without it.
    TypedEntries::watch(sheet->panel());
    sheet->open();
    return sheet;
}

ReceiveGoodsSheet* JobWorksScreen::openReceiveModal(const Row& order)
{
    auto* sheet = new ReceiveGoodsSheet(this, SearchableListModal::isDesktopFor(this), order, m_products,
                                        [this](const Manufacturing::ReceiveEntry& e) { submitReceive(e); });
    // Here it is the typed quantities that closing the sheet would lose. The watch is set once the
    // constructor has built the fields.
    TypedEntries::watch(sheet->panel());
    sheet->open();
    return sheet;
}

void JobWorksScreen::submitSend(const Manufacturing::SendEntry& entry)
{
    // Read here and copied into the job, so the write belongs to the tenant current at submit,
    // even if that changes before the job runs.
    const qint64 tenant = Preferences::currentTenantId();
    // The sheet has closed: the screen is held, so a second Enter on its
    // button reaches nothing that would open another.
    HeldWrite::run(
        this, [entry, tenant](DatabaseHandle& db) { return Manufacturing::dispatchJobWork(db, entry, tenant); },
        [this](const Outcome& o) { finishSave(o); });
}

void JobWorksScreen::submitReceive(const Manufacturing::ReceiveEntry& entry)
{
    const qint64 tenant = Preferences::currentTenantId();
    // The same held write as for sending, ending in finishSave as well, so both kinds of save
    // report and reload alike.
    HeldWrite::run(
        this, [entry, tenant](DatabaseHandle& db) { return Manufacturing::receiveJobWork(db, entry, tenant); },
        [this](const Outcome& o) { finishSave(o); });
}

void JobWorksScreen::finishSave(const Outcome& o)
{
    // When the outcome is not reported as a success, the register stays as it is: nothing was
    // saved that it would have to show.
    if (SaveEnding::report(this, o, o.message)) {
        // Given before the reload, so the frame knows which order to look for when the new rows
        // arrive.
        m_frame->followSaved(o.id); // the order sent or received
        fetchJobWorks();
    }
}
