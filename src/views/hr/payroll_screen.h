#pragma once

#include "services/payroll_service.h"

#include <QWidget>

#include <memory>
#include <mutex>

class QComboBox;
class RegisterFrame;
struct RegisterCell;

// The payslips of one month: generate them, and pay each pending one.
class PayrollScreen : public QWidget {
    Q_OBJECT
public:
    explicit PayrollScreen(QWidget* parent = nullptr);

    RegisterFrame* frame() const { return m_frame; }
    void fetchPayrollData();
    void showGenerateModal();
    void showPayModal(const Row& payslip);
    // Chooses the month and year shown and reloads.
    void setPeriod(int month, int year);

    int month() const { return m_month; }
    int year() const { return m_year; }
    const Rows& employees() const { return m_employees; }
    const Rows& accounts() const { return m_accounts; }

signals:
    void loadFinished();

private:
    QWidget* buildPeriod(); // the month and year choices
    void buildRegister();   // the payslips and their loader
    RegisterCell payslipCell(const Row& row, int column);
    void fillYears();

    struct Side {
        std::mutex lock;
        Rows employees;
        Rows accounts;
    };

    int m_month;
    int m_year;
    Rows m_employees;
    Rows m_accounts;
    std::shared_ptr<Side> m_side = std::make_shared<Side>();
    QComboBox* m_monthBox;
    QComboBox* m_yearBox;
    RegisterFrame* m_frame;
};
