/*
 * Lists brokerage entries in a register that loads window by window, and opens the form that posts
 * new ones. The first window also reads the parties into a shared list, which openForm() copies
 * into the form. The constructor sets up columns and loader, mounts the register and starts the
 * first load.
 */
#include "views/mandi/brokerage_screen.h"

#include "services/format.h"
#include "services/mandi_service.h"
#include "ui/theme.h"
#include "views/mandi/brokerage_form_screen.h"
#include "widgets/register_frame.h"

#include <QPushButton>

#include <QCoreApplication>

BrokerageScreen::BrokerageScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("brokerageScreen"));
    m_frame = new RegisterFrame;
    m_frame->setSearch(QStringLiteral("Search by party or notes..."), 3, 5);
    m_frame->setEmptyText(QStringLiteral("No brokerage logs found."), QStringLiteral("handshake"));
    // The headings and the column numbers in the switch below must keep the same order.
    m_frame->setColumns(
        {{QStringLiteral("Date")},
         {QStringLiteral("Broker / Party Name")},
         {QStringLiteral("Type")},
         {QStringLiteral("Remarks / Particulars"), false, 0, 300},
         {QStringLiteral("Amount (₹)"), true}},
        [](const Row& row, int column) -> RegisterCell {
            switch (column) {
            case 0: {
                const QVariant d = row.value(QStringLiteral("date"));
                return RegisterCell::plain(d.isNull() || !d.isValid() ? QStringLiteral("-") : d.toString());
            }
            case 1:
                return RegisterCell::iconText(QStringLiteral("business"), Theme::mutedText(),
                                              row.value(QStringLiteral("party_name")).toString(), true);
            case 2:
                // A choice of two: a row that isPayable() does not accept is shown as receivable.
                return Brokerage::isPayable(row) ? RegisterCell::chipOf(QStringLiteral("PAYABLE"), Brand::red)
                                                 : RegisterCell::chipOf(QStringLiteral("RECEIVABLE"), Brand::emerald);
            case 3: {
                const QString p = row.value(QStringLiteral("particulars")).toString();
                RegisterCell c = RegisterCell::mutedText(p.isEmpty() ? QStringLiteral("-") : p);
                c.maxLines = 2;
                c.italic = true;
                return c;
            }
            default: return RegisterCell::strong(Format::money(Brokerage::amountOf(row)));
            }
        });
    // Shared with the loader in place of the screen itself, so the list outlives a read that is
    // still running when the screen is destroyed.
    auto accounts = m_accounts;
    // The form's parties come with each first window (a reload after a post included).
    m_frame->setLoader(RegisterFrame::windowLoader([accounts](DatabaseHandle& db, const QString& search,
                                                              std::optional<qint64> beforeId, int limit) {
                           if (!beforeId) {
                               Rows parties = Brokerage::loadParties(db);
                               // Assigned on the application's thread, where openForm() copies the
                               // list, so it is not written while being read.
                               QMetaObject::invokeMethod(qApp, [accounts, parties] { *accounts = parties; });
                           }
                           return Brokerage::loadRegisterPage(db, search, beforeId, limit);
                       }),
                       QStringLiteral("Error fetching brokerage locally: "));
    RegisterFrame::mount(this, m_frame, QStringLiteral("Brokerage (Dalali)"), QStringLiteral("Brokerage & Dalali"),
                         RegisterFrame::floatingButton(QStringLiteral("Post Dalali"), [this] { openForm(); }));
    // Has to follow setLoader(), as the reload runs the loader set there.
    fetchBrokerage();
}

void BrokerageScreen::fetchBrokerage()
{
    m_frame->reload();
}

void BrokerageScreen::openForm()
{
    // A copy, so a later load does not change the choices of a form already open.
    const Rows accounts = *m_accounts;
    m_frame->pushForm(this, [accounts] { return new BrokerageFormScreen(accounts); });
}
