#pragma once

#include "services/database_handle.h"
#include "services/purchase_service.h"
#include "views/sales/document_form_kit.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

#include <optional>

class FormField;
class PickBox;
class QCheckBox;
class QLineEdit;

// What the purchase bill form holds and its rules, free of widgets.
class PurchaseFormScreenState : public BillFormState {
public:
    // What the opening reads: the lists and, on edit, the stored bill.
    struct Loaded {
        Rows accounts, products, mandiCharges, freeSlips;
        std::optional<PurchaseService::StoredPurchase> purchase; // absent: new bill, or the stored bill is gone
        QString error; // a read failed; the lists hold what came before
    };
    // Reads in the opening's order; a failure stops the reading and is kept in `error`.
    static Loaded load(DatabaseHandle& db, std::optional<qint64> purchaseId);

    Rows freeSlips;
    std::optional<qint64> selectedSlipId;
    std::optional<QString> selectedSlipNo;
    std::optional<QString> selectedVehicleNo;

    // "Cash", "Bank" and "Credit" (shown as "Credit (Udhar)").
    static const QList<QPair<QString, QString>>& paymentMethods();

    // Takes the loaded lists; a new bill gets one empty line, an edit the stored bill.
    void apply(const Loaded& loaded, bool editing);

    // A supplier other than the one chosen takes the earlier supplier's
    // advance rows off the bill.
    void chooseSupplier(const QVariant& id, const QString& name);
    // Links the slip; with item rows and a net weight, the first row's
    // quantity becomes the net weight. Answers the notice to show ("Net
    // Weight (1250.0) auto-filled."), or nothing.
    std::optional<QString> onSlipSelected(const QVariant& id, const QString& slipNo, const Row& slip);
    // The advance rows replace any earlier ones: principal, and interest when above 0.
    void applyAdvanceDeductions(double principal, double interest);

    // The slip field shows while a slip is free or linked.
    bool showsSlipField() const { return !freeSlips.isEmpty() || selectedSlipId.has_value(); }
    // "No Slip Linked" or "slip - vehicle".
    QString slipText() const;
    // The offer dialog's text for these sums.
    static QString advanceOfferText(double principal, double interest);

    PurchaseService::PurchaseEntry entry(std::optional<qint64> purchaseId) const;
    QString validationMessage() const override;

protected:
    // Id, name, brand, unit and GST rate of the product; the rate from its
    // purchase price (else its last purchase rate above 0), the quantity stays.
    void takeProduct(DocumentItemRow& row, const QVariant& id, const QString& name, const Row& product) override;

private:
    void dropAdvanceRows();
};

// The purchase bill form: new without a bill id, else the edit of a stored bill.
class PurchaseFormScreen : public BillFormScreen {
    Q_OBJECT
public:
    explicit PurchaseFormScreen(std::optional<qint64> purchaseId = std::nullopt, QWidget* parent = nullptr);

    const std::optional<qint64>& purchaseId() const { return m_purchaseId; }
    const PurchaseFormScreenState& state() const { return m_state; }

    void savePurchase();
    // Reads the supplier's active advances and, when they hold principal, offers to deduct them.
    void checkFarmerAdvances(qint64 accountId);

signals:
    // The advance check ended (with or without an offer).
    void advancesChecked();

private:
    void build() override;
    void render() override;
    // Products by name, brand and category; slips by number and vehicle.
    void stylePickList(SearchableListModal::Options& o) const override;

    std::optional<qint64> m_purchaseId;
    PurchaseFormScreenState m_state;
    PickBox* m_supplier = nullptr;
    QLineEdit* m_invoiceNo = nullptr;
    FormField* m_slipField = nullptr;
    PickBox* m_slip = nullptr;
    QCheckBox* m_gst = nullptr;
};
