/*
 * Holds the data side of the sale invoice form, from reading the lists and a stored sale to
 * building the entry that is saved. load gathers everything into a Loaded without touching a
 * state, and apply then moves it into the form's fields. Changes of tier, broker or product go
 * through methods here, so that rates, totals and names stay in step. entry turns the fields into
 * what SaleService writes, and validationMessage checks that same entry.
 */
#include "views/sales/sale_form_screen.h"

#include "services/documents.h"
#include "services/format.h"

SaleFormScreenState::Loaded SaleFormScreenState::load(DatabaseHandle& db, std::optional<qint64> saleId)
{
    return readLoaded<Loaded>([&](Loaded& l) {
        l.accounts = readAccounts(db);
        l.products = readProducts(db);
        l.mandiCharges = readCharges(db);
        if (saleId) {
            // A sale that is not found leaves l.sale and its lists empty without raising an error;
            // apply then skips the stored part.
            if (const auto stored = SaleService::loadSale(db, *saleId)) {
                l.sale = stored->header;
                l.saleItems = stored->lines;
                l.saleCharges = stored->charges;
            }
        }
    });
}

const QList<QPair<QString, QString>>& SaleFormScreenState::priceTiers()
{
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid. The first text of each pair is also what reprice and choose receive as the tier, so
    // it is more than a label.
    static const QList<QPair<QString, QString>> tiers{{QStringLiteral("sale_price"), QStringLiteral("Retail Price")},
                                                      {QStringLiteral("wholesale_price"), QStringLiteral("Wholesale")},
                                                      {QStringLiteral("mrp"), QStringLiteral("MRP")}};
    return tiers;
}

const QList<QPair<QString, QString>>& SaleFormScreenState::paymentMethods()
{
    // Value and label may differ, as with "Credit" and "Credit (Udhar)"; only the first is the
    // stored one.
    static const QList<QPair<QString, QString>> methods{{QStringLiteral("Cash"), QStringLiteral("Cash")},
                                                        {QStringLiteral("Bank"), QStringLiteral("Bank")},
                                                        {QStringLiteral("Credit"), QStringLiteral("Credit (Udhar)")},
                                                        {QStringLiteral("UPI"), QStringLiteral("UPI")}};
    return methods;
}

void SaleFormScreenState::apply(const Loaded& loaded, bool editing)
{
    mandiCharges = loaded.mandiCharges;
    // The lists go in first because the broker's name is looked up in accounts below. The flag is
    // true only for a new invoice whose lists were read without error, so an edit whose sale is
    // gone does not start with an empty line.
    takeLists(loaded.accounts, loaded.products, !editing && loaded.error.isEmpty());
    if (editing && loaded.sale) {
        const Row& sale = *loaded.sale;
        if (!Format::isBlank(sale.value(QStringLiteral("commission_account_id")))) {
            selectedCommissionId = Documents::idOf(sale.value(QStringLiteral("commission_account_id")));
            // A broker whose account is no longer in the list keeps its id but gets no name. The
            // picker then has no name to show, yet entry still writes the id, so saving the edit
            // does not drop the commission account.
            const auto broker = selectedCommissionId ? rowWithId(accounts, *selectedCommissionId) : std::nullopt;
            if (broker && !broker->value(QStringLiteral("name")).isNull())
                selectedCommissionName = broker->value(QStringLiteral("name")).toString();
        }
        StoredLineKeys keys;
        keys.gstRate = QStringLiteral("gst_rate");
        keys.brand = keys.unit = keys.keepProduct = true;
        loadBill(sale, loaded.saleItems, loaded.saleCharges, keys);
        // A line whose product is gone keeps a product without prices: a tier change re-prices it to 0.00.
        for (DocumentItemRow& row : items) {
            if (!row.fullProduct)
                row.fullProduct = Row{{QStringLiteral("name"), row.productName.value_or(QString())}};
        }
    }
    // Reached after a failed read or a missing sale too, so the form does not stay in its loading
    // state.
    isLoading = false;
}

void SaleFormScreenState::updateAllItemRates()
{
    // The totals rest on the row rates, so they are computed once, after the last row has its new
    // rate.
    for (DocumentItemRow& row : items)
        row.reprice(priceTier);
    calculateTotals();
}

void SaleFormScreenState::setPriceTier(const QString& tier)
{
    priceTier = tier;
    updateAllItemRates();
}

void SaleFormScreenState::chooseBroker(const QVariant& id, const QString& name)
{
    // The name is kept only along with an id, so the text of the no-commission row is never held
    // as a broker's name.
    selectedCommissionId = Documents::idOf(id);
    selectedCommissionName = selectedCommissionId ? std::optional<QString>(name) : std::nullopt;
}

void SaleFormScreenState::takeProduct(DocumentItemRow& row, const QVariant& id, const QString& name,
                                      const Row& product)
{
    // Passes the current tier, so a product added after a tier change gets the same kind of rate
    // as the rows already there.
    row.choose(id, name, product, priceTier);
}

Rows SaleFormScreenState::brokerChoices() const
{
    // This row has no id key on purpose: its missing id is what makes chooseBroker clear the
    // choice.
    Rows rows{Row{{QStringLiteral("name"), QStringLiteral(".. No Commission ..")}}};
    rows.append(accounts);
    return rows;
}

SaleService::SaleEntry SaleFormScreenState::entry(std::optional<qint64> saleId) const
{
    SaleService::SaleEntry e;
    e.saleId = saleId;
    fillEntry(e);
    // Without a broker the field keeps the default that SaleEntry gives it.
    if (selectedCommissionId)
        e.commissionAccountId = *selectedCommissionId;
    e.amountReceived = payment.amountValue();
    e.items = entryItems<SaleService::SaleItem>(&SaleService::SaleItem::gstRate);
    e.charges = entryCharges<SaleService::SaleCharge>();
    return e;
}

// Builds the entry just as a save does, but without a sale id, so the message cannot depend on
// whether the invoice is new or an edit.
QString SaleFormScreenState::validationMessage() const { return SaleService::checkSale(entry(std::nullopt)); }
