/*
 * Shows the mandi charges and taxes as a searchable table and opens the charge form for new and
 * existing rows. The constructor sets up a RegisterFrame whose cells get their texts and states
 * from ChargesScreenState, then hands it to MasterList::mount with the table name and titles. Form
 * and delete requests go back through the same frame.
 */
#include "views/masters/charges_screen.h"

#include "services/master_deletes.h"
#include "ui/theme.h"
#include "views/masters/charge_form_screen.h"
#include "views/masters/master_list.h"
#include "widgets/catalogue_widgets.h"
#include "widgets/form_frame.h"
#include "widgets/register_frame.h"

ChargesScreen::ChargesScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("chargesScreen"));
    m_frame = new RegisterFrame;
    m_frame->setSearch(QStringLiteral("Search charges or taxes..."), 3, 5);
    m_frame->setSearchedTexts(&ChargesScreenState::searchedTexts);
    m_frame->setEmptyText(QStringLiteral("No charges found."));
    m_frame->setColumns(
        {{QStringLiteral("Charge Name")},
         {QStringLiteral("Effect (Type)")},
         {QStringLiteral("Value Type")},
         {QStringLiteral("Default Value"), true},
         {QStringLiteral("Status")},
         {QStringLiteral("Actions")}},
        [this](const Row& row, int column) -> RegisterCell {
            // The case numbers follow the order of the headers above, with the actions as the
            // default. Adding or moving a column means changing both, or values land under the
            // wrong header.
            switch (column) {
            case 0:
                return MasterList::nameCell(row, QStringLiteral("receipt"), QStringLiteral("Unknown Charge"));
            case 1:
                // The chip texts are fixed and not taken from the row, so any type other than
                // "Addition" is shown as "Deduction (-)", whatever text is stored.
                return ChargesScreenState::isAddition(row) ? RegisterCell::chipOf(QStringLiteral("Addition (+)"), Brand::emerald)
                                                           : RegisterCell::chipOf(QStringLiteral("Deduction (-)"), Brand::red);
            case 2:
                return RegisterCell::plain(
                    ChargesScreenState::formatValueType(row.value(QStringLiteral("value_type")).toString()));
            case 3:
                return RegisterCell::strong(ChargesScreenState::defaultValueText(row));
            case 4:
                return ChargesScreenState::isActive(row) ? RegisterCell::chipOf(QStringLiteral("Active"), Brand::emerald)
                                                         : RegisterCell::chipOf(QStringLiteral("Inactive"), Brand::muted);
            default:
                return RegisterFrame::editDeleteCell(
                    row, QStringLiteral("Charge"), [this](const Row& r) { openForm(r); },
                    [this](std::optional<qint64> id) { deleteCharge(id); });
            }
        });
    m_frame->setRowActivated([this](const Row& row) { openForm(row); });
    // There is no setLoader or reload call here as in CategoriesScreen; the table name and the
    // error text go to mount instead.
    MasterList::mount(this, m_frame, m_frame,
                      {QStringLiteral("charges"), QStringLiteral("Error fetching charges: "),
                       QStringLiteral("Mandi Charges & Taxes"), QStringLiteral("New Charge")},
                      [this] { openForm(std::nullopt); });
}

void ChargesScreen::openForm(const std::optional<Row>& charge)
{
    // Captures a copy of the row, because the optional made for this call may be gone by the time
    // the form is created.
    m_frame->pushForm(this, [charge] { return new ChargeFormScreen(charge); });
}

void ChargesScreen::deleteCharge(std::optional<qint64> id)
{
    // The optional id is passed on without being unwrapped here, so this method must not assume
    // that it holds a number.
    MasterList::confirmDelete(
        m_frame, QStringLiteral("Delete Charge?"),
        QStringLiteral("Are you sure you want to delete this charge? It cannot be deleted if applied to previous bills."),
        id, &MasterDeletes::deleteCharge, QStringLiteral("Charge deleted"));
}
