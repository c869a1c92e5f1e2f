#pragma once

#include "widgets/placeholder_screen.h"

class QuotationsListScreen : public PlaceholderScreen {
    Q_OBJECT
public:
    explicit QuotationsListScreen(QWidget* parent = nullptr) : PlaceholderScreen(QStringLiteral("Quotations"), parent) {}
};
