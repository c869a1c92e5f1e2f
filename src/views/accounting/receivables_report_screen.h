#pragma once

#include "views/accounting/party_report_screen.h"

// What the business is owed: sale bills with an unpaid remainder and active
// farmer advances with their interest to date.
class ReceivablesReportScreen : public PartyReportScreen {
    Q_OBJECT
public:
    explicit ReceivablesReportScreen(QWidget* parent = nullptr);
    // "Principal: ₹5000.0 | Interest: ₹112.5" for an advance; empty for a bill.
    static QString principalLine(const Row& row);
};
