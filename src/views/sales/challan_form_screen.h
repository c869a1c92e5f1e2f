#pragma once

#include "services/challan_service.h"
#include "services/database_handle.h"
#include "widgets/document_rows.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class DateField;
class DocumentPages;
class ItemRowsEditor;
class PickBox;
class QComboBox;
class QLineEdit;
class TotalsFooter;

// What the delivery challan form holds and its rules, free of widgets.
class ChallanFormScreenState {
public:
    struct Loaded {
        Rows accounts, products;
        std::optional<ChallanService::StoredChallan> challan; // absent: new, or the stored one is gone
        QString error;
    };
    static Loaded load(DatabaseHandle& db, std::optional<qint64> challanId);

    bool isLoading = true;
    bool isSaving = false;
    Rows accounts, products;
    std::optional<qint64> selectedAccountId;
    std::optional<QString> selectedAccountName;
    QString status = QStringLiteral("Pending");
    QString challanNo;
    QString vehicleNo;
    QString notes;
    QDate date;
    QList<DocumentItemRow> items;
    QList<std::optional<qint64>> lineIds; // the stored line of each item row, beside `items`
    double total = 0;

    ChallanFormScreenState();

    static const QStringList& statuses();

    // Takes the loaded lists; a new challan gets one empty row, an edit the stored challan.
    void apply(const Loaded& loaded, bool editing);

    void addItemRow();
    void removeItemRow(int index);
    void calculateTotal();
    void chooseParty(const QVariant& id, const QString& name);
    // The rate stays as typed: a challan takes no price from the product.
    void chooseProduct(int index, const QVariant& id, const QString& name);
    void typeQty(int index, const QString& text);
    void typeRate(int index, const QString& text);

    QString validationMessage() const;
    ChallanService::ChallanEntry entry(std::optional<qint64> challanId) const;
};

// The delivery challan form: new without an id, else the edit of a stored challan.
class ChallanFormScreen : public QWidget {
    Q_OBJECT
public:
    explicit ChallanFormScreen(std::optional<qint64> challanId = std::nullopt, QWidget* parent = nullptr);

    const std::optional<qint64>& challanId() const { return m_challanId; }
    const ChallanFormScreenState& state() const { return m_state; }

    void initForm();
    void saveChallan();
    void openSearchableDropdown(const Rows& items, std::function<void(const QVariant&, const QString&, const Row&)> onSelected,
                                const QString& title);
    void selectDate();

signals:
    void ready();

private:
    void build();
    void render();
    void renderTotal();
    void setSaving(bool saving);

    std::optional<qint64> m_challanId;
    ChallanFormScreenState m_state;
    DocumentPages* m_pages = nullptr;
    QComboBox* m_status = nullptr;
    DateField* m_date = nullptr;
    PickBox* m_party = nullptr;
    QLineEdit* m_challanNo = nullptr;
    QLineEdit* m_vehicleNo = nullptr;
    QLineEdit* m_notes = nullptr;
    ItemRowsEditor* m_items = nullptr;
    TotalsFooter* m_footer = nullptr;
};
