#pragma once

#include "services/database_handle.h"
#include "services/return_service.h"
#include "widgets/document_rows.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class DateField;
class DocumentPages;
class ItemRowsEditor;
class PickBox;
class QCheckBox;
class QComboBox;
class QLineEdit;
class TotalsFooter;

// What the credit/debit note form holds and its rules, free of widgets.
class ReturnFormScreenState {
public:
    struct Loaded {
        Rows accounts, products;
        std::optional<Row> note; // absent: new note, or the stored note is gone
        Rows noteItems;
        QString error; // a read failed; the lists hold what came before
    };
    static Loaded load(DatabaseHandle& db, std::optional<qint64> returnId);

    bool isLoading = true;
    bool isSaving = false;
    Rows accounts, products;
    std::optional<qint64> selectedAccountId;
    std::optional<QString> selectedAccountName;
    QString docNo;
    QDateTime selectedDate;
    bool isGstNote = false;
    QString returnType = ReturnService::kSaleReturn;
    QList<DocumentItemRow> items;
    DocumentTotals totals;

    ReturnFormScreenState();

    // Stored type and shown label of the two kinds.
    static const QList<QPair<QString, QString>>& returnTypes();

    // Takes the loaded lists; a new note gets one empty line, an edit the stored note.
    void apply(const Loaded& loaded, bool editing);

    void addItemRow();
    void removeItemRow(int index);
    void calculateTotals();
    void setGstNote(bool on);
    // Changes only the kind; the totals stay.
    void setReturnType(const QString& type);
    void setDate(const QDate& date);
    void chooseParty(const QVariant& id, const QString& name);
    // Product, name and GST rate; the typed rate and quantity stay.
    void chooseProduct(int index, const QVariant& id, const QString& name, const Row& product);
    void typeQty(int index, const QString& text);
    void typeRate(int index, const QString& text);

    ReturnService::ReturnEntry entry(std::optional<qint64> returnId) const;
    QString validationMessage() const;
};

// The credit/debit note form: new without arguments, else the edit of the
// stored note `returnId` (`docType` only marks the edit; the kind is read
// from the stored row).
class ReturnFormScreen : public QWidget {
    Q_OBJECT
public:
    explicit ReturnFormScreen(std::optional<qint64> returnId = std::nullopt,
                              std::optional<QString> docType = std::nullopt, QWidget* parent = nullptr);

    bool isEditing() const { return m_returnId.has_value() && m_docType.has_value(); }
    const ReturnFormScreenState& state() const { return m_state; }

    void initForm();
    void saveReturn();
    void openSearchableDropdown(const Rows& items,
                                std::function<void(const QVariant&, const QString&, const Row&)> onSelected,
                                const QString& title);
    void selectDate();

signals:
    void ready();

private:
    void build();
    void render();
    void renderTotals();
    void setSaving(bool saving);

    std::optional<qint64> m_returnId;
    std::optional<QString> m_docType;
    ReturnFormScreenState m_state;
    DocumentPages* m_pages = nullptr;
    QComboBox* m_type = nullptr;
    PickBox* m_party = nullptr;
    QLineEdit* m_docNo = nullptr;
    DateField* m_date = nullptr;
    QCheckBox* m_gst = nullptr;
    ItemRowsEditor* m_items = nullptr;
    TotalsFooter* m_footer = nullptr;
};
