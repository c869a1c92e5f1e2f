/*
 * Lists parties and ledgers with their type, contact and balance, and opens the account form or
 * deletes an account from there. The register frame gets its page loader, row action and cell
 * builder before the first load is started at the end of the constructor. A listed row is enough
 * to draw the cells but not to edit the account, so an edit first loads the stored account and
 * then opens the form with it. Deletion is confirmed in the frame and then run as a database job.
 */
#include "views/masters/accounts_screen.h"

#include "services/account_register.h"
#include "services/async.h"
#include "services/format.h"
#include "services/local_db_service.h"
#include "services/master_deletes.h"
#include "ui/notice.h"
#include "ui/theme.h"
#include "views/masters/account_form_screen.h"
#include "widgets/form_frame.h"
#include "widgets/register_frame.h"

#include <QPushButton>

namespace {
QString accountText(const Row& row, const QString& key)
{
    // Absent and null values both come back as an empty text, which lets the callers test for one
    // case only.
    const QVariant v = row.value(key);
    return v.isNull() ? QString() : v.toString();
}
} // namespace

AccountsScreen::AccountsScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("accountsScreen"));
    m_frame = new RegisterFrame;
    m_frame->setSearch(QStringLiteral("Search by party name or phone number..."), 3, 5);
    m_frame->setEmptyText(QStringLiteral("No accounts found."));
    m_frame->setLoader(RegisterFrame::windowLoader(&AccountRegister::loadPage), QStringLiteral("Error fetching accounts: "));
    m_frame->setRowActivated([this](const Row& row) { navigateToForm(row); });
    m_frame->setColumns(
        {{QStringLiteral("Party / Ledger Name")},
         {QStringLiteral("Account Type")},
         {QStringLiteral("Contact")},
         {QStringLiteral("Current Balance"), true},
         {QStringLiteral("Actions")}},
        [this](const Row& row, int column) -> RegisterCell {
            switch (column) {
            case 0: {
                const QVariant name = row.value(QStringLiteral("name"));
                const QString nameText = name.isNull() ? QString() : name.toString();
                // The badge is the name's first letter in upper case, so "ravi traders" gets "R";
                // a null or empty name gets "A". Only a null name is shown as "Unknown", while an
                // empty one stays empty.
                return RegisterCell::badged(nameText.isEmpty() ? QStringLiteral("A") : nameText.left(1).toUpper(),
                                            name.isNull() ? QStringLiteral("Unknown") : nameText);
            }
            case 1: {
                const QVariant type = row.value(QStringLiteral("type"));
                return RegisterCell::chipOf(type.isNull() ? QStringLiteral("Customer") : type.toString(), Brand::muted);
            }
            case 2: {
                const QString phone = accountText(row, QStringLiteral("phone"));
                // The phone sign is added only to a real number, so a missing or empty phone gives
                // a plain "-".
                return RegisterCell::mutedText(phone.isEmpty() ? QStringLiteral("-") : QStringLiteral("📞 ") + phone);
            }
            case 3: {
                // The amount is the cell's text and the side travels as its coloured tag; text and
                // colour both derive from sideText(), so they can't disagree.
                RegisterCell cell = RegisterCell::strong(balanceText(row));
                cell.tag = sideText(row);
                cell.tagColor = sideColor(row);
                return cell;
            }
            default:
                return RegisterFrame::editDeleteCell(
                    row, QStringLiteral("Ledger"), [this](const Row& r) { navigateToForm(r); },
                    [this](std::optional<qint64> id) { deleteAccount(id); });
            }
        });
    RegisterFrame::mount(this, m_frame, QStringLiteral("Parties & Ledgers"), QStringLiteral("Parties & Ledgers"),
                         RegisterFrame::floatingButton(QStringLiteral("New Party"), [this] { navigateToForm(); }));
    fetchAccounts();
}

QString AccountsScreen::balanceText(const Row& row)
{
    return Format::money(row.value(QStringLiteral("current_balance")));
}

QString AccountsScreen::sideText(const Row& row)
{
    const QVariant side = row.value(QStringLiteral("current_balance_type"));
    return side.isNull() || !side.isValid() ? QStringLiteral("Dr") : side.toString();
}

QColor AccountsScreen::sideColor(const Row& row)
{
    // Going through sideText() makes a missing side emerald like "Dr". The comparison is exact, so
    // "dr" would be red.
    return sideText(row) == QLatin1String("Dr") ? Brand::emerald : Brand::red;
}

void AccountsScreen::fetchAccounts()
{
    m_frame->reload();
}

void AccountsScreen::navigateToForm(const std::optional<Row>& account)
{
    // A new account has nothing stored to fetch, so its form opens directly.
    if (!account) {
        m_frame->pushForm(this, [] { return new AccountFormScreen(std::nullopt); });
        return;
    }
    // The register holds only the shown columns; the form gets the whole account.
    m_frame->openStored(this, *account, &AccountRegister::loadAccount, [this](const Row& full) {
        // The form is created only once the full account has arrived, and the factory keeps its
        // own copy of that row.
        m_frame->pushForm(this, [full] { return new AccountFormScreen(full); });
    });
}

void AccountsScreen::deleteAccount(std::optional<qint64> id)
{
    m_frame->confirmDelete(
        QStringLiteral("Delete Account?"), QStringLiteral("Are you sure you want to delete this ledger?"),
        [id] {
            // An id that can't be read ends here with the frame's own result, before any database
            // job exists. Both returns must keep the same type, as the lambda's is deduced.
            if (!id)
                return RegisterFrame::unreadableId();
            return LocalDatabaseService::instance().run(
                [id = *id](DatabaseHandle& db) { return MasterDeletes::deleteAccount(db, id); });
        },
        QStringLiteral("Account deleted"));
}
