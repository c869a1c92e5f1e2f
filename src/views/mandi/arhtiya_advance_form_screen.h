#pragma once

#include "services/database_handle.h"
#include "services/mandi_service.h"

#include <QWidget>

#include <optional>

class FormField;
class FormFrame;
class DateField;
class QLineEdit;
class QPlainTextEdit;

// Records a cash advance to a farmer or party, or edits one; the party of
// an issued advance stays locked.
class ArhtiyaAdvanceFormScreen : public QWidget {
    Q_OBJECT
public:
    explicit ArhtiyaAdvanceFormScreen(std::optional<Row> advance = std::nullopt, QWidget* parent = nullptr);

    FormFrame* frame() const { return m_frame; }
    const Advances::AdvanceEntry& entry() const { return m_entry; }
    bool isEdit() const { return m_advance.has_value(); }
    void saveAdvance();
    void openSearchableDropdown();

private:
    void initForm();
    void fill();

    std::optional<Row> m_advance;
    Advances::AdvanceEntry m_entry;
    Rows m_accounts;
    FormFrame* m_frame;
    FormField* m_party;
    QLineEdit* m_principal;
    QLineEdit* m_rate;
    QPlainTextEdit* m_notes;
    DateField* m_date;
};
