#pragma once

#include "services/database_handle.h"

#include <QWidget>

class RegisterFrame;

// What the adjustment log knows without widgets.
struct AdjustmentsScreenState {
    static bool isAdd(const Row& row);
    // "+2.5 Kg" / "-2.5 Kg": the quantity as stored with the direction's sign.
    static QString quantityText(const Row& row);
};

// The log of stock adjustments, newest first.
class AdjustmentsScreen : public QWidget {
    Q_OBJECT
public:
    explicit AdjustmentsScreen(QWidget* parent = nullptr);

    RegisterFrame* frame() const { return m_frame; }
    void fetchAdjustments();
    void navigateToForm();

private:
    RegisterFrame* m_frame;
};
