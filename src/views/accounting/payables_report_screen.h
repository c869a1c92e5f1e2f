#pragma once

#include "views/accounting/party_report_screen.h"

// What the business owes: purchase bills not yet paid in full and pending
// payslips.
class PayablesReportScreen : public PartyReportScreen {
    Q_OBJECT
public:
    explicit PayablesReportScreen(QWidget* parent = nullptr);
};
