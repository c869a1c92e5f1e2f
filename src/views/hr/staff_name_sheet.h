#pragma once

#include "services/database_handle.h"
#include "services/hr_service.h"
#include "ui/overlay_host.h"

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;
class Spinner;

// The add or edit sheet of one department or designation: a centred dialog
// with a close button on a window at least 800 wide, else a bottom sheet.
// "SAVE" / "UPDATE" saves through the staff service; the sheet closes only
// when the save is done, and calls onSaved then.
class StaffNameSheet : public OverlayHost {
    Q_OBJECT
public:
    StaffNameSheet(HrService::StaffList list, std::optional<Row> row, std::function<void()> onSaved,
                   QWidget* parent);

    QLineEdit* nameField() const { return m_name; }
    QPushButton* saveButton() const { return m_save; }
    void save();

    static QString heading(HrService::StaffList list, bool editing);
    static QString fieldLabel(HrService::StaffList list);

signals:
    // A save ended: done, refused or failed.
    void saveEnded(bool done);

private:
    void setSaving(bool saving);

    HrService::StaffList m_list;
    std::optional<Row> m_row;
    std::function<void()> m_onSaved;
    QLineEdit* m_name;
    QPushButton* m_save;
    Spinner* m_spinner;
    QString m_saveText;
    bool m_saving = false;
};
