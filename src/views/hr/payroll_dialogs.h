#pragma once

#include "services/payroll_service.h"
#include "ui/overlay_host.h"

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Spinner;

// "Generate Payslip": an employee, the month and year, and the pay figures
// that the attendance of the month proposes.
class GeneratePayslipDialog : public OverlayHost {
    Q_OBJECT
public:
    // `onGenerated` runs with the new payslip's id.
    GeneratePayslipDialog(const Rows& employees, int month, int year, std::function<void(qint64)> onGenerated,
                          QWidget* parent);

    QComboBox* employeeBox() const { return m_employee; }
    QLineEdit* yearField() const { return m_yearField; }
    QLineEdit* basicField() const { return m_basic; }
    QLineEdit* allowancesField() const { return m_allowances; }
    QLineEdit* deductionsField() const { return m_deductions; }
    QLabel* infoLine() const { return m_info; }
    int year() const { return m_year; }
    void fetchCalculations();
    void generate();

signals:
    void calculated();
    void generateEnded(bool done);

private:
    std::optional<qint64> chosenEmployee() const;

    std::function<void(qint64)> m_onGenerated;
    int m_year;
    int m_calcSerial = 0;
    bool m_generating = false;
    QComboBox* m_employee;
    QComboBox* m_month;
    QLineEdit* m_yearField;
    QLineEdit* m_basic;
    QLineEdit* m_allowances;
    QLineEdit* m_deductions;
    QLabel* m_info;
    Spinner* m_infoSpinner;
    QPushButton* m_button;
    Spinner* m_buttonSpinner;
};

// "Process Salary Payment": pays one pending payslip from a Cash, Bank or
// Both account.
class PaySalaryDialog : public OverlayHost {
    Q_OBJECT
public:
    PaySalaryDialog(const Row& payslip, const Rows& accounts, std::function<void()> onPaid, QWidget* parent);

    QComboBox* accountBox() const { return m_account; }
    void confirm();

signals:
    void payEnded(bool done);

private:
    Row m_payslip;
    std::function<void()> m_onPaid;
    bool m_paying = false;
    QComboBox* m_account;
    QPushButton* m_button;
    Spinner* m_buttonSpinner;
};
