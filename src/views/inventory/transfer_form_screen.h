/*
 * Declares the godown transfer form in two parts: a state struct that holds the choices without
 * widgets and turns them into an entry, and the screen that edits this state. The screen hands the
 * state out read-only, so changes go through its own methods and handlers.
 */
#pragma once

#include "services/database_handle.h"
#include "services/inventory_service.h"

#include <QList>
#include <QWidget>

#include <optional>

class FormField;
class FormFrame;
class PickBox;
class QLabel;
class QToolButton;
class QVBoxLayout;

// What the transfer form knows without widgets.
struct TransferFormScreenState {
    struct ItemRow {
        // Empty until a product is picked.
        std::optional<qint64> productId;
        QString productName;
        QString unit;
        double currentStock = 0;
        // Kept as typed; it is checked as text at save, so a half-written figure can stand here.
        QString quantity = QStringLiteral("1");
    };
    Rows godowns;
    Rows products;
    std::optional<qint64> fromId;
    QString fromName;
    std::optional<qint64> toId;
    QString toName;
    // Runs parallel to m_rows in the screen: the same length and the same order.
    QList<ItemRow> items;

    // The product's unit and summed stock taken into the row.
    static void choose(ItemRow& row, const Row& product);
    // "Available Stock: 40.0 Kg"
    static QString availableText(const ItemRow& row);
    InventoryService::TransferEntry entry() const;
};

// Moves quantities of products from one godown to another.
class TransferFormScreen : public QWidget {
    Q_OBJECT
public:
    explicit TransferFormScreen(QWidget* parent = nullptr);

    FormFrame* frame() const { return m_frame; }
    const TransferFormScreenState& state() const { return m_state; }
    void initForm();
    void addItemRow();
    void removeItemRow(int index);
    void saveTransfer();

private:
    // The widgets of one item row. The struct only points at them; deleting line takes the others
    // with it, as they sit inside it.
    struct RowWidgets {
        QWidget* line = nullptr;
        PickBox* product = nullptr;
        QLabel* stock = nullptr;
        FormField* quantity = nullptr;
        QToolButton* remove = nullptr;
    };
    void renumber();

    TransferFormScreenState m_state;
    FormFrame* m_frame;
    PickBox* m_from = nullptr;
    PickBox* m_to = nullptr;
    QVBoxLayout* m_rowsColumn = nullptr;
    QWidget* m_rowsHeader = nullptr;
    QList<RowWidgets> m_rows;
};
