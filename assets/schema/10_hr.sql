-- Human resources and payroll: the two staff masters, employees, daily
-- attendance and monthly payslips. Conventions as in 01_core.sql, with two
-- deliberate UNIQUE keys: one attendance mark per employee and day, and one
-- payslip per employee and month. A second mark for a day would count as a
-- second absence in payroll, and a second payslip would pay a month twice.

-- Name-only masters; rows are added and renamed, never deleted.
CREATE TABLE departments (
    id        INTEGER PRIMARY KEY AUTOINCREMENT,
    tenant_id INTEGER,
    name      TEXT
);

CREATE TABLE designations (
    id        INTEGER PRIMARY KEY AUTOINCREMENT,
    tenant_id INTEGER,
    name      TEXT
);

-- The employee form sends every column on each save. name may be empty
-- text when a sign-in user is linked; the register then shows the user's
-- name. No designation text is kept here: it is designations.name.
CREATE TABLE employees (
    id             INTEGER PRIMARY KEY AUTOINCREMENT,
    tenant_id      INTEGER,
    name           TEXT,
    user_id        INTEGER,            -- users.id, null when no sign-in is linked
    emp_code       TEXT,               -- free code; nothing generates or checks it
    department_id  INTEGER,
    designation_id INTEGER,
    basic_salary   REAL DEFAULT 0,     -- monthly, in rupees
    joining_date   TEXT,
    status         TEXT DEFAULT 'Active'   -- Active or Inactive
);

CREATE INDEX idx_employees_status ON employees (status);

-- One status per employee and calendar day: Present, Absent, Half Day or
-- Leave. A day nobody saved has no rows and reads as Present.
CREATE TABLE attendance (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    tenant_id   INTEGER,
    employee_id INTEGER NOT NULL,
    date        TEXT NOT NULL,
    status      TEXT NOT NULL DEFAULT 'Present',
    UNIQUE (employee_id, date)
);

CREATE INDEX idx_attendance_date ON attendance (date);

-- Monthly payslips. Generation writes the pay columns and 'Pending'; the
-- salary payment writes the three payment columns and nothing else changes
-- a payslip afterwards.
CREATE TABLE payroll (
    id             INTEGER PRIMARY KEY AUTOINCREMENT,
    tenant_id      INTEGER,
    employee_id    INTEGER NOT NULL,
    month          INTEGER NOT NULL,   -- 1 to 12
    year           INTEGER NOT NULL,
    basic_pay      REAL DEFAULT 0,
    allowances     REAL DEFAULT 0,
    deductions     REAL DEFAULT 0,
    net_salary     REAL DEFAULT 0,
    payment_status TEXT DEFAULT 'Pending',   -- Pending or Paid
    payment_date   TEXT,               -- yyyy-MM-dd, empty until paid
    ref_voucher_id INTEGER,            -- vouchers.id of the payment
    UNIQUE (employee_id, month, year)
);

CREATE INDEX idx_payroll_period ON payroll (year, month);
CREATE INDEX idx_payroll_status ON payroll (payment_status);
