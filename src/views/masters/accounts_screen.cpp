#include "views/masters/accounts_screen.h"

#include "app/theme.h"
#include "services/api_service.h"
#include "services/format.h"
#include "services/local_db_service.h"
#include "services/reference_checks.h"
#include "views/masters/account_form_screen.h"
#include "widgets/register_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {
QString textOrEmpty(const Row& row, const QString& key)
{
    const QVariant v = row.value(key);
    return v.isNull() ? QString() : v.toString();
}
} // namespace

AccountsScreen::AccountsScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("accountsScreen"));
    m_frame = new RegisterFrame;
    m_frame->setSearch(QStringLiteral("Search by party name or phone number..."), 3, 5);
    m_frame->setSearchedTexts(&AccountsScreen::searchedTexts);
    m_frame->setEmptyText(QStringLiteral("No accounts found."));
    m_frame->setLoader(RegisterFrame::apiLoader(QStringLiteral("accounts"),
                                                [](const QVariant& data) {
                                                    return ApiService::parseSafeList(data, QStringLiteral("accounts"));
                                                }),
                       QStringLiteral("Error fetching accounts: "));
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
                auto* w = new QWidget;
                auto* lay = new QHBoxLayout(w);
                lay->setContentsMargins(0, 0, 0, 0);
                lay->setSpacing(10);
                lay->addWidget(RegisterFrame::initialBadge(nameText.isEmpty() ? QStringLiteral("A") : nameText.left(1).toUpper()));
                auto* label = new QLabel(name.isNull() ? QStringLiteral("Unknown") : nameText, w);
                label->setObjectName(QStringLiteral("cellText"));
                label->setStyleSheet(QStringLiteral("font-weight: 600; color: %1;").arg(Theme::rgba(Theme::textColor())));
                lay->addWidget(label);
                lay->addStretch();
                return RegisterCell::of(w);
            }
            case 1: {
                const QVariant type = row.value(QStringLiteral("type"));
                return RegisterCell::of(RegisterFrame::chip(type.isNull() ? QStringLiteral("Customer") : type.toString(), Brand::muted));
            }
            case 2: {
                const QString phone = textOrEmpty(row, QStringLiteral("phone"));
                return RegisterCell::mutedText(phone.isEmpty() ? QStringLiteral("-") : QStringLiteral("📞 ") + phone);
            }
            case 3: {
                auto* w = new QWidget;
                auto* lay = new QHBoxLayout(w);
                lay->setContentsMargins(0, 0, 0, 0);
                lay->setSpacing(6);
                auto* amount = new QLabel(balanceText(row), w);
                amount->setObjectName(QStringLiteral("balanceAmount"));
                amount->setStyleSheet(QStringLiteral("font-weight: 700; color: %1;").arg(Theme::rgba(Theme::textColor())));
                auto* side = new QLabel(sideText(row), w);
                side->setObjectName(QStringLiteral("balanceSide"));
                side->setStyleSheet(QStringLiteral("font-size: 10px; font-weight: 900; color: %1;").arg(Theme::rgba(sideColor(row))));
                lay->addStretch();
                lay->addWidget(amount);
                lay->addWidget(side);
                return RegisterCell::of(w);
            }
            default: {
                const Row r = row;
                const qint64 id = Format::readInt(row.value(QStringLiteral("id")));
                return RegisterCell::of(RegisterFrame::actions(
                            {{QStringLiteral("edit"), QStringLiteral("Edit Ledger"), Brand::green, [this, r] { navigateToForm(r); }},
                             {QStringLiteral("delete"), QStringLiteral("Delete Ledger"), Brand::red, [this, id] { deleteAccount(id); }}}));
            }
            }
        });
    RegisterFrame::mount(this, m_frame, QStringLiteral("Parties & Ledgers"), QStringLiteral("Parties & Ledgers"),
                         RegisterFrame::floatingButton(QStringLiteral("New Party"), [this] { navigateToForm(); }));
    fetchAccounts();
}

QStringList AccountsScreen::searchedTexts(const Row& row)
{
    return {textOrEmpty(row, QStringLiteral("name")), textOrEmpty(row, QStringLiteral("phone"))};
}

QString AccountsScreen::balanceText(const Row& row)
{
    return Format::money(Format::readNumber(row.value(QStringLiteral("current_balance"))));
}

QString AccountsScreen::sideText(const Row& row)
{
    const QVariant side = row.value(QStringLiteral("current_balance_type"));
    return side.isNull() || !side.isValid() ? QStringLiteral("Dr") : side.toString();
}

QColor AccountsScreen::sideColor(const Row& row)
{
    return sideText(row) == QLatin1String("Dr") ? Brand::emerald : Brand::red;
}

void AccountsScreen::fetchAccounts()
{
    m_frame->reload();
}

void AccountsScreen::navigateToForm(const std::optional<Row>& account)
{
    m_frame->pushForm(this, [account] { return new AccountFormScreen(account); });
}

QVariantMap AccountsScreen::deleteAccountOn(DatabaseHandle& db, qint64 id)
{
    // Documents, ledger lines and balances would point at nothing: refuse while anything refers to it.
    if (ReferenceChecks::isAccountReferenced(db, id))
        return {{QStringLiteral("status"), 409},
                {QStringLiteral("error"), true},
                {QStringLiteral("message"), QStringLiteral("Cannot delete account with existing transactions.")}};
    return ApiService::deleteApiOn(db, QStringLiteral("accounts/") + QString::number(id));
}

void AccountsScreen::deleteAccount(qint64 id)
{
    m_frame->confirmDelete(
        QStringLiteral("Delete Account?"), QStringLiteral("Are you sure you want to delete this ledger?"),
        [id] { return LocalDatabaseService::instance().run([id](DatabaseHandle& db) { return deleteAccountOn(db, id); }); },
        QStringLiteral("Account deleted"));
}
