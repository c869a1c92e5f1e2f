#pragma once

#include "services/database_handle.h"

#include <QWidget>

#include <optional>

class RegisterFrame;

// What the BOM register knows without widgets.
struct BomListScreenState {
    // "₹ " and two decimals; "0.00" when absent or unreadable.
    static QString labourText(const Row& bom);
    // Active when is_active is 1, true or absent.
    static bool isActive(const Row& bom);
};

// The register of bills of materials.
class BomListScreen : public QWidget {
    Q_OBJECT
public:
    explicit BomListScreen(QWidget* parent = nullptr);

    RegisterFrame* frame() const { return m_frame; }
    void fetchBoms();
    void navigateToAddEditForm(const std::optional<Row>& bom = std::nullopt);
    // Asks, then deletes the BOM and its lines.
    void deleteBom(std::optional<qint64> id);

private:
    RegisterFrame* m_frame;
};
