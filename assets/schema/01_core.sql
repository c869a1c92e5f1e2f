-- Application core: the business, its sign-in users, the general ledger and
-- the GST summary tables. The document tables are in 03_sales.sql.
--
-- Conventions for every schema file:
--   * every table has `id INTEGER PRIMARY KEY AUTOINCREMENT`, so a deleted id
--     is never handed out again (registers and documents keep old ids);
--   * columns are nullable unless a save depends on them holding a value: the
--     request layer turns a blank value of a NOT NULL column without default
--     into 0 / 0.0 / 'General', and a NOT NULL column rejects an explicit null
--     even when it has a default;
--   * running amounts and quantities that are changed in place
--     ("x = x + ?") default to 0, because NULL + n stays NULL;
--   * no UNIQUE constraints and no REFERENCES clauses: documents keep the ids
--     of parties and products after those are deleted, and 0 means "none" in
--     several id columns;
--   * dates are 'yyyy-MM-dd' text, time stamps local ISO-8601 text without a
--     zone, e.g. 2024-05-01T10:15:30.123.
--
-- The program seeds the first tenant, role and administrator itself, so the
-- tables of this file ship empty.

CREATE TABLE tenants (
    id            INTEGER PRIMARY KEY AUTOINCREMENT,
    business_name TEXT,
    owner_name    TEXT,
    phone         TEXT,
    email         TEXT,
    address       TEXT,      -- seller block of printed documents
    gst_no        TEXT,      -- seller's GSTIN on printed documents
    status        INTEGER DEFAULT 1,
    is_active     INTEGER DEFAULT 1,
    created_at    TEXT DEFAULT (strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime'))
);

-- Staff roles. The first-launch seed writes the administrator role as row 1
-- with permissions {"all": true}; roles created from the staff form carry
-- "{}". A role whose permissions hold "all": true is an administrator role.
CREATE TABLE user_roles (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    tenant_id   INTEGER,
    name        TEXT,
    permissions TEXT DEFAULT '{}'   -- JSON object
);

-- The older name of the role table, kept so that both names read the same
-- rows.
CREATE VIEW roles AS SELECT id, tenant_id, name, permissions FROM user_roles;

CREATE TABLE users (
    id            INTEGER PRIMARY KEY AUTOINCREMENT,
    tenant_id     INTEGER,
    role_id       INTEGER,
    name          TEXT,
    email         TEXT,      -- first sign-in identity
    phone         TEXT,      -- second sign-in identity
    password_hash TEXT,      -- salt and hash in one text, never the password
    status        INTEGER DEFAULT 1,   -- 1 active, 0 may not sign in
    -- The staff form does not write it; the default records when a user
    -- was added.
    created_at    TEXT DEFAULT (strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime'))
);

-- Shipped empty: every saver stamps financial_year_id 1 while no year is
-- active, so the first year the user adds (id 1) takes those documents.
-- A shipped year could never be removed or renamed by the user.
-- The activation save sends only id and is_active, so nothing else is
-- NOT NULL.
CREATE TABLE financial_years (
    id         INTEGER PRIMARY KEY AUTOINCREMENT,
    name       TEXT,
    start_date TEXT,
    end_date   TEXT,
    is_active  INTEGER DEFAULT 0
);

-- General-ledger lines. The interest posting is the only writer; the day
-- book and the dashboard read them. notes, ref_type and ref_id are older
-- names of particulars, voucher_type and voucher_no, read as fallbacks.
CREATE TABLE ledgers (
    id           INTEGER PRIMARY KEY AUTOINCREMENT,
    tenant_id    INTEGER,
    account_id   INTEGER,
    date         TEXT,
    particulars  TEXT,
    voucher_type TEXT,
    debit        REAL DEFAULT 0,
    credit       REAL DEFAULT 0,
    voucher_no   TEXT,
    notes        TEXT,
    ref_type     TEXT,
    ref_id       TEXT          -- a number or a text reference
);

CREATE INDEX idx_ledgers_account ON ledgers (account_id);

-- Sale and purchase documents for the GST summaries, the e-way bill tracker
-- and the dashboard. Triggers in 03_sales.sql keep one row here for every
-- "Sale" / "Purchase" row of transactions, with the same id; the e-way
-- tracker only updates eway_bill_no and vehicle_no, which the triggers keep.
CREATE TABLE sales (
    id           INTEGER PRIMARY KEY AUTOINCREMENT,
    account_id   INTEGER,
    date         TEXT,
    invoice_no   TEXT,
    voucher_no   TEXT,         -- used when invoice_no is null
    subtotal     REAL DEFAULT 0,
    cgst_amount  REAL DEFAULT 0,
    sgst_amount  REAL DEFAULT 0,
    igst_amount  REAL DEFAULT 0,
    total_amount REAL DEFAULT 0,
    eway_bill_no TEXT,         -- null until an e-way bill is recorded
    vehicle_no   TEXT
);

CREATE TABLE purchases (
    id           INTEGER PRIMARY KEY AUTOINCREMENT,
    account_id   INTEGER,
    date         TEXT,
    invoice_no   TEXT,
    voucher_no   TEXT,
    subtotal     REAL DEFAULT 0,
    cgst_amount  REAL DEFAULT 0,
    sgst_amount  REAL DEFAULT 0,
    igst_amount  REAL DEFAULT 0,
    total_amount REAL DEFAULT 0
);
