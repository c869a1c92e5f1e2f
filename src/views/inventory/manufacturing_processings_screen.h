#pragma once

#include "services/database_handle.h"

#include <QColor>
#include <QWidget>

#include <optional>

class RegisterFrame;

// What the processing register knows without widgets.
struct ManufacturingProcessingsScreenState {
    // Amber for draft, emerald for completed (any case), else muted.
    static QColor getStatusColor(const QString& status);
    // "₹ " + labour + other, two decimals.
    static QString overheadText(const Row& batch);
    static QString totalText(const Row& batch);
};

// The register of processing batches.
class ManufacturingProcessingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit ManufacturingProcessingsScreen(QWidget* parent = nullptr);

    RegisterFrame* frame() const { return m_frame; }
    void fetchProcessings();
    void navigateToAddEditForm(const std::optional<Row>& processing = std::nullopt);

private:
    RegisterFrame* m_frame;
};
