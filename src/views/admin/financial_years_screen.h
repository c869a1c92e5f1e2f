#pragma once

#include "services/database_handle.h"
#include "services/outcome.h"
#include "ui/overlay_host.h"

#include <QDate>
#include <QFuture>
#include <QWidget>

#include <functional>

class FormField;
class QDateEdit;
class QFrame;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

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

    // The cards shown, one per year (highest id first); each carries its
    // year's id as the property "yearId".
    QList<QFrame*> cards() const;
    bool isLoading() const;
    // Whether the last load found the signed-in user an administrator: only
    // then are "Add FY" and ACTIVATE offered.
    bool offersChanges() const { return m_isAdministrator; }
    void fetchFYs();
    AddFinancialYearDialog* showAddFYDialog();
    void saveFY(const QString& name, const QString& start, const QString& end);
    void confirmActivation(const Row& year);
    void activateFY(qint64 yearId, const QString& name);

    // "start  to  end", exactly as stored.
    static QString periodText(const Row& year);

private:
    void render();
    // Spinner while a save or switch runs; its notice, then the reload.
    void change(std::function<Outcome(DatabaseHandle&)> write, std::function<void()> onDone = {});
    QFrame* cardFor(const Row& year);

    Rows m_years;
    bool m_isAdministrator = false;
    QPushButton* m_addButton;
    int m_loads = 0;
    QStackedWidget* m_pages;
    QWidget* m_list;
    QVBoxLayout* m_column;
};
