#pragma once

#include "services/challan_service.h"
#include "services/database_handle.h"
#include "views/sales/document_form_kit.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class PickBox;
class QComboBox;
class QLineEdit;

// What the delivery challan form holds and its rules, free of widgets.
class ChallanFormScreenState : public DocumentFormState {
public:
    struct Loaded {
        Rows accounts, products;
        std::optional<ChallanService::StoredChallan> challan; // absent: new, or the stored one is gone
        QString error;
    };
    static Loaded load(DatabaseHandle& db, std::optional<qint64> challanId);

    QString status = QStringLiteral("Pending");
    QString challanNo;
    QString vehicleNo;
    QString notes;
    QDate date;
    DocumentTotals totals; // the lines' quantity x rate, each to the paisa

    ChallanFormScreenState();

    static const QStringList& statuses();

    // Takes the loaded lists; a new challan gets one empty row, an edit the stored challan.
    void apply(const Loaded& loaded, bool editing);

    void calculateTotals() override;

    QString validationMessage() const override;
    ChallanService::ChallanEntry entry(std::optional<qint64> challanId) const;

protected:
    // Id and name; the rate stays as typed: a challan takes no price from the product.
    void takeProduct(DocumentItemRow& row, const QVariant& id, const QString& name, const Row& product) override;
};

// The delivery challan form: new without an id, else the edit of a stored challan.
class ChallanFormScreen : public DocumentFormScreen {
    Q_OBJECT
public:
    explicit ChallanFormScreen(std::optional<qint64> challanId = std::nullopt, QWidget* parent = nullptr);

    const std::optional<qint64>& challanId() const { return m_challanId; }
    const ChallanFormScreenState& state() const { return m_state; }

    void saveChallan();

private:
    void build() override;
    void render() override;
    void renderTotals() override;
    // Parties and products searched by name and phone.
    void stylePickList(SearchableListModal::Options& o) const override;

    std::optional<qint64> m_challanId;
    ChallanFormScreenState m_state;
    QComboBox* m_status = nullptr;
    PickBox* m_party = nullptr;
    QLineEdit* m_challanNo = nullptr;
    QLineEdit* m_vehicleNo = nullptr;
    QLineEdit* m_notes = nullptr;
};
