#pragma once

#include "widgets/placeholder_screen.h"

class PartyLedgerScreen : public PlaceholderScreen {
    Q_OBJECT
public:
    explicit PartyLedgerScreen(QWidget* parent = nullptr) : PlaceholderScreen(QStringLiteral("Party Ledger (Khata)"), parent) {}
};
