#pragma once

#include "services/database_handle.h"
#include "widgets/overlay_host.h"

#include <QDate>
#include <QWidget>

#include <functional>

class FormField;
class QDateEdit;
class RegisterFrame;

// The add dialog: name, start and end dates, proposed for the year that
// starts on 1 April of the calendar year the dialog opens in.
class AddFinancialYearDialog : public OverlayHost {
    Q_OBJECT
public:
    using OnSave = std::function<void(const QString& name, const QString& start, const QString& end)>;
    AddFinancialYearDialog(const QDate& today, OnSave onSave, QWidget* parent = nullptr);

    // "Required" for an empty name (as typed, not trimmed).
    static QString nameError(const QString& typed);
    void submit();

private:
    OnSave m_onSave;
    FormField* m_name;
    QDateEdit* m_start;
    QDateEdit* m_end;
};

// The financial years, the add dialog and the switch of the active year.
class FinancialYearsScreen : public QWidget {
    Q_OBJECT
public:
    explicit FinancialYearsScreen(QWidget* parent = nullptr);

    RegisterFrame* frame() const { return m_frame; }
    void fetchFYs();
    AddFinancialYearDialog* showAddFYDialog();
    void saveFY(const QString& name, const QString& start, const QString& end);
    void confirmActivation(const Row& year);
    void activateFY(qint64 yearId);

    // "start  to  end", exactly as stored.
    static QString periodText(const Row& year);

private:
    RegisterFrame* m_frame;
};
