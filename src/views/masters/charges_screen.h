#pragma once

#include "views/masters/charges_screen_state.h"

#include <QWidget>

#include <optional>

class RegisterFrame;

// The register of mandi charges and taxes.
class ChargesScreen : public QWidget {
    Q_OBJECT
public:
    explicit ChargesScreen(QWidget* parent = nullptr);

    RegisterFrame* frame() const { return m_frame; }
    // Asks, then deletes; an id that does not read as a number is refused.
    void deleteCharge(std::optional<qint64> id);
    void openForm(const std::optional<Row>& charge);

private:
    RegisterFrame* m_frame;
};
