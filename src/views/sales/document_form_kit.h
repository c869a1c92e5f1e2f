#pragma once

#include "services/database_handle.h"
#include "services/local_db_service.h"
#include "services/preferences.h"
#include "ui/held_keys.h"
#include "widgets/document_pages.h"
#include "widgets/document_rows.h"
#include "widgets/searchable_list_modal.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

class ChargesEditor;
class DateField;
class ItemRowsEditor;
class PaymentBlock;
class QPushButton;
class QVBoxLayout;
class TotalsFooter;

// The parts the sale, purchase, note, quotation, order and challan forms
// share: a state for the party and the item rows (and, on the two bills, the
// charge rows and the payment), and a screen base that loads, wires, picks and
// saves. Each form keeps its own fields, texts, layout and checks.

// How a form reads back its stored lines.
struct StoredLineKeys {
    QString qty = QStringLiteral("quantity");
    QString rate = QStringLiteral("rate");
    QString gstRate;             // empty: the line keeps no GST rate
    bool gstFromProduct = false; // a line without a stored rate takes the product's default
    QString blankQty = QStringLiteral("0");  // shown for a stored null
    QString blankRate = QStringLiteral("0");
    bool brand = false;       // the brand shows before the product's name
    bool unit = false;        // the unit shows after it and in the hints
    bool keepProduct = false; // the product row is kept (to re-price the line)
};

// What every document form's state holds, free of widgets.
class DocumentFormState {
public:
    virtual ~DocumentFormState() = default;

    bool isLoading = true;
    bool isSaving = false;
    Rows accounts, products;
    std::optional<qint64> selectedAccountId;
    std::optional<QString> selectedAccountName;
    QList<DocumentItemRow> items;

    void addItemRow();
    void removeItemRow(int index);
    void typeQty(int index, const QString& text);
    void typeRate(int index, const QString& text);
    // The party from the pick-list.
    void chooseParty(const QVariant& id, const QString& name);
    // A product from the pick-list onto line `index`; the form decides what it fills.
    void chooseProduct(int index, const QVariant& id, const QString& name, const Row& product);

    // The totals after any change to the rows.
    virtual void calculateTotals() = 0;
    // The message of the first failed check before a save, or empty text.
    virtual QString validationMessage() const = 0;
    // The first typed figure that is not a number (or is out of bound), as
    // its field's refusal: checked at save, before validationMessage, so a
    // typo is never saved as the 0 the totals count it as while typing.
    // Blank passes: its meaning is the form's. Here the item lines.
    virtual QString typedFiguresProblem() const;

    // What `read` fills into a new Loaded; a thrown failure stops the reading
    // and is kept in its `error`, the lists keeping what came before.
    template <typename Loaded, typename Read>
    static Loaded readLoaded(Read read)
    {
        Loaded l;
        // Around the reading itself, on the database thread: no future here.
        try {
            read(l);
        } catch (const std::exception& e) {
            l.error = QString::fromUtf8(e.what());
        }
        return l;
    }
    // The masters of the pick-lists: every account by name, and the active
    // products with their category_name and brand_name.
    static Rows readAccounts(DatabaseHandle& db);
    static Rows readProducts(DatabaseHandle& db);
    // The row of `rows` whose id reads as `id`.
    static std::optional<Row> rowWithId(const Rows& rows, qint64 id);
    // A stored yyyy-MM-dd date (a time after it is ignored); invalid when unreadable.
    static QDate storedDate(const QVariant& value);
    // The stored date on today's clock time; today when unreadable. Blank keeps `current`.
    static QDateTime storedDateTime(const QVariant& value, const QDateTime& current);
    // A picked price as the line's rate text: above 0 with two decimals, else
    // its trimmed text; nothing for an absent or blank price.
    static std::optional<QString> rateFromPrice(const QVariant& price);

    // The party as a save takes it: empty while none is chosen.
    QVariant partyId() const { return selectedAccountId ? QVariant(*selectedAccountId) : QVariant(); }

    // The item lines as a save takes them: product, quantity, rate and the
    // GST rate into `gst` when given.
    template <typename Item>
    QList<Item> entryItems(double Item::*gst = nullptr) const
    {
        QList<Item> out;
        for (const DocumentItemRow& row : items) {
            Item item;
            if (row.productId)
                item.productId = *row.productId;
            item.quantity = row.quantity();
            item.rate = row.rateValue();
            if (gst)
                item.*gst = row.gstRate;
            out.append(item);
        }
        return out;
    }

protected:
    // Fills a picked product into a line of this form.
    virtual void takeProduct(DocumentItemRow& row, const QVariant& id, const QString& name, const Row& product) = 0;
    // The stored party: its id, and its name while it is in `accounts`.
    void loadParty(const QVariant& accountId);
    // The stored lines, each with its product looked up in `products`.
    void loadItems(const Rows& lines, const StoredLineKeys& keys);
    // The masters; a new document gets its first empty line unless the read failed.
    void takeLists(const Rows& accountRows, const Rows& productRows, bool firstLine);
};

// The sale invoice and purchase bill: the item rows with charge rows, a GST
// switch, the payment and the totals that follow them.
class BillFormState : public DocumentFormState {
public:
    Rows mandiCharges;
    QString invoiceNo;
    QDateTime selectedDate;
    bool isGstBill = false;
    PaymentFollower payment; // method, amount paid and whether it was typed
    QList<DocumentChargeRow> charges;
    DocumentTotals totals;

    BillFormState();

    // The active charges of the catalogue.
    static Rows readCharges(DatabaseHandle& db);

    void addChargeRow();
    // A read-only (advance) row stays.
    void removeChargeRow(int index);
    void chooseCharge(int index, const Row& charge);
    void typeChargeAmount(int index, const QString& text);
    // Percentage charges take their share of the subtotal before the totals
    // are summed; with autoUpdatePayment the amount paid follows the grand total.
    void calculateTotals(bool autoUpdatePayment);
    void calculateTotals() override { calculateTotals(true); }
    void setGstBill(bool on);
    void setDate(const QDate& date);
    void choosePaymentMethod(const QString& method);
    void typeAmountPaid(const QString& text);
    // The lines, then the charge amounts and the amount paid.
    QString typedFiguresProblem() const override;
    // The date as the save writes it.
    QString dateText() const;

    // The header fields both bills save alike.
    template <typename Entry>
    void fillEntry(Entry& e) const
    {
        e.accountId = partyId();
        e.date = selectedDate.date();
        e.invoiceNo = invoiceNo;
        e.isGstBill = isGstBill;
        e.paymentMethod = payment.method;
    }
    // The charge rows as a save takes them.
    template <typename Charge>
    QList<Charge> entryCharges() const
    {
        QList<Charge> out;
        for (const DocumentChargeRow& c : charges) {
            Charge charge;
            charge.name = c.name.value_or(QString());
            charge.type = c.type;
            charge.amount = Money::fromRupees(c.amountValue());
            out.append(charge);
        }
        return out;
    }

protected:
    // A stored bill: number, payment, date, GST switch, lines and charges;
    // a charge named so that `readOnly` answers true stays read-only.
    void loadBill(const Row& header, const Rows& lines, const Rows& storedCharges, const StoredLineKeys& keys,
                  const std::function<bool(const QString&)>& readOnly = {});
};

// The screen every document form is: the loading page, then the form the
// derived screen builds, its pick-lists and its save.
class DocumentFormScreen : public QWidget {
    Q_OBJECT
public:
    using PickHandler = std::function<void(const QVariant&, const QString&, const Row&)>;

    // Opens the date picker of the form's date.
    void selectDate();

signals:
    // The opening ended and the form shows its fields.
    void ready();

protected:
    DocumentFormScreen(const QString& objectName, const std::optional<QString>& drawerRoute, DocumentFormState& form,
                       QWidget* parent);

    // Reads on the database thread, hands what was read to the state, builds the form.
    template <typename State, typename Read>
    void loadForm(State& state, Read read, const QString& logText, bool editing)
    {
        m_pages->load(std::move(read), logText, [this, &state, editing](const typename State::Loaded& l) {
            state.apply(l, editing);
            build();
            emit ready();
        });
    }

    virtual void build() = 0;
    virtual void render() = 0;       // every field from the state
    virtual void renderTotals() = 0; // what follows typing
    // The form's look of a pick-list: its search hint, keys and second line.
    virtual void stylePickList(SearchableListModal::Options&) const {}

    // The shared pick-list over `items`.
    void openPickList(const Rows& items, PickHandler onSelected, const QString& title,
                      const std::optional<QString>& priceKey = std::nullopt,
                      const QString& displayKey = QStringLiteral("name"));
    // A tap on `box` lists the parties; a choice goes to `chosen`, then the form shows again.
    void pickPartyOn(QPushButton* box, const QString& title,
                     std::function<void(const QVariant&, const QString&)> chosen);
    // The item lines wired to the state; a product tile lists the products
    // priced by `priceKey` (asked at each tap).
    void connectItems(std::function<std::optional<QString>()> priceKey = {});
    // Sets up the rows in the editor and shows the form.
    void finishBuild();

    void setSaving(bool saving);
    // Checks the state, then runs `save(db, tenantId)` on the database thread
    // and ends as DocumentPages::finishSave.
    template <typename Save>
    void saveWith(Save save, const QString& successText, const QVariant& closeResult = {},
                  const QString& failureLog = {})
    {
        if (m_form.isSaving || m_form.isLoading)
            return;
        QString message = m_form.typedFiguresProblem();
        if (message.isEmpty())
            message = m_form.validationMessage();
        if (!message.isEmpty()) {
            m_pages->showRefusal(message);
            return;
        }
        setSaving(true);
        const qint64 tenantId = Preferences::currentTenantId();
        auto saved = LocalDatabaseService::instance().run(
            [save = std::move(save), tenantId](DatabaseHandle& db) { return save(db, tenantId); });
        m_pages->finishSave(saved, successText, [this] { setSaving(false); }, closeResult, failureLog);
    }

    DocumentPages* m_pages = nullptr;
    DateField* m_date = nullptr;
    ItemRowsEditor* m_items = nullptr;
    TotalsFooter* m_footer = nullptr;

private:
    DocumentFormState& m_form;
    QPointer<SaveHold> m_saveHold; // what is typed while the save runs
};

// The sale and purchase screens: the charge rows, the payment card and the
// footer that follow the bill state.
class BillFormScreen : public DocumentFormScreen {
protected:
    BillFormScreen(const QString& objectName, const QString& drawerRoute, BillFormState& bill, QWidget* parent);

    // The charges heading and editor, then the "Payment Details" card, into `col`.
    void addChargesAndPayment(QVBoxLayout* col, const QString& chargesHeading,
                              const QList<QPair<QString, QString>>& methods, const QString& amountLabel,
                              const QString& amountName);
    void renderTotals() override;

    ChargesEditor* m_charges = nullptr;
    PaymentBlock* m_payment = nullptr;

private:
    BillFormState& m_bill;
};

// The second lines and search of pick-lists.
namespace DocumentPick {
// Brand, category and unit of a product row, joined by " • ".
std::optional<QString> productLine(const Row& row);
// An account's phone; nothing without one.
std::optional<QString> phoneLine(const Row& row);
// Products searched by name, category and brand.
void searchProducts(SearchableListModal::Options& o);
} // namespace DocumentPick
