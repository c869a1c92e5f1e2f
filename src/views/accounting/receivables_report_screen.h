#pragma once

#include "widgets/placeholder_screen.h"

class ReceivablesReportScreen : public PlaceholderScreen {
    Q_OBJECT
public:
    explicit ReceivablesReportScreen(QWidget* parent = nullptr) : PlaceholderScreen(QStringLiteral("Receivables"), parent) {}
};
