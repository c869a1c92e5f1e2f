/*
 * Connects the program's screens to the code that opens them. Two tables describe the groups and
 * the screens in them, and install() gives both to the screen catalogue. It then gives the
 * navigator functions that build the dashboard, the sign-in screen and a screen by its title, and
 * hands sharing and printing the widgets they show. A title goes through the navigator's function
 * to the catalogue, and ends at a placeholder when the catalogue has nothing for it. The tables
 * hold functions and not widgets, so making them creates no screen.
 */
#include "app/app_routes.h"

#include "platform/print_dialog.h"
#include "platform/share.h"
#include "ui/navigator.h"
#include "ui/notice.h"
#include "ui/screen_catalogue.h"
#include "views/core/login_screen.h"
#include "views/core/main_layout.h"
#include "widgets/placeholder_screen.h"
#include "widgets/print_panel.h"
#include "widgets/share_dialog.h"

#include "views/accounting/balance_sheet_screen.h"
#include "views/accounting/cash_bank_book_screen.h"
#include "views/accounting/cheques_screen.h"
#include "views/accounting/daybook_screen.h"
#include "views/accounting/interest_calculator_screen.h"
#include "views/accounting/outstanding_screen.h"
#include "views/accounting/party_ledger_screen.h"
#include "views/accounting/payables_report_screen.h"
#include "views/accounting/profit_loss_screen.h"
#include "views/accounting/receivables_report_screen.h"
#include "views/accounting/trial_balance_screen.h"
#include "views/accounting/vouchers_screen.h"
#include "views/admin/audit_logs_screen.h"
#include "views/admin/backup_screen.h"
#include "views/admin/communications_screen.h"
#include "views/admin/company_profile_screen.h"
#include "views/admin/financial_years_screen.h"
#include "views/admin/users_screen.h"
#include "views/hr/attendance_screen.h"
#include "views/hr/departments_screen.h"
#include "views/hr/employees_screen.h"
#include "views/hr/payroll_screen.h"
#include "views/inventory/adjustments_screen.h"
#include "views/inventory/batches_list_screen.h"
#include "views/inventory/bom_list_screen.h"
#include "views/inventory/inventory_status_screen.h"
#include "views/inventory/job_works_screen.h"
#include "views/inventory/manufacturing_processings_screen.h"
#include "views/inventory/transfers_screen.h"
#include "views/inventory/work_orders_screen.h"
#include "views/inventory/yield_report_screen.h"
#include "views/mandi/arhtiya_advances_list_screen.h"
#include "views/mandi/bardana_screen.h"
#include "views/mandi/brokerage_screen.h"
#include "views/mandi/weighbridge_screen.h"
#include "views/masters/account_groups_screen.h"
#include "views/masters/accounts_screen.h"
#include "views/masters/brands_screen.h"
#include "views/masters/categories_screen.h"
#include "views/masters/charges_screen.h"
#include "views/masters/godowns_screen.h"
#include "views/masters/products_screen.h"
#include "views/pos/pos_history_screen.h"
#include "views/pos/pos_register_screen.h"
#include "views/pos/pos_terminal_screen.h"
#include "views/purchases/purchases_screen.h"
#include "views/sales/challans_screen.h"
#include "views/sales/orders_screen.h"
#include "views/sales/quotations_list_screen.h"
#include "views/sales/returns_screen.h"
#include "views/sales/sales_screen.h"
#include "views/tax/eway_tracker_screen.h"
#include "views/tax/gstr1_screen.h"
#include "views/tax/gstr2_screen.h"
#include "views/tax/gstr3b_screen.h"
#include "views/tax/mandi_returns_screen.h"

namespace {

// The order carries meaning: entries() names a group by its position here, counted from 0. A group
// put in the middle shifts those after it. With a new one at position 3, rows numbered 3 such as
// Live Stock Status would fall under it, and would have to become 4 to stay in Inventory, as would
// the higher numbers by one each. A group added at the end leaves the existing numbers right.
QList<ScreenCatalogue::Group> groups()
{
    // The second text is not always the first in capitals: Manufacturing goes with MFG, and HR &
    // Payroll with HUMAN RESOURCES. Neither can be worked out from the other, so a renamed group
    // may need both changed. The positions run from 0 to 9.
    return {
        {QStringLiteral("Master Data"), QStringLiteral("MASTER DATA")},
        {QStringLiteral("Billing & Sales"), QStringLiteral("BILLING & SALES")},
        {QStringLiteral("Retail POS"), QStringLiteral("RETAIL & POS")},
        {QStringLiteral("Inventory"), QStringLiteral("INVENTORY & STOCK")},
        {QStringLiteral("Manufacturing"), QStringLiteral("MFG")},
        {QStringLiteral("HR & Payroll"), QStringLiteral("HUMAN RESOURCES")},
        {QStringLiteral("Bahi Khata"), QStringLiteral("BAHI KHATA")},
        {QStringLiteral("Tax & Compliance"), QStringLiteral("TAX & COMPLIANCE")},
        {QStringLiteral("Reports"), QStringLiteral("FINANCIAL REPORTS")},
        {QStringLiteral("System"), QStringLiteral("SYSTEM & TOOLS")},
    };
}

// A row holds its group's position in groups(), its title, a function that makes the screen, a
// flag and an icon name. Trial Balance has 8, which is Reports. The position is a bare number that
// the compiler does not check against groups(), so it must stay within 0 to 9. The title is also
// what a screen is asked for by in install(), so renaming one means changing the callers that use
// it. Each call of the function makes a new screen without a parent, which the caller has to take
// over. The flag is false just for the two rows without an icon.
QList<ScreenCatalogue::Entry> entries()
{
    // Data Backup and WhatsApp API are reached from the menu bar only.
    return {
        {0, QStringLiteral("Chart of Accounts"), [] { return new AccountGroupsScreen; }, true, QStringLiteral("account_tree")},
        {0, QStringLiteral("Parties & Ledgers"), [] { return new AccountsScreen; }, true, QStringLiteral("contact_page")},
        {0, QStringLiteral("Products Brands"), [] { return new BrandsScreen; }, true, QStringLiteral("branding_watermark")},
        {0, QStringLiteral("Products Categories"), [] { return new CategoriesScreen; }, true, QStringLiteral("category")},
        {0, QStringLiteral("Items & Products"), [] { return new ProductsScreen; }, true, QStringLiteral("inventory_2")},
        {0, QStringLiteral("Godowns / Warehouses"), [] { return new GodownsScreen; }, true, QStringLiteral("warehouse")},
        {0, QStringLiteral("Charges & Taxes"), [] { return new ChargesScreen; }, true, QStringLiteral("percent")},
        {1, QStringLiteral("Quotations"), [] { return new QuotationsListScreen; }, true, QStringLiteral("request_quote")},
        {1, QStringLiteral("Sales / Purchase Orders"), [] { return new OrdersScreen; }, true, QStringLiteral("shopping_bag")},
        {1, QStringLiteral("Purchases (Kharid)"), [] { return new PurchasesScreen; }, true, QStringLiteral("shopping_cart_checkout")},
        {1, QStringLiteral("Sales (Bikri)"), [] { return new SalesScreen; }, true, QStringLiteral("point_of_sale")},
        {1, QStringLiteral("Returns (Dr/Cr Notes)"), [] { return new ReturnsScreen; }, true, QStringLiteral("assignment_return")},
        {1, QStringLiteral("Delivery Challans"), [] { return new ChallansScreen; }, true, QStringLiteral("local_shipping")},
        {1, QStringLiteral("Weighbridge Slips"), [] { return new WeighbridgeScreen; }, true, QStringLiteral("scale")},
        {2, QStringLiteral("Open Terminal"), [] { return new PosTerminalScreen; }, true, QStringLiteral("calculate")},
        {2, QStringLiteral("POS Sales History"), [] { return new PosHistoryScreen; }, true, QStringLiteral("history")},
        {2, QStringLiteral("POS Register"), [] { return new PosRegisterScreen; }, true, QStringLiteral("store")},
        {3, QStringLiteral("Live Stock Status"), [] { return new InventoryStatusScreen; }, true, QStringLiteral("stacked_bar_chart")},
        {3, QStringLiteral("Batch & Expiry Tracking"), [] { return new BatchesListScreen; }, true, QStringLiteral("date_range")},
        {3, QStringLiteral("Bardana (Bags) Tracking"), [] { return new BardanaScreen; }, true, QStringLiteral("work_outline")},
        {3, QStringLiteral("Godown Transfers"), [] { return new TransfersScreen; }, true, QStringLiteral("swap_horiz")},
        {3, QStringLiteral("Shortage / Wastage"), [] { return new AdjustmentsScreen; }, true, QStringLiteral("remove_circle_outline")},
        {4, QStringLiteral("Bill of Materials (BOM)"), [] { return new BomListScreen; }, true, QStringLiteral("format_list_bulleted")},
        {4, QStringLiteral("Work Orders"), [] { return new WorkOrdersScreen; }, true, QStringLiteral("assignment")},
        {4, QStringLiteral("Basic Processings & Yield"), [] { return new ManufacturingProcessingsScreen; }, true, QStringLiteral("autorenew")},
        {4, QStringLiteral("Yield & Cost Analysis"), [] { return new YieldReportScreen; }, true, QStringLiteral("donut_large")},
        {4, QStringLiteral("Job Works"), [] { return new JobWorksScreen; }, true, QStringLiteral("precision_manufacturing")},
        {5, QStringLiteral("Depts & Designations"), [] { return new DepartmentsScreen; }, true, QStringLiteral("badge")},
        {5, QStringLiteral("Employee Directory"), [] { return new EmployeesScreen; }, true, QStringLiteral("groups")},
        {5, QStringLiteral("Daily Attendance"), [] { return new AttendanceScreen; }, true, QStringLiteral("how_to_reg")},
        {5, QStringLiteral("Monthly Payroll"), [] { return new PayrollScreen; }, true, QStringLiteral("payments")},
        {6, QStringLiteral("All Vouchers"), [] { return new VouchersScreen; }, true, QStringLiteral("receipt_long")},
        {6, QStringLiteral("Cash & Bank Book"), [] { return new CashBankBookScreen; }, true, QStringLiteral("account_balance_wallet")},
        {6, QStringLiteral("Cheque Register (PDCs)"), [] { return new ChequesScreen; }, true, QStringLiteral("money")},
        {6, QStringLiteral("Interest Calculations"), [] { return new InterestCalculatorScreen; }, true, QStringLiteral("percent")},
        {6, QStringLiteral("Brokerage (Dalali)"), [] { return new BrokerageScreen; }, true, QStringLiteral("handshake")},
        {6, QStringLiteral("Advances (Udhaar)"), [] { return new ArhtiyaAdvancesListScreen; }, true, QStringLiteral("agriculture")},
        {7, QStringLiteral("GSTR-1 (Sales)"), [] { return new Gstr1Screen; }, true, QStringLiteral("description")},
        {7, QStringLiteral("GSTR-2 (Purchases)"), [] { return new Gstr2Screen; }, true, QStringLiteral("description")},
        {7, QStringLiteral("GSTR-3B Summary"), [] { return new Gstr3bScreen; }, true, QStringLiteral("description")},
        {7, QStringLiteral("E-Way Bills"), [] { return new EwayTrackerScreen; }, true, QStringLiteral("local_shipping")},
        {7, QStringLiteral("Mandi Returns (J-Forms)"), [] { return new MandiReturnsScreen; }, true, QStringLiteral("receipt")},
        {8, QStringLiteral("Payable"), [] { return new PayablesReportScreen; }, true, QStringLiteral("money_off")},
        {8, QStringLiteral("Receivables"), [] { return new ReceivablesReportScreen; }, true, QStringLiteral("attach_money")},
        {8, QStringLiteral("Party Ledger (Khata)"), [] { return new PartyLedgerScreen; }, true, QStringLiteral("menu_book")},
        {8, QStringLiteral("Live Daybook"), [] { return new DaybookScreen; }, true, QStringLiteral("calendar_today")},
        {8, QStringLiteral("Outstanding & Aging"), [] { return new OutstandingScreen; }, true, QStringLiteral("hourglass_empty")},
        {8, QStringLiteral("Trial Balance"), [] { return new TrialBalanceScreen; }, true, QStringLiteral("balance")},
        {8, QStringLiteral("Profit & Loss"), [] { return new ProfitLossScreen; }, true, QStringLiteral("trending_up")},
        {8, QStringLiteral("Balance Sheet"), [] { return new BalanceSheetScreen; }, true, QStringLiteral("account_balance")},
        {9, QStringLiteral("Firm Profile"), [] { return new CompanyProfileScreen; }, true, QStringLiteral("business")},
        {9, QStringLiteral("Staff & Roles"), [] { return new UsersScreen; }, true, QStringLiteral("manage_accounts")},
        {9, QStringLiteral("Financial Years"), [] { return new FinancialYearsScreen; }, true, QStringLiteral("event_note")},
        {9, QStringLiteral("Security Audit Logs"), [] { return new AuditLogsScreen; }, true, QStringLiteral("security")},
        {9, QStringLiteral("Data Backup"), [] { return new BackupScreen; }, false, QStringLiteral("")},
        {9, QStringLiteral("WhatsApp API"), [] { return new CommunicationsScreen; }, false, QStringLiteral("")},
    };
}

} // namespace

namespace AppRoutes {

// Has to run before anything relies on the catalogue, the routes or the dialogs set here. It
// passes on functions that are to be called later, when a screen or dialog is wanted, and makes no
// widget itself.
void install()
{
    // Once: what the catalogue handed out (an entry found) stays valid.
    static bool installed = false;
    // A later call leaves everything as it is, the routes and dialogs as well as the catalogue, so
    // it does not undo what other code may have set since the first.
    if (installed)
        return;
    // Set ahead of the calls below, so an install() reached from inside one of them would return
    // at once and not start over. It is not set back, so the steps below run at most once in a
    // process.
    installed = true;
    // Both tables go in together, since the numbers in the entries mean something only beside this
    // list of groups. This comes before the routes, because the route by title asks the catalogue.
    ScreenCatalogue::install(groups(), entries());
    // The functions capture nothing, so they can be kept and called after install() has returned.
    // Each call makes a new widget: going to the dashboard twice gives two MainLayout objects,
    // with no state shared through this code. The named fields must stay in the order their struct
    // declares them, as C++ asks of designated initializers.
    Navigator::setRoutes({
        .dashboard = [] { return new MainLayout; },
        .signIn = [] { return new LoginScreen; },
        .titled =
            [](const QString& title) -> QWidget* {
                // For the title Trial Balance, the row of that name in entries() supplies the
                // function that makes a TrialBalanceScreen.
                QWidget* screen = ScreenCatalogue::make(title);
                // A null from the catalogue is not passed on: the caller gets a placeholder made
                // with the title it asked for, so a title without a row still leads to a screen.
                return screen ? screen : new PlaceholderScreen(title);
            },
    });
    // The dialog is made here but not shown; that is left to the code that asked for it, which
    // gets it as a plain QDialog. Files, text and parent are passed on unchanged, so the sharing
    // code needs to know nothing of ShareDialog.
    Share::setDialog([](const QStringList& files, const QString& text, QWidget* parent) -> QDialog* {
        return new ShareDialog(files, text, parent);
    });
    // Printing gets its panel and its messages in the same way. PrintPanel::present is handed over
    // as it is, so its parameters must keep fitting the field. Messages go through a small
    // function that passes on the parent and the text and returns nothing, so Notice::show can
    // change its signature with only this call to adapt here.
    PrintDialog::setFrame({.present = &PrintPanel::present,
                           .tell = [](QWidget* parent, const QString& text) { Notice::show(parent, text); }});
}

} // namespace AppRoutes
