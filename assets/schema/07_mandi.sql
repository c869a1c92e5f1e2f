-- Mandi trade: farmer advances (udhaar) with their running interest, jute
-- bag types and bag movements (bardana), and brokerage (dalali) entries.
-- Weighbridge slips live with the bills in 03_sales.sql. No column other
-- than id is NOT NULL without a default: the facade fills such columns with
-- placeholders when a partial row (e.g. "Mark as Repaid") updates a row.

-- One row per cash advance. status is 'Active' until repaid ('Cleared');
-- the purchase bill and the receivables report read only 'Active' rows.
-- Interest is never stored: it is worked out from the date on every read.
CREATE TABLE farmer_advances (
    id                    INTEGER PRIMARY KEY AUTOINCREMENT,
    tenant_id             INTEGER,
    account_id            INTEGER,
    advance_date          TEXT,
    principal_amount      REAL DEFAULT 0,
    interest_rate_monthly REAL DEFAULT 0,
    notes                 TEXT,
    financial_year_id     INTEGER DEFAULT 1,
    created_at            TEXT,
    status                TEXT DEFAULT 'Active',
    cleared_date          TEXT
);

CREATE INDEX idx_farmer_advances_account ON farmer_advances (account_id, status);
-- The advances register's totals, read from the index alone in its order:
-- the open advances' sums by status and date.
CREATE INDEX idx_farmer_advances_status_date
    ON farmer_advances (status, advance_date, principal_amount, interest_rate_monthly);

-- Bag names or sizes with the default commission per transferred bag.
CREATE TABLE bag_types (
    id              INTEGER PRIMARY KEY AUTOINCREMENT,
    tenant_id       INTEGER,
    name            TEXT,
    commission_rate REAL DEFAULT 0
);

-- One bag movement: bags received from one party, transferred to another,
-- or both. Quantities are whole bags (INTEGER affinity keeps them whole).
-- The commission amount is derived on every read, never stored.
CREATE TABLE bardana_tracking (
    id                  INTEGER PRIMARY KEY AUTOINCREMENT,
    tenant_id           INTEGER,
    date                TEXT,
    bag_type_id         INTEGER,
    received_account_id INTEGER,
    received_qty        INTEGER DEFAULT 0,
    given_account_id    INTEGER,
    given_qty           INTEGER DEFAULT 0,
    is_commissionable   INTEGER DEFAULT 1,
    commission_rate     REAL DEFAULT 0,
    bag_type            TEXT              -- older free-text bag name, read as a fallback only
);

CREATE INDEX idx_bardana_tracking_bag_type ON bardana_tracking (bag_type_id);

-- Flat brokerage amounts owed to ('Payable') or by ('Receivable') a party.
-- particulars, debit and credit are older columns, read as fallbacks only.
-- notes stays nullable without default so that empty text is kept as sent.
CREATE TABLE brokerage (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    tenant_id   INTEGER,
    account_id  INTEGER,
    amount      REAL,
    date        TEXT,
    type        TEXT,
    notes       TEXT,
    particulars TEXT,
    debit       REAL,
    credit      REAL
);
