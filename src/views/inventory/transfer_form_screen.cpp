/*
 * Builds the form that moves products between two godowns and saves the transfer. Widgets write
 * each choice and each typed quantity into m_state, and saving reads the entry from there, not
 * from the widgets. Every item row exists twice, as data in m_state.items and as widgets in
 * m_rows, and addItemRow and removeItemRow change both lists together so that one index fits both.
 * The godown and product lists arrive later through initForm, which also adds the first row.
 */
#include "views/inventory/transfer_form_screen.h"

#include "services/async.h"
#include "services/clock.h"
#include "services/format.h"
#include "services/local_db_service.h"
#include "services/preferences.h"
#include "ui/icons.h"
#include "ui/keyboard_nav.h"
#include "ui/notice.h"
#include "ui/theme.h"
#include "widgets/catalogue_widgets.h"
#include "widgets/form_frame.h"

#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// Copies the figures as they were when the product list was loaded. The stock is the product's
// sum, so it does not change with the source godown chosen above.
void TransferFormScreenState::choose(ItemRow& row, const Row& product)
{
    row.productId = idFromText(product.value(QStringLiteral("id")));
    row.productName = product.value(QStringLiteral("name")).toString();
    row.unit = product.value(QStringLiteral("unit")).toString();
    row.currentStock = Format::readNumber(product.value(QStringLiteral("current_stock")));
}

QString TransferFormScreenState::availableText(const ItemRow& row)
{
    return QStringLiteral("Available Stock: ") + Format::plain(row.currentStock) + QLatin1Char(' ') + row.unit;
}

// Rows without a product are passed on with an empty id instead of being dropped, so checkTransfer
// gets to judge them.
InventoryService::TransferEntry TransferFormScreenState::entry() const
{
    InventoryService::TransferEntry e;
    e.fromGodownId = fromId;
    e.toGodownId = toId;
    for (const ItemRow& r : items)
        e.lines.append(InventoryService::TransferLine{r.productId, r.quantity});
    return e;
}

TransferFormScreen::TransferFormScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("transferFormScreen"));
    m_frame = FormFrame::fillFramed(this, QStringLiteral("New Godown Transfer"), QStringLiteral("Godown Transfers"), 800);

    // Routing: two godown pickers with an arrow between them.
    QVBoxLayout* routeCol = nullptr;
    QFrame* route = CatalogueWidgets::formCard(QStringLiteral("Transfer Routing"), &routeCol);
    // One handler serves both pickers, with source choosing the side. m_from and m_to are still
    // null here, which is fine because they are read only when a godown has been picked. The
    // godown list is likewise read at the click, after initForm has had time to fill it.
    auto pickGodown = [this](const QString& title, bool source) {
        m_frame->openPicker(title, m_state.godowns, [this, source](const QVariant& id, const QString& name) {
            (source ? m_state.fromId : m_state.toId) = idFromText(id);
            (source ? m_state.fromName : m_state.toName) = name;
            (source ? m_from : m_to)->setValue(name);
        });
    };
    FormField* from = m_frame->pickBox(QStringLiteral("fromGodown"), QStringLiteral("FROM Godown *"),
                                       QStringLiteral("Select Source"),
                                       [pickGodown] { pickGodown(QStringLiteral("Source Godown"), true); },
                                       QStringLiteral("outbox"));
    FormField* to = m_frame->pickBox(QStringLiteral("toGodown"), QStringLiteral("TO Godown *"),
                                     QStringLiteral("Select Destination"),
                                     [pickGodown] { pickGodown(QStringLiteral("Destination Godown"), false); },
                                     QStringLiteral("move_to_inbox"));
    m_from = FormFrame::pickBoxOf(from);
    m_to = FormFrame::pickBoxOf(to);
    auto* routeLine = new QHBoxLayout;
    routeLine->setSpacing(12);
    routeLine->addWidget(from, 1);
    auto* arrow = new QLabel;
    arrow->setPixmap(Icons::pixmap(QStringLiteral("arrow_forward"), Brand::green, 24));
    routeLine->addWidget(arrow, 0, Qt::AlignVCenter);
    routeLine->addWidget(to, 1);
    routeCol->addLayout(routeLine);
    m_frame->addWidget(route);

    // Items: a heading with "Add Item", the column captions, then one line per row.
    QVBoxLayout* itemsCol = nullptr;
    QFrame* items = CatalogueWidgets::formCard(QString(), &itemsCol);
    auto* add = new QPushButton(Icons::icon(QStringLiteral("add"), Brand::green, 18), QStringLiteral("Add Item"));
    add->setObjectName(QStringLiteral("addItem"));
    add->setProperty("variant", QStringLiteral("text"));
    add->setCursor(Qt::PointingHandCursor);
    // addItemRow appends, so the last entry is the new row and its product box takes the focus.
    connect(add, &QPushButton::clicked, this, [this] {
        addItemRow();
        KeyboardNav::focusAdded(m_rows.last().product);
    });
    auto* addLine = new QHBoxLayout;
    auto* itemsHeading = new QLabel(QStringLiteral("Items to Transfer"));
    itemsHeading->setObjectName(QStringLiteral("sectionHeading"));
    addLine->addWidget(itemsHeading);
    addLine->addStretch();
    addLine->addWidget(add);
    itemsCol->addLayout(addLine);
    m_rowsHeader = new QWidget;
    auto* header = new QHBoxLayout(m_rowsHeader);
    header->setContentsMargins(0, 0, 0, 0);
    auto caption = [](const QString& text) {
        auto* l = new QLabel(text);
        QFont f = l->font();
        f.setBold(true);
        f.setPixelSize(12);
        l->setFont(f);
        Theme::setTone(l, QStringLiteral("muted"));
        return l;
    };
    // The stretches 4 and 2 repeat those of an item row, and the 40 pixels stand in for its delete
    // button, so the captions sit over their columns. Change them together with addItemRow.
    header->addWidget(caption(QStringLiteral("Select Product")), 4);
    header->addWidget(caption(QStringLiteral("Transfer Quantity")), 2);
    header->addSpacing(40);
    // Captions without rows would hang in the air; renumber shows them once a row exists.
    m_rowsHeader->hide();
    itemsCol->addWidget(m_rowsHeader);
    m_rowsColumn = new QVBoxLayout;
    m_rowsColumn->setSpacing(10);
    itemsCol->addLayout(m_rowsColumn);
    m_frame->addWidget(items);

    m_frame->addButtonRight(m_frame->saveButton(QStringLiteral("RECORD TRANSFER"), [this] { saveTransfer(); }, 250, 48));
    m_frame->column()->addStretch();
    initForm();
}

// Reads both lists in one database task and returns them in one struct, so the form receives both
// or neither. Each successful call also appends a blank row, so calling it again adds to the rows
// already there.
void TransferFormScreen::initForm()
{
    struct Loaded {
        Rows godowns;
        Rows products;
    };
    auto future = LocalDatabaseService::instance().run([](DatabaseHandle& db) {
        return Loaded{InventoryService::loadGodowns(db), InventoryService::loadTransferProducts(db)};
    });
    whenFinished(this, future, [this](QFuture<Loaded> f) {
        if (const auto loaded = valueOf(f, QStringLiteral("Error loading offline transfer dependencies: "))) {
            m_state.godowns = loaded->godowns;
            m_state.products = loaded->products;
            addItemRow();
        }
        // Stands outside the success branch so that a failed read also ends the loading state.
        m_frame->setLoading(false);
    });
}

// Appends a blank item to the state and builds its widgets. The handlers look up their row at the
// moment they run, because its index changes when an earlier row is removed.
void TransferFormScreen::addItemRow()
{
    m_state.items.append(TransferFormScreenState::ItemRow{});
    RowWidgets w;
    w.line = new QWidget;
    auto* line = new QHBoxLayout(w.line);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    auto* productCol = new QVBoxLayout;
    productCol->setSpacing(4);
    w.product = new PickBox(QStringLiteral("Tap to Select Product *"), QStringLiteral("inventory_2"));
    w.stock = new QLabel;
    QFont small = w.stock->font();
    small.setPixelSize(12);
    w.stock->setFont(small);
    Theme::setTone(w.stock, QStringLiteral("darkOrange"));
    w.stock->hide();
    productCol->addWidget(w.product);
    productCol->addWidget(w.stock);
    line->addLayout(productCol, 4);
    // The starting text must equal the default of ItemRow::quantity: textChanged is connected
    // further down, so this first value is never reported to the state.
    auto* qty = new QLineEdit(QStringLiteral("1"));
    qty->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Quantity and delete stand level with the product box and as high.
    const int boxHeight = qMax(w.product->minimumHeight(), w.product->sizeHint().height());
    qty->setFixedHeight(boxHeight);
    w.quantity = new FormField(QString(), qty);
    // Reads the field when the check runs, so it judges the text as it stands then.
    w.quantity->setCheck([qty] { return InventoryService::quantityProblem(qty->text()); });
    line->addWidget(w.quantity, 2, Qt::AlignTop);
    w.remove = new QToolButton;
    QToolButton* remove = w.remove;
    remove->setIcon(Icons::icon(QStringLiteral("delete"), Brand::red, 22));
    remove->setToolTip(QStringLiteral("Remove Item"));
    remove->setCursor(Qt::PointingHandCursor);
    remove->setAutoRaise(true);
    remove->setFixedSize(40, boxHeight);
    line->addWidget(remove, 0, Qt::AlignTop);
    m_rowsColumn->addWidget(w.line);

    // The line widget identifies the row for as long as it exists. With three rows, removing the
    // first turns index 2 into 1, and a number captured here would then point past the end or at
    // another row.
    QWidget* key = w.line;
    auto indexOf = [this, key] {
        for (int i = 0; i < m_rows.size(); ++i)
            if (m_rows.at(i).line == key)
                return i;
        return -1;
    };
    connect(w.product, &QPushButton::clicked, this, [this, indexOf] {
        m_frame->openPicker(QStringLiteral("Select Product"), m_state.products,
                            [this, indexOf](const QVariant& id, const QString&) {
                                const int i = indexOf();
                                // The row is no longer in the list, so there is nothing to fill.
                                if (i < 0)
                                    return;
                                // The picker returns only an id and a name, so the full product is
                                // searched for by id to get its unit and stock.
                                for (const Row& p : m_state.products) {
                                    if (p.value(QStringLiteral("id")) != id)
                                        continue;
                                    TransferFormScreenState::ItemRow& row = m_state.items[i];
                                    TransferFormScreenState::choose(row, p);
                                    m_rows[i].product->setValue(row.productName);
                                    m_rows[i].stock->setText(TransferFormScreenState::availableText(row));
                                    m_rows[i].stock->show();
                                    break;
                                }
                            });
    });
    connect(qty, &QLineEdit::textChanged, this, [this, indexOf](const QString& t) {
        const int i = indexOf();
        if (i >= 0)
            m_state.items[i].quantity = t;
    });
    connect(remove, &QToolButton::clicked, this, [this, indexOf] {
        const int i = indexOf();
        if (i >= 0)
            removeItemRow(i);
    });
    // indexOf can find the row only from here on, which is early enough because the handlers run
    // on later user input.
    m_rows.append(w);
    renumber();
}

// An index outside the list is ignored, which matters because the method is public.
void TransferFormScreen::removeItemRow(int index)
{
    if (index < 0 || index >= m_rows.size())
        return;
    m_state.items.removeAt(index);
    RowWidgets w = m_rows.takeAt(index);
    // Deletion is deferred because the call usually comes from a click on the button inside this
    // very widget. Deleting it at once would destroy the sender during its own signal.
    w.line->deleteLater();
    renumber();
}

// Object names follow the position: after the first row is removed, the former product_1 becomes
// product_0. It therefore has to run after each change to m_rows, and it also shows or hides the
// captions.
void TransferFormScreen::renumber()
{
    m_rowsHeader->setVisible(!m_rows.isEmpty());
    for (int i = 0; i < m_rows.size(); ++i) {
        m_rows[i].product->setObjectName(QStringLiteral("product_%1").arg(i));
        m_rows[i].quantity->lineEdit()->setObjectName(QStringLiteral("qtyCtrl_%1").arg(i));
        m_rows[i].quantity->errorLabel()->setObjectName(QStringLiteral("qtyCtrl_%1Error").arg(i));
        m_rows[i].remove->setObjectName(QStringLiteral("removeItem_%1").arg(i));
    }
}

// Saves in stages, each of which can stop it: the fields are judged first, then the transfer as a
// whole, and only then does the frame enter its saving state. A refusal therefore leaves the form
// open for correction.
void TransferFormScreen::saveTransfer()
{
    if (m_frame->isSaving())
        return;
    bool valid = m_frame->validate();
    for (const RowWidgets& row : m_rows)
        valid = row.quantity->judge() && valid;
    if (!valid)
        return;
    const InventoryService::TransferEntry entry = m_state.entry();
    const QString refusal = InventoryService::checkTransfer(entry);
    if (!refusal.isEmpty()) {
        Notice::show(this, refusal);
        return;
    }
    if (!m_frame->beginSave())
        return;
    // Tenant, user and time are read before the task starts and copied into it, so the record
    // carries the values from the moment of saving, however long the task waits.
    const qint64 tenant = Preferences::currentTenantId();
    const std::optional<qint64> user = Preferences::getInt(QString::fromLatin1(PrefKeys::userId));
    const QDateTime now = Clock::now();
    std::optional<qint64> userId;
    // A stored id of zero or below counts as no user, and the transfer is then saved without one.
    if (user && *user > 0)
        userId = *user;
    m_frame->finishSave(LocalDatabaseService::instance().run([entry, tenant, userId, now](DatabaseHandle& db) {
                            return InventoryService::saveTransfer(db, entry, tenant, userId, now);
                        }),
                        QStringLiteral("Transfer recorded successfully!"));
}
