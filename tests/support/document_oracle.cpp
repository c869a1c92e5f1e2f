/*
 * Gives the reference searches for the document registers in two forms. Sales and purchases are
 * matched here directly, by lowering both sides and looking for the query anywhere in the text;
 * the other registers only hand out their searched texts, and the caller does the matching.
 */
#include "support/document_oracle.h"

namespace {

QStringList textsOf(const Row& row, std::initializer_list<const char*> columns)
{
    QStringList texts;
    // A missing column yields an empty text, so the list keeps one entry per column, in the order
    // given.
    for (const char* column : columns)
        texts.append(row.value(QString::fromLatin1(column)).toString());
    return texts;
}

} // namespace

bool SaleOracle::matchesSearch(const SaleService::SaleListing& sale, const QString& query)
{
    const QString q = query.toLower();
    return sale.partyName.toLower().contains(q) || sale.invoiceNo.toLower().contains(q);
}

bool PurchaseOracle::matchesSearch(const Row& purchase, const QString& query)
{
    const QString q = query.toLower();
    return purchase.value(QStringLiteral("party_name")).toString().toLower().contains(q)
           || purchase.value(QStringLiteral("invoice_no")).toString().toLower().contains(q);
}

QStringList ReturnOracle::searchedTexts(const Row& row)
{
    return textsOf(row, {"party_name", "invoice_no", "type"});
}

QStringList QuotationOracle::searchedTexts(const Row& row)
{
    return textsOf(row, {"party_name", "quotation_no"});
}

QStringList OrderOracle::searchedTexts(const Row& row)
{
    return textsOf(row, {"party_name", "order_no", "type"});
}

QStringList ChallanOracle::searchedTexts(const Row& row)
{
    return textsOf(row, {"party_name", "challan_no"});
}
