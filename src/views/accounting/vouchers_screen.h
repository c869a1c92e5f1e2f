#pragma once

#include "widgets/placeholder_screen.h"

class VouchersScreen : public PlaceholderScreen {
    Q_OBJECT
public:
    explicit VouchersScreen(QWidget* parent = nullptr) : PlaceholderScreen(QStringLiteral("All Vouchers"), parent) {}
};
