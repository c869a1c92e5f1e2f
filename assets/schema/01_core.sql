-- Application core: the business, its sign-in users, and the document and
-- ledger tables that the dashboard and the product delete check read.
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
    created_at    TEXT DEFAULT (strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime'))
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
    created_at    TEXT DEFAULT (strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime'))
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

-- Header of every sale, purchase, POS sale, credit note and debit note.
-- `type` is NOT NULL without default so that a save through the request
-- layer that leaves it blank gets the layer's own default, 'Sale'.
CREATE TABLE transactions (
    id                    INTEGER PRIMARY KEY AUTOINCREMENT,
    tenant_id             INTEGER,
    financial_year_id     INTEGER,
    branch_id             INTEGER DEFAULT 0,   -- POS and converted sales leave it
    account_id            INTEGER,             -- party; null on a walk-in POS sale
    commission_account_id INTEGER,             -- broker of a sale
    type                  TEXT NOT NULL,       -- Sale, Purchase, Sale_Return, Purchase_Return
    is_pos                INTEGER DEFAULT 0,
    date                  TEXT,
    invoice_no            TEXT,
    is_gst_bill           INTEGER DEFAULT 0,
    subtotal              REAL DEFAULT 0,
    discount_amount       REAL DEFAULT 0,
    discount_type         TEXT,                -- None, Fixed, Percentage
    discount_value        REAL DEFAULT 0,
    cgst_amount           REAL DEFAULT 0,
    sgst_amount           REAL DEFAULT 0,
    -- No save fills these two and the printed bill shows IGST only when
    -- filled, so they have no default and stay empty.
    igst_amount           REAL,
    mandi_tax_amount      REAL,
    total_amount          REAL DEFAULT 0,
    amount_paid           REAL DEFAULT 0,      -- raised in place by receipts and payments
    payment_method        TEXT,
    linked_quotation_id   INTEGER,
    created_at            TEXT                 -- written by the POS checkout
);

CREATE INDEX idx_transactions_type_date ON transactions (type, date);
CREATE INDEX idx_transactions_account ON transactions (account_id);

CREATE TABLE transaction_items (
    id              INTEGER PRIMARY KEY AUTOINCREMENT,
    transaction_id  INTEGER,
    product_id      INTEGER,
    quantity        REAL DEFAULT 0,
    rate            REAL DEFAULT 0,
    amount          REAL DEFAULT 0,
    gst_rate        REAL DEFAULT 0,
    gst_amount      REAL DEFAULT 0,
    discount_type   TEXT,
    discount_value  REAL DEFAULT 0,
    discount_amount REAL DEFAULT 0
);

CREATE INDEX idx_transaction_items_transaction ON transaction_items (transaction_id);
-- A product with billing lines may not be deleted; the check looks it up here.
CREATE INDEX idx_transaction_items_product ON transaction_items (product_id);

-- Lines of sales and purchase orders (the order headers belong to the
-- sales documents). product_id stays null on a line whose product was
-- never picked.
CREATE TABLE order_items (
    id         INTEGER PRIMARY KEY AUTOINCREMENT,
    order_id   INTEGER,
    product_id INTEGER,
    quantity   REAL DEFAULT 0,
    rate       REAL DEFAULT 0,
    amount     REAL DEFAULT 0,
    gst_rate   REAL DEFAULT 0,
    gst_amount REAL DEFAULT 0
);

CREATE INDEX idx_order_items_order ON order_items (order_id);
CREATE INDEX idx_order_items_product ON order_items (product_id);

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
-- and the dashboard. The program never inserts into them (its own bills go
-- to transactions); the e-way tracker only updates eway_bill_no and
-- vehicle_no of an existing sale.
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
