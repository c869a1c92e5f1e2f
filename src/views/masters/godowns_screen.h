#pragma once

#include "services/database_handle.h"

#include <QWidget>

#include <optional>

class RegisterFrame;

// What the godowns register knows without widgets.
struct GodownsScreenState {
    static QStringList searchedTexts(const Row& row);
    static QString locationText(const Row& row);
    static QString capacityText(const Row& row);
    static bool isActive(const Row& row);
};

// The register of godowns and warehouses.
class GodownsScreen : public QWidget {
    Q_OBJECT
public:
    explicit GodownsScreen(QWidget* parent = nullptr);

    RegisterFrame* frame() const { return m_frame; }
    // Asks, then deletes; an id that does not read as a number is refused.
    void deleteGodown(std::optional<qint64> id);
    void navigateToAddEditForm(const std::optional<Row>& godownData = std::nullopt);

private:
    RegisterFrame* m_frame;
};
