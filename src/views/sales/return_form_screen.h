#pragma once

#include "services/database_handle.h"
#include "services/return_service.h"
#include "views/sales/document_form_kit.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

#include <optional>

class PickBox;
class QCheckBox;
class QComboBox;
class QLineEdit;

// What the credit/debit note form holds and its rules, free of widgets.
class ReturnFormScreenState : public DocumentFormState {
public:
    struct Loaded {
        Rows accounts, products;
        std::optional<Row> note; // absent: new note, or the stored note is gone
        Rows noteItems;
        QString error; // a read failed; the lists hold what came before
    };
    static Loaded load(DatabaseHandle& db, std::optional<qint64> returnId);

    QString docNo;
    QDateTime selectedDate;
    bool isGstNote = false;
    QString returnType = ReturnService::kSaleReturn;
    DocumentTotals totals;

    ReturnFormScreenState();

    // Stored type and shown label of the two kinds.
    static const QList<QPair<QString, QString>>& returnTypes();

    // Takes the loaded lists; a new note gets one empty line, an edit the stored note.
    void apply(const Loaded& loaded, bool editing);

    void calculateTotals() override;
    void setGstNote(bool on);
    // Changes only the kind; the totals stay.
    void setReturnType(const QString& type);
    void setDate(const QDate& date);

    ReturnService::ReturnEntry entry(std::optional<qint64> returnId) const;
    QString validationMessage() const override;

protected:
    // Product, name and GST rate; the typed rate and quantity stay.
    void takeProduct(DocumentItemRow& row, const QVariant& id, const QString& name, const Row& product) override;
};

// The credit/debit note form: new without arguments, else the edit of the
// stored note `returnId` (`docType` only marks the edit; the kind is read
// from the stored row).
class ReturnFormScreen : public DocumentFormScreen {
    Q_OBJECT
public:
    explicit ReturnFormScreen(std::optional<qint64> returnId = std::nullopt,
                              std::optional<QString> docType = std::nullopt, QWidget* parent = nullptr);

    bool isEditing() const { return m_returnId.has_value() && m_docType.has_value(); }
    const ReturnFormScreenState& state() const { return m_state; }

    void saveReturn();

private:
    void build() override;
    void render() override;
    void renderTotals() override;

    std::optional<qint64> m_returnId;
    std::optional<QString> m_docType;
    ReturnFormScreenState m_state;
    QComboBox* m_type = nullptr;
    PickBox* m_party = nullptr;
    QLineEdit* m_docNo = nullptr;
    QCheckBox* m_gst = nullptr;
};
