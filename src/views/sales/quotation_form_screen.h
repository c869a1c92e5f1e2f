#pragma once

#include "services/database_handle.h"
#include "services/quotation_service.h"
#include "views/sales/document_form_kit.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class DateField;
class PickBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// What the quotation form holds and its rules, free of widgets.
class QuotationFormScreenState : public DocumentFormState {
public:
    struct Loaded {
        Rows accounts, products;
        std::optional<Row> quotation; // absent: new, or the stored quotation is gone
        Rows quotationItems;
        QString error;
    };
    static Loaded load(DatabaseHandle& db, std::optional<qint64> quotationId);

    QString quotationNo;
    QString notes;
    QDate date;
    std::optional<QDate> validUntil;
    QString discountType = QStringLiteral("None");
    QString discountValue = QStringLiteral("0");
    QuotationService::QuotationTotals totals;

    QuotationFormScreenState();

    static const QStringList& discountTypes(); // "None", "Fixed", "Percentage"

    void apply(const Loaded& loaded, bool editing);

    void calculateTotals() override;
    // "None" also sets the value to "0".
    void setDiscountType(const QString& type);
    void typeDiscountValue(const QString& text);
    // Where the valid-until calendar opens while none is chosen.
    QDate validUntilStart() const;

    // The footer's figures: the discount as a deduction line while above 0.
    DocumentTotals footerTotals() const;
    QuotationService::QuotationEntry entry(std::optional<qint64> quotationId) const;
    QString validationMessage() const override;
    // The lines, then the discount.
    QString typedFiguresProblem() const override;

protected:
    // Product, name, unit and GST rate; the rate from sale_price (two
    // decimals above 0, else its text; kept when the product has none).
    void takeProduct(DocumentItemRow& row, const QVariant& id, const QString& name, const Row& product) override;
};

// The quotation form: new without an id, else the edit of that quotation.
// Closes with true after a save.
class QuotationFormScreen : public DocumentFormScreen {
    Q_OBJECT
public:
    explicit QuotationFormScreen(std::optional<qint64> quotationId = std::nullopt, QWidget* parent = nullptr);

    const QuotationFormScreenState& state() const { return m_state; }

    void saveQuotation();

private:
    void build() override;
    void render() override;
    void renderTotals() override;
    // Every list priced by sale_price: products with brand, category and unit, parties with a phone.
    void stylePickList(SearchableListModal::Options& o) const override;

    std::optional<qint64> m_quotationId;
    QuotationFormScreenState m_state;
    PickBox* m_customer = nullptr;
    QLineEdit* m_number = nullptr;
    DateField* m_validUntil = nullptr;
    QComboBox* m_discountType = nullptr;
    QLineEdit* m_discountValue = nullptr;
    QPlainTextEdit* m_notes = nullptr;
};
