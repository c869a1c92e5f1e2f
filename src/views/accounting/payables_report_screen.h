#pragma once

#include "widgets/placeholder_screen.h"

class PayablesReportScreen : public PlaceholderScreen {
    Q_OBJECT
public:
    explicit PayablesReportScreen(QWidget* parent = nullptr) : PlaceholderScreen(QStringLiteral("Payable"), parent) {}
};
