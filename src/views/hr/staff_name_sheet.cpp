/*
 * Adds or renames one department or designation in a small sheet. Whether a row was passed in
 * decides between the two: it sets the title, the starting text, the button's wording and the id
 * sent with the write. save() refuses a blank name, marks the sheet busy, and runs the write
 * through HeldWrite. The completion step either leaves the sheet open or closes it and calls
 * onSaved.
 */
#include "views/hr/staff_name_sheet.h"

#include "services/async.h"
#include "services/local_db_service.h"
#include "services/preferences.h"
#include "ui/held_keys.h"
#include "ui/notice.h"
#include "ui/theme.h"
#include "views/hr/hr_widgets.h"
#include "widgets/form_frame.h"
#include "widgets/save_ending.h"
#include "widgets/spinner.h"
#include "widgets/typed_entries.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using HrService::StaffList;

QString StaffNameSheet::heading(StaffList list, bool editing)
{
    if (list == StaffList::Departments)
        return editing ? QStringLiteral("Edit Department") : QStringLiteral("Add Department");
    return editing ? QStringLiteral("Edit Designation / Role") : QStringLiteral("Add Designation / Role");
}

QString StaffNameSheet::fieldLabel(StaffList list)
{
    return list == StaffList::Departments ? QStringLiteral("Department Name")
                                          : QStringLiteral("Designation Name (e.g. Manager)");
}

StaffNameSheet::StaffNameSheet(StaffList list, std::optional<Row> row, std::function<void()> onSaved, QWidget* parent)
    : OverlayHost(parent, HrWidgets::sheetOptions(parent, 450)), m_list(list), m_row(std::move(row)),
      m_onSaved(std::move(onSaved))
{
    setObjectName(QStringLiteral("staffNameSheet"));
    // The title is built from m_row, since the row parameter has already been moved from in the
    // initialiser list.
    const QString title = heading(list, m_row.has_value());
    setWindowTitle(title);
    QWidget* card = panel();
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(24, 24, 24, 20);
    col->setSpacing(16);
    col->addLayout(HrWidgets::sheetHeading(this, title));

    m_name = new QLineEdit(m_row ? fieldText(*m_row, QStringLiteral("name")) : QString());
    m_name->setObjectName(QStringLiteral("nameController"));
    m_name->setMinimumHeight(44);
    col->addWidget(new FormField(fieldLabel(list), m_name, card));

    // The wording is kept in a member because setSaving() passes it to setBusy() each time the
    // busy state changes.
    m_saveText = m_row ? QStringLiteral("UPDATE") : QStringLiteral("SAVE");
    m_save = HrWidgets::busyButton(m_saveText, 52, &m_spinner);
    m_save->setObjectName(QStringLiteral("save"));
    col->addWidget(m_save);
    connect(m_save, &QPushButton::clicked, this, &StaffNameSheet::save);
    // Return in the field takes the same path as the button, so m_saving guards against a second
    // save from either.
    connect(m_name, &QLineEdit::returnPressed, this, &StaffNameSheet::save);
    TypedEntries::watch(panel());
    place();
    m_name->setFocus();
}

void StaffNameSheet::setSaving(bool saving)
{
    m_saving = saving;
    HrWidgets::setBusy(m_save, m_spinner, m_saveText, saving);
}

// Each accepted call ends in one saveEnded; a call made while a save is running returns without a
// signal.
void StaffNameSheet::save()
{
    if (m_saving)
        return;
    // Trimming serves just the blank test: "   " is refused, but " Sales " goes to the service
    // with its spaces.
    const QString typed = m_name->text();
    // A blank name is refused before any database work.
    if (typed.trimmed().isEmpty()) {
        // A blank designation shows a notice; a blank department is refused with the signal alone.
        if (m_list == StaffList::Designations)
            Notice::error(this, QString::fromLatin1(HrService::kEnterDesignationName));
        emit saveEnded(false);
        return;
    }
    setSaving(true);
    // The id stays empty when adding, and is read from the row when editing.
    std::optional<qint64> editId;
    if (m_row)
        editId = idFromText(m_row->value(QStringLiteral("id")));
    // The write captures by value, and using locals keeps `this` out of it. The list, text and
    // tenant are therefore those of the moment the save began.
    const StaffList list = m_list;
    const QString savedText = list == StaffList::Departments ? QStringLiteral("Department saved successfully!")
                                                              : QStringLiteral("Designation saved successfully!");
    const qint64 tenant = Preferences::currentTenantId();
    HeldWrite::run(this, [=](DatabaseHandle& db) {
        return HrService::saveStaffName(db, list, editId, typed, tenant);
    },
                 [this, savedText](const Outcome& outcome) {
                     // The busy state is lifted for every outcome, so after a failure the sheet
                     // can be used to try again.
                     setSaving(false);
                     // Done closes the sheet: the notice goes over what stays.
                     if (!SaveEnding::report(outcome.isDone() ? parentWidget() : this, outcome, savedText)) {
                         emit saveEnded(false);
                         return;
                     }
                     // The callback is copied out first, so that calling it after accept() touches
                     // no member of a sheet that is closing. Listeners hear saveEnded(true) before
                     // the close, and onSaved runs last.
                     auto onSaved = m_onSaved;
                     emit saveEnded(true);
                     accept();
                     if (onSaved)
                         onSaved();
                 });
}
