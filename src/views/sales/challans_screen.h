#pragma once

#include "services/database_handle.h"

#include <QColor>
#include <QWidget>

#include <optional>

class RegisterFrame;

// The rules of the challans register, free of widgets.
namespace ChallansScreenState {
// "delivered" emerald, "cancelled" red, anything else orange (case ignored).
QColor getStatusColor(const QString& status);
} // namespace ChallansScreenState

// The register of delivery challans: newest first, searched by party and
// number; the way into the challan form, its print and its delete.
class ChallansScreen : public QWidget {
    Q_OBJECT
public:
    explicit ChallansScreen(QWidget* parent = nullptr);

    RegisterFrame* frame() const { return m_frame; }
    void fetchChallans();
    void deleteChallan(std::optional<qint64> id);
    void openForm(std::optional<qint64> id = std::nullopt);
    void printChallan(std::optional<qint64> id);

private:
    RegisterFrame* m_frame;
};
