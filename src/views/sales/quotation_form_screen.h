#pragma once

#include "services/database_handle.h"
#include "services/quotation_service.h"
#include "widgets/document_rows.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class DateField;
class DocumentPages;
class ItemRowsEditor;
class PickBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class TotalsFooter;

// What the quotation form holds and its rules, free of widgets.
class QuotationFormScreenState {
public:
    struct Loaded {
        Rows accounts, products;
        std::optional<Row> quotation; // absent: new, or the stored quotation is gone
        Rows quotationItems;
        QString error;
    };
    static Loaded load(DatabaseHandle& db, std::optional<qint64> quotationId);

    bool isLoading = true;
    bool isSaving = false;
    Rows accounts, products;
    std::optional<qint64> selectedAccountId;
    std::optional<QString> selectedAccountName;
    QString quotationNo;
    QString notes;
    QDate date;
    std::optional<QDate> validUntil;
    QString discountType = QStringLiteral("None");
    QString discountValue = QStringLiteral("0");
    QList<DocumentItemRow> items;
    QuotationService::QuotationTotals totals;

    QuotationFormScreenState();

    static const QStringList& discountTypes(); // "None", "Fixed", "Percentage"

    void apply(const Loaded& loaded, bool editing);

    void addItemRow();
    void removeItemRow(int index);
    void calculateTotals();
    void chooseCustomer(const QVariant& id, const QString& name);
    // Product, name, unit and GST rate; the rate from sale_price (two
    // decimals above 0, else its text; kept when the product has none).
    void chooseProduct(int index, const QVariant& id, const QString& name, const Row& product);
    void typeQty(int index, const QString& text);
    void typeRate(int index, const QString& text);
    // "None" also sets the value to "0".
    void setDiscountType(const QString& type);
    void typeDiscountValue(const QString& text);
    // Where the valid-until calendar opens while none is chosen.
    QDate validUntilStart() const;

    // The footer's figures: the discount as a deduction line while above 0.
    DocumentTotals footerTotals() const;
    QuotationService::QuotationEntry entry(std::optional<qint64> quotationId) const;
    QString validationMessage() const;
};

// The quotation form: new without an id, else the edit of that quotation.
// Closes with true after a save.
class QuotationFormScreen : public QWidget {
    Q_OBJECT
public:
    explicit QuotationFormScreen(std::optional<qint64> quotationId = std::nullopt, QWidget* parent = nullptr);

    const QuotationFormScreenState& state() const { return m_state; }

    void initForm();
    void saveQuotation();
    void openSearchableDropdown(const Rows& items,
                                std::function<void(const QVariant&, const QString&, const Row&)> onSelected,
                                const QString& title);
    // false: the quotation date; true: the valid-until date.
    void selectDate(bool validUntil);

signals:
    void ready();

private:
    void build();
    void render();
    void renderTotals();
    void setSaving(bool saving);

    std::optional<qint64> m_quotationId;
    QuotationFormScreenState m_state;
    DocumentPages* m_pages = nullptr;
    PickBox* m_customer = nullptr;
    QLineEdit* m_number = nullptr;
    DateField* m_date = nullptr;
    DateField* m_validUntil = nullptr;
    ItemRowsEditor* m_items = nullptr;
    QComboBox* m_discountType = nullptr;
    QLineEdit* m_discountValue = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    TotalsFooter* m_footer = nullptr;
};
