/*
 * Lists the stored vouchers in a searchable register and opens the voucher form for a new or an
 * existing one. The constructor gives the frame its loader, columns and handlers, mounts it and
 * then asks for the first load. Row activation, the edit button and the floating button all end in
 * openForm(), which differs only in whether it gets an id.
 */
#include "views/accounting/vouchers_screen.h"

#include "services/voucher_service.h"
#include "ui/theme.h"
#include "views/accounting/voucher_form_screen.h"
#include "widgets/form_frame.h"
#include "widgets/register_frame.h"

namespace {
// Turns a null column into an empty string, so callers need a single isEmpty() test to show a dash
// for both.
QString voucherText(const Row& r, const char* key)
{
    const QVariant v = r.value(QLatin1String(key));
    return v.isNull() ? QString() : v.toString();
}
} // namespace

VouchersScreen::VouchersScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("vouchersScreen"));
    m_frame = new RegisterFrame;
    m_frame->setSearch(QStringLiteral("Search by ref no, type, or narration..."));
    m_frame->setEmptyText(QStringLiteral("No vouchers found."));
    // Must be set before fetchVouchers() at the end of the constructor, since reload() relies on
    // it.
    m_frame->setLoader(RegisterFrame::windowLoader(&VoucherService::loadRegisterPage),
                       QStringLiteral("Error fetching offline vouchers: "));
    m_frame->setRowActivated([this](const Row& r) { openForm(idFromText(r.value(QStringLiteral("id")))); });
    m_frame->setColumns(
        {{QStringLiteral("Date")},
         {QStringLiteral("Ref No.")},
         {QStringLiteral("Type")},
         {QStringLiteral("Narration"), false, 0, 420},
         {QStringLiteral("Total Amount (₹)"), true},
         {QStringLiteral("Actions")}},
        [this](const Row& r, int column) -> RegisterCell {
            switch (column) {
            case 0: {
                const QString date = voucherText(r, "date");
                return RegisterCell::plain(date.isEmpty() ? QStringLiteral("-") : date);
            }
            case 1: {
                // Only a null reference becomes a dash here. An empty text is shown as it is,
                // unlike date and narration, where both cases give a dash.
                const QVariant ref = r.value(QStringLiteral("ref_no"));
                RegisterCell c = RegisterCell::strong(ref.isNull() ? QStringLiteral("-") : ref.toString());
                c.color = Brand::green;
                return c;
            }
            case 2: {
                // typeText() receives the raw value, null included, while typeColor() takes a
                // string and gets an empty one for null.
                const QVariant type = r.value(QStringLiteral("type"));
                return RegisterCell::chipOf(VoucherService::typeText(type),
                                            VoucherService::typeColor(type.isNull() ? QString() : type.toString()));
            }
            case 3: {
                const QString n = voucherText(r, "narration");
                RegisterCell c = RegisterCell::mutedText(n.isEmpty() ? QStringLiteral("-") : n);
                c.italic = true;
                c.maxLines = 2;
                return c;
            }
            case 4:
                return RegisterCell::strong(VoucherService::totalText(r.value(QStringLiteral("total_amount"))));
            default: {
                // The id is taken out of the row and captured by value, so the button's handler
                // does not depend on the row reference after this call.
                const auto id = idFromText(r.value(QStringLiteral("id")));
                return RegisterCell::buttons(
                    {{QStringLiteral("edit"), QStringLiteral("Edit Voucher"), RegisterFrame::editColor(),
                      [this, id] { openForm(id); }}});
            }
            }
        });
    RegisterFrame::mount(this, m_frame, QStringLiteral("Voucher Entries"), QStringLiteral("Voucher Entries"),
                         RegisterFrame::floatingButton(QStringLiteral("New Voucher"), [this] { openForm(); }));
    fetchVouchers();
}

void VouchersScreen::fetchVouchers()
{
    m_frame->reload();
}

void VouchersScreen::openForm(std::optional<qint64> voucherId)
{
    // The form is made inside the callback, so it is not built before pushForm() asks for it. An
    // empty id passes through and gives a new voucher.
    m_frame->pushForm(this, [voucherId] { return new VoucherFormScreen(voucherId); });
}
