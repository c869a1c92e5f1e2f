/*
 * Shows bag movements and bag types in two registers under tabs, with three totals above them. A
 * ledger load reads the totals and the newest balance on the database thread, then a window of
 * rows; when it finishes, the totals go to the cards and a read of the form's parties begins.
 * Opening a form waits for that read and hands the form copies of the parties and bag types.
 * Saving a bag type ends in a reload of both registers. The registers must be built before the
 * body, which takes them in.
 */
#include "views/mandi/bardana_screen.h"

#include "services/async.h"
#include "widgets/save_ending.h"
#include "services/format.h"
#include "services/local_db_service.h"
#include "services/preferences.h"
#include "ui/held_keys.h"
#include "ui/icons.h"
#include "ui/notice.h"
#include "ui/theme.h"
#include "views/mandi/bag_type_dialog.h"
#include "views/mandi/bardana_form_screen.h"
#include "widgets/form_frame.h"
#include "widgets/register_frame.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// A total of the ledger: a caption with its icon in the card's tone, which
// also marks the card's left edge, above the value in large heavy type.
QFrame* bardanaSummaryCard(const QString& caption, const QString& icon, const QColor& colour, const QString& tone,
                    QLabel** value, const QString& name)
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("card"));
    auto* lay = new QHBoxLayout(card);
    // No left margin, so the coloured strip touches the card's edge; the column beside it brings
    // its own 12 pixels of space.
    lay->setContentsMargins(0, 0, 12, 0);
    auto* edge = new QFrame;
    edge->setFixedWidth(4);
    // A plain child frame does not paint its palette's Window colour by itself, so without this
    // the strip would not show.
    edge->setAutoFillBackground(true);
    QPalette ep = edge->palette();
    ep.setColor(QPalette::Window, colour);
    edge->setPalette(ep);
    lay->addWidget(edge);
    auto* col = new QVBoxLayout;
    col->setContentsMargins(12, 12, 0, 12);
    col->setSpacing(4);
    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    auto* glyph = new QLabel;
    glyph->setPixmap(Icons::pixmap(icon, colour, 18));
    auto* cap = new QLabel(caption);
    cap->setObjectName(name + QStringLiteral("Caption"));
    cap->setProperty("role", QStringLiteral("caption"));
    cap->setProperty("tone", tone);
    head->addWidget(glyph);
    head->addWidget(cap, 1);
    *value = new QLabel;
    (*value)->setObjectName(name);
    (*value)->setProperty("role", QStringLiteral("bigFigure"));
    // The label has already been handed back through value and starts without text; showTotals()
    // fills it later.
    col->addLayout(head);
    col->addWidget(*value);
    lay->addLayout(col, 1);
    return card;
}

QString commissionText(double amount)
{
    return QStringLiteral("₹") + Format::plain(QVariant(amount));
}

} // namespace

BardanaScreen::BardanaScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("bardanaScreen"));
    // Both registers have to exist before buildBody(), which moves the ledger's search field into
    // the tab bar and stacks the two frames.
    buildLedger();
    buildBagTypes();
    QWidget* body = buildBody();
    // One button serves both tabs. The tab is read at the click, not when the button is made, so
    // the same handler adds a movement on tab 0 and a bag type on tab 1.
    m_fab = RegisterFrame::floatingButton(QStringLiteral("New Transaction"), [this] {
        if (m_tab == 0)
            openForm();
        else
            showBagTypeDialog();
    });
    RegisterFrame::mount(this, body, QStringLiteral("Bardana (Bags) Tracking"), QStringLiteral("Bardana & Commissions"),
                         m_fab);
    // This touches the stack, the search field, the floating button and both tab buttons. Those
    // pointers have no initial value, so the call must come after all of them are built.
    setActiveTab(0);
    // Fills the cards from the default totals, so they are not blank while the first load runs.
    showTotals();
    fetchBardana();
}

RegisterCell BardanaScreen::ledgerCell(const Row& row, int column)
{
    switch (column) {
    case 0: {
        const QVariant d = row.value(QStringLiteral("date"));
        return RegisterCell::plain(d.isNull() || !d.isValid() ? QStringLiteral("-") : d.toString());
    }
    case 1: return RegisterCell::strong(row.value(QStringLiteral("party_name")).toString());
    case 2: {
        // The named bag type is preferred; the text in bag_type stands in when the name is null or
        // empty, and a dash when both are.
        QString bag = row.value(QStringLiteral("bag_name")).toString();
        if (bag.isEmpty())
            bag = row.value(QStringLiteral("bag_type")).toString();
        return RegisterCell::mutedText(bag.isEmpty() ? QStringLiteral("-") : bag);
    }
    case 3: {
        // Only one direction is shown, and bags given win: 5 given and 3 received reads as 5 out.
        // With none given the received figure is shown, even when it is 0.
        const qint64 out = Bardana::readBags(row.value(QStringLiteral("given_qty")));
        const qint64 in = Bardana::readBags(row.value(QStringLiteral("received_qty")));
        return out > 0 ? RegisterCell::iconText(QStringLiteral("north_east"), Brand::red, QString::number(out))
                       : RegisterCell::iconText(QStringLiteral("south_west"), Brand::green, QString::number(in));
    }
    case 4: {
        // The sign is added by hand for positive balances only, as a negative number brings its
        // own: 12 shows as +12 in red, -4 as -4 in green, and 0 is muted.
        const qint64 b = Bardana::readBags(row.value(QStringLiteral("running_balance")));
        RegisterCell c = RegisterCell::strong(b > 0 ? QStringLiteral("+") + QString::number(b) : QString::number(b));
        if (b > 0)
            c.color = Brand::red;
        else if (b < 0)
            c.color = Brand::green;
        else
            c.muted = true;
        return c;
    }
    case 5: {
        // The flag decides, not the amount: an entry that is not commissionable shows a dash even
        // if an amount is stored, and a commissionable one without an amount is formatted as 0.
        if (!Bardana::isCommissionable(row.value(QStringLiteral("is_commissionable"))))
            return RegisterCell::mutedText(QStringLiteral("-"));
        RegisterCell c = RegisterCell::plain(commissionText(row.value(QStringLiteral("commission_amount")).toDouble()));
        c.color = Brand::blue;
        return c;
    }
    // The Actions column, index 6, ends up here.
    default:
        return RegisterFrame::editDeleteCell(
            row, QStringLiteral("Entry"), [this](const Row& r) { openForm(r); },
            [this](std::optional<qint64> id) { deleteEntry(id); });
    }
}

void BardanaScreen::buildLedger()
{
    m_ledger = new RegisterFrame;
    m_ledger->setSearch(QStringLiteral("Search party or bag type..."));
    m_ledger->setEmptyText(QStringLiteral("No ledger records."));
    // The order of these headings must match the column numbers in ledgerCell(); a heading
    // inserted in the middle shifts the meaning of every number after it.
    m_ledger->setColumns(
        {{QStringLiteral("Date")},
         {QStringLiteral("Party Name")},
         {QStringLiteral("Bag Type")},
         {QStringLiteral("In / Out"), true},
         {QStringLiteral("Balance"), true},
         {QStringLiteral("Commission"), true},
         {QStringLiteral("Actions")}},
        [this](const Row& row, int column) { return ledgerCell(row, column); });
    m_ledger->setRowActivated([this](const Row& r) { openForm(r); });
    // The loader captures shared pointers instead of the screen, so a read still running when the
    // screen is destroyed writes to memory that is still alive.
    auto loadedTotals = m_loadedTotals;
    // A window at a time; the totals, the balance the first window counts
    // down from and the form's parties come with each reload. A search's
    // first window counts down from the reload's balance: every change to
    // the movements comes from this screen's form or delete, which reload.
    auto newest = m_newestBalance;
    m_ledger->setLoader(
        [loadedTotals, newest](const QString& search, const std::optional<Row>& after, int limit) {
            // Together, next and first tell three cases apart: no row is the start of the ledger,
            // a readable row is the place to go on from, and an unreadable row leaves next empty
            // with first false. Without first, that last case would look like the start and the
            // ledger would begin again from the top.
            const std::optional<Bardana::From> next = after ? Bardana::fromRow(*after) : std::nullopt;
            const bool first = !after;
            return LocalDatabaseService::instance().run([loadedTotals, newest, search, next, first,
                                                         limit](DatabaseHandle& db) {
                if (!first && !next)
                    return RegisterPage::RowsWindow{}; // a row whose figures do not read ends the ledger
                Bardana::From from;
                if (next) {
                    from = *next;
                } else if (!search.isEmpty() && newest->known) {
                    from.balance = newest->balance;
                } else {
                    // Reached by a first window without a search, and by a searched one when no
                    // balance is known yet. Later windows take their balance from the row they
                    // follow.
                    const Bardana::Totals totals = Bardana::readTotals(db);
                    from.balance = totals.balance();
                    // The balance is stored before the flag, so a reader that finds known set can
                    // rely on a balance having been written.
                    newest->balance = from.balance;
                    newest->known = true;
                    // Hands the totals to the application's thread, so that the shared copy is
                    // written where loadFinished reads it and not on the database thread. The call
                    // is posted before the rows are read.
                    QMetaObject::invokeMethod(qApp, [loadedTotals, totals] { *loadedTotals = totals; });
                }
                return Bardana::readLedgerWindow(db, search, from, limit);
            });
        },
        QStringLiteral("Error fetching bardana: "));
    connect(m_ledger, &RegisterFrame::loadFinished, this, [this, accounts = m_accounts] {
        // Taken over only when the load has finished, so the cards do not change halfway through a
        // read.
        m_totals = *m_loadedTotals;
        showTotals();
        // The form's parties (newest first) are read once the first rows are
        // shown; a form asked for meanwhile waits for them.
        m_parties = LocalDatabaseService::instance().run([](DatabaseHandle& db) { return Brokerage::loadParties(db); });
        // The handler holds the list by shared pointer and fills it when the read ends. The future
        // also stays in m_parties, which lets openForm() tell a read in progress from a finished
        // one.
        whenFinished(this, m_parties, [accounts](QFuture<Rows> done) { takeParties(done, *accounts); });
    });
}

RegisterCell BardanaScreen::bagTypeCell(const Row& row, int column)
{
    switch (column) {
    case 0: {
        // Only a null or absent name reads as Unknown; an empty string is shown as it is.
        const QVariant n = row.value(QStringLiteral("name"));
        return RegisterCell::iconText(QStringLiteral("shopping_bag"), Brand::green,
                                      n.isNull() || !n.isValid() ? QStringLiteral("Unknown") : n.toString(), true);
    }
    case 1:
        return RegisterCell::plain(QStringLiteral("₹") + Format::plain(row.value(QStringLiteral("commission_rate")))
                                   + QStringLiteral(" / bag"));
    default:
        return RegisterFrame::editDeleteCell(
            row, QStringLiteral("Bag Type"), [this](const Row& r) { showBagTypeDialog(r); },
            [this](std::optional<qint64> id) { deleteBagType(id); });
    }
}

void BardanaScreen::buildBagTypes()
{
    m_bagTypes = new RegisterFrame;
    m_bagTypes->setEmptyText(QStringLiteral("No bag types found."));
    m_bagTypes->setColumns(
        {{QStringLiteral("Bag Name / Size")}, {QStringLiteral("Default Commission"), true}, {QStringLiteral("Actions")}},
        [this](const Row& row, int column) { return bagTypeCell(row, column); });
    m_bagTypes->setRowActivated([this](const Row& r) { showBagTypeDialog(r); });
    // The query has no limit, so every bag type is read. openForm() depends on this, as it passes
    // the loaded rows to the form as its bag types.
    m_bagTypes->setLoader(RegisterFrame::databaseLoader([](DatabaseHandle& db) {
                              return db.querySql(QStringLiteral("SELECT * FROM bag_types ORDER BY id DESC"));
                          }),
                          QStringLiteral("Error fetching bardana: "));
}

QWidget* BardanaScreen::buildBody()
{
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // Cards and tabs keep the registers' own margin from the page's edges.
    auto* head = new QVBoxLayout;
    head->setContentsMargins(16, 16, 16, 0);
    head->setSpacing(12);
    col->addLayout(head);
    auto* cards = new QHBoxLayout;
    cards->setSpacing(12);
    struct Total {
        QString caption, icon;
        QColor colour;
        QString tone;
        // Address of the member that receives the card's value label. bardanaSummaryCard() writes
        // through it, so m_out, m_in and m_commission can be used once the loop below has run, and
        // showTotals() not before.
        QLabel** value;
        QString name;
    };
    for (const Total& t : {Total{QStringLiteral("Bags Out"), QStringLiteral("arrow_upward"), Brand::red,
                                 QStringLiteral("red"), &m_out, QStringLiteral("bagsOut")},
                           Total{QStringLiteral("Bags In"), QStringLiteral("arrow_downward"), Brand::green,
                                 QStringLiteral("green"), &m_in, QStringLiteral("bagsIn")},
                           Total{QStringLiteral("Earned Dalali"), QStringLiteral("account_balance_wallet"), Brand::blue,
                                 QStringLiteral("blue"), &m_commission, QStringLiteral("earnedDalali")}})
        cards->addWidget(bardanaSummaryCard(t.caption, t.icon, t.colour, t.tone, t.value, t.name), 1);
    head->addLayout(cards);
    auto* tabs = new QHBoxLayout;
    m_ledgerTab = new QPushButton(QStringLiteral("Bardana Ledger"));
    m_ledgerTab->setObjectName(QStringLiteral("bardanaLedger"));
    m_masterTab = new QPushButton(QStringLiteral("Bag Types Master"));
    m_masterTab->setObjectName(QStringLiteral("bagTypesMaster"));
    for (QPushButton* b : {m_ledgerTab, m_masterTab}) {
        b->setCursor(Qt::PointingHandCursor);
        tabs->addWidget(b);
    }
    tabs->addStretch();
    // The ledger's search sits at the right end of the tab bar, on the ledger tab only:
    // 300 wide, narrower when a phone-wide window has no room for that.
    m_search = m_ledger->releaseSearchField();
    m_search->setMaximumWidth(300);
    m_search->setMinimumWidth(100);
    tabs->addWidget(m_search);
    head->addLayout(tabs);
    m_tabs = new QStackedWidget;
    // The order of adding fixes the page numbers that setActiveTab() and the floating button use:
    // 0 for the ledger, 1 for the bag types.
    m_tabs->addWidget(m_ledger);
    m_tabs->addWidget(m_bagTypes);
    col->addWidget(m_tabs, 1);
    connect(m_ledgerTab, &QPushButton::clicked, this, [this] { setActiveTab(0); });
    connect(m_masterTab, &QPushButton::clicked, this, [this] { setActiveTab(1); });
    return body;
}

void BardanaScreen::setActiveTab(int tab)
{
    m_tab = tab;
    m_tabs->setCurrentIndex(tab);
    // The field filters the ledger alone. Hiding it does not clear it, so the typed search is
    // still there on return.
    m_search->setVisible(tab == 0);
    m_fab->setText(tab == 0 ? QStringLiteral("New Transaction") : QStringLiteral("New Bag Type"));
    m_ledgerTab->setProperty("variant", tab == 0 ? QString() : QStringLiteral("text"));
    m_masterTab->setProperty("variant", tab == 1 ? QString() : QStringLiteral("text"));
    // Changing a dynamic property does not restyle a widget by itself. Without the unpolish and
    // polish, both buttons would keep the look they had before the switch.
    for (QPushButton* b : {m_ledgerTab, m_masterTab}) {
        b->style()->unpolish(b);
        b->style()->polish(b);
    }
}

void BardanaScreen::showTotals()
{
    m_out->setText(QString::number(m_totals.out));
    m_in->setText(QString::number(m_totals.in));
    m_commission->setText(Format::money(m_totals.commission));
}

// Starts two independent loads, which may finish in either order; the ledger's goes on to read the
// parties once it is done.
void BardanaScreen::fetchBardana()
{
    m_ledger->reload();
    m_bagTypes->reload();
}

void BardanaScreen::takeParties(const QFuture<Rows>& done, Rows& into)
{
    // When the read yields no value the list stays as it was, so a form opened afterwards gets the
    // parties last read. Running this twice for one read does no harm, as the second run puts the
    // same rows in again.
    if (auto parties = valueOf(done, QStringLiteral("Error fetching parties: ")))
        into = std::move(*parties);
}

void BardanaScreen::openForm(const std::optional<Row>& entry)
{
    // An invalid future means that no party read has been started yet; the form then opens with
    // the list as it stands, which is empty at first.
    if (m_parties.isValid()) {
        if (!m_parties.isFinished()) {
            // Calls this method again when the read ends, whether or not it succeeded. The entry
            // is copied into the handler because the caller's reference may be gone by then. If a
            // newer read has replaced this one meanwhile, the second call waits for that one.
            whenFinished(this, m_parties, [this, entry](QFuture<Rows>) { openForm(entry); });
            return;
        }
        // Finished, its own handler perhaps not yet run.
        takeParties(m_parties, *m_accounts);
    }
    // Copies, so a later reload cannot change the rows under a form that is open or still being
    // prepared.
    const Rows accounts = *m_accounts;
    const Rows bagTypes = m_bagTypes->rows().loaded();
    // A new movement needs no read and its form is pushed at once; an existing one is first
    // fetched through Bardana::loadMovement, and its form is pushed from the callback.
    if (!entry) {
        m_ledger->pushForm(this, [accounts, bagTypes] { return new BardanaFormScreen(accounts, bagTypes, std::nullopt); });
        return;
    }
    // The ledger holds only the shown columns; the form gets the stored movement, both sides.
    m_ledger->openStored(this, *entry, &Bardana::loadMovement, [this, accounts, bagTypes](const Row& stored) {
        m_ledger->pushForm(this, [accounts, bagTypes, stored] { return new BardanaFormScreen(accounts, bagTypes, stored); });
    });
}

void BardanaScreen::showBagTypeDialog(const std::optional<Row>& typeData)
{
    // The callback holds a guarded pointer, which turns null when the screen is destroyed, so a
    // save that comes too late is dropped and not called on a dead object.
    auto* dialog = new BagTypeDialog(typeData, [self = QPointer<BardanaScreen>(this)](const Row& row,
                                                                                       std::optional<qint64> editId) {
        if (self)
            self->saveBagType(row, editId);
    }, this);
    dialog->open();
}

void BardanaScreen::saveBagType(const Row& row, std::optional<qint64> editId)
{
    // Read before the write is handed over, so the bag type goes to the tenant that was current
    // when it was saved, even if that changes while the write waits.
    const qint64 tenant = Preferences::currentTenantId();
    HeldWrite::run(this, [row, editId, tenant](DatabaseHandle& db) {
                     return Bardana::saveBagType(db, row, editId, tenant);
                 },
                 [this](const Outcome& out) {
                     // The fixed text is used only when the outcome brings no message of its own.
                     // Both registers reload on success alone, but bagTypeSaved is emitted either
                     // way, so a listener hears of a failed save too.
                     if (SaveEnding::report(this, out,
                                            out.message.isEmpty() ? QStringLiteral("Bag Type Saved") : out.message)) {
                         fetchBardana();
                         emit bagTypeSaved(true);
                         return;
                     }
                     emit bagTypeSaved(false);
                 });
}

void BardanaScreen::deleteBagType(std::optional<qint64> id)
{
    m_bagTypes->confirmDelete(
        QStringLiteral("Delete Bag Type?"), QStringLiteral("Are you sure? It cannot be deleted if already used in transactions."),
        [id] {
            // A row whose id could not be read arrives here without one; the database is then not
            // asked at all and the user gets the unreadable id result.
            if (!id)
                return RegisterFrame::unreadableId();
            // The optional is unwrapped in the capture, so the work on the database thread holds
            // its own plain number.
            return LocalDatabaseService::instance().run(
                [id = *id](DatabaseHandle& db) { return Bardana::deleteBagType(db, id); });
        },
        QString::fromUtf8(Bardana::kBagTypeDeleted));
}

void BardanaScreen::deleteEntry(std::optional<qint64> id)
{
    // Removing a movement shifts the balance that searches count down from, which is why the rule
    // in buildLedger() ties each change of the movements to a reload.
    m_ledger->confirmDelete(
        QStringLiteral("Delete Entry?"),
        QStringLiteral("This will delete the record and automatically recalculate the running balance. Are you sure?"),
        [id] {
            // Checked before the optional is unwrapped below, since reading an empty one is
            // undefined behaviour.
            if (!id)
                return RegisterFrame::unreadableId();
            return LocalDatabaseService::instance().run(
                [id = *id](DatabaseHandle& db) { return Bardana::deleteMovement(db, id); });
        },
        QString::fromUtf8(Bardana::kEntryDeleted));
}
