#pragma once

#include "services/database_handle.h"

#include "ui/overlay_host.h"

#include <functional>
#include <optional>

class FormField;

// The add or edit dialog of one bag type. "Save" / "Update" checks both
// fields, closes the dialog and hands the row (and the id being changed) on.
class BagTypeDialog : public OverlayHost {
    Q_OBJECT
public:
    using OnSave = std::function<void(const Row& row, std::optional<qint64> editId)>;
    BagTypeDialog(std::optional<Row> typeData, OnSave onSave, QWidget* parent = nullptr);

private:
    void submit();

    std::optional<Row> m_type;
    OnSave m_onSave;
    FormField* m_name;
    FormField* m_rate;
};
