#pragma once

#include "services/database_handle.h"

#include <QWidget>

#include <optional>

class RegisterFrame;

// The register of weighbridge slips: newest first, searched by slip or
// vehicle number; a slip linked to a purchase bill is not deleted.
class WeighbridgeScreen : public QWidget {
    Q_OBJECT
public:
    explicit WeighbridgeScreen(QWidget* parent = nullptr);

    RegisterFrame* frame() const { return m_frame; }
    void fetchSlips();
    void printSlip(std::optional<qint64> id);
    void deleteSlip(std::optional<qint64> id);
    void openForm(const std::optional<Row>& slip = std::nullopt);

private:
    RegisterFrame* m_frame;
};
