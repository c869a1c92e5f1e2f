#pragma once

#include "services/database_handle.h"

#include "ui/overlay_host.h"

#include <functional>
#include <optional>

class FormField;

// The add or edit dialog of one brand, drawn over its opener's window. "Save" / "Update" checks the name,
// closes the dialog and hands the row to `onSave`; "Cancel" or any other way
// of closing saves nothing.
class BrandDialog : public OverlayHost {
    Q_OBJECT
public:
    BrandDialog(std::optional<Row> brandData, std::function<void(const Row&)> onSave, QWidget* parent = nullptr);

    bool isEdit() const { return m_brand.has_value(); }
    // The name check: "Name is required" when empty or blanks only.
    static QString nameError(const QString& name);
    // The row to save: trimmed texts, and the brand's id unchanged when editing.
    static Row buildRow(const QString& name, const QString& description, const std::optional<Row>& brand);

private:
    void submit();

    std::optional<Row> m_brand;
    std::function<void(const Row&)> m_onSave;
    FormField* m_name;
    FormField* m_description;
};
