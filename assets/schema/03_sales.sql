-- Sales and purchase documents: bills and notes with their lines and
-- charges, party statement lines, vouchers, quotations, orders, delivery
-- challans and weighbridge slips. Conventions as in 01_core.sql; amounts and
-- quantities are REAL, document numbers are not unique.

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
    -- Raised in place by receipts and payments ("amount_paid + ?").
    amount_paid           REAL NOT NULL DEFAULT 0,
    payment_method        TEXT,
    linked_quotation_id   INTEGER,
    created_at            TEXT                 -- written by the POS checkout
);

CREATE INDEX idx_transactions_type_date ON transactions (type, date);
-- The sales register lists type 'Sale' rows whose is_pos is 0 or empty.
CREATE INDEX idx_transactions_type_pos ON transactions (type, is_pos);
CREATE INDEX idx_transactions_account ON transactions (account_id);
-- The sales register's own rows in id order: its windows, newest key and
-- searches read these alone, however many POS sales and purchases lie
-- between or above them.
CREATE INDEX idx_transactions_invoice_sales ON transactions (id) WHERE type = 'Sale' AND (is_pos = 0 OR is_pos IS NULL);
-- The purchases register's rows and the returns register's, likewise: no sale
-- saved above or between them is walked past.
CREATE INDEX idx_transactions_purchases ON transactions (id) WHERE type = 'Purchase';
CREATE INDEX idx_transactions_returns ON transactions (id) WHERE type IN ('Sale_Return', 'Purchase_Return');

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
-- The item ledger reads a product's lines and quantities from it alone.
CREATE INDEX idx_transaction_items_product ON transaction_items (product_id, transaction_id, quantity);

-- Charges and deductions of sale and purchase bills. type 'Addition' adds
-- amount to the bill's total, anything else subtracts it; amount has no sign.
CREATE TABLE transaction_charges (
    id             INTEGER PRIMARY KEY AUTOINCREMENT,
    transaction_id INTEGER,
    charge_name    TEXT,
    type           TEXT,
    amount         REAL DEFAULT 0
);

CREATE INDEX idx_transaction_charges_transaction ON transaction_charges (transaction_id);

-- Statement lines that receipts and supplier payments leave on a party. The
-- party ledger report computes its own running balance; deletes find the
-- lines of a document by ref_type and ref_id.
CREATE TABLE party_ledgers (
    id                INTEGER PRIMARY KEY AUTOINCREMENT,
    tenant_id         INTEGER,
    branch_id         INTEGER DEFAULT 0,
    financial_year_id INTEGER,
    account_id        INTEGER,
    date              TEXT,
    particulars       TEXT,
    ref_type          TEXT,        -- Receipt, Payment
    ref_id            INTEGER,     -- transactions.id
    debit             REAL DEFAULT 0,
    credit            REAL DEFAULT 0,
    running_balance   REAL DEFAULT 0,
    balance_type      TEXT
);

CREATE INDEX idx_party_ledgers_account_date ON party_ledgers (account_id, date);
CREATE INDEX idx_party_ledgers_ref ON party_ledgers (ref_type, ref_id);

-- Double-entry vouchers. posted_from names the save that wrote a system
-- voucher ('Sales Invoice', 'Purchase Bill', 'Payroll'); such a voucher is
-- one-sided and opens read-only. Null: made in the voucher form.
CREATE TABLE vouchers (
    id                INTEGER PRIMARY KEY AUTOINCREMENT,
    tenant_id         INTEGER,
    financial_year_id INTEGER,
    branch_id         INTEGER DEFAULT 0,
    type              TEXT,        -- Journal, Payment, Receipt, Contra
    date              TEXT,
    ref_no            TEXT,
    narration         TEXT,
    posted_from       TEXT
);

CREATE INDEX idx_vouchers_date ON vouchers (date);

CREATE TABLE voucher_entries (
    id         INTEGER PRIMARY KEY AUTOINCREMENT,
    voucher_id INTEGER,
    account_id INTEGER,
    type       TEXT,               -- Dr, Cr
    amount     REAL DEFAULT 0
);

CREATE INDEX idx_voucher_entries_voucher ON voucher_entries (voucher_id);
CREATE INDEX idx_voucher_entries_account ON voucher_entries (account_id);

-- Quotations (estimates). Their columns carry their own names (sub_total,
-- qty, price, total, tax_rate, tax_amount). product_id of a line stays null
-- when its product was never picked.
CREATE TABLE quotations (
    id                       INTEGER PRIMARY KEY AUTOINCREMENT,
    tenant_id                INTEGER,
    financial_year_id        INTEGER,
    account_id               INTEGER,
    quotation_no             TEXT,
    date                     TEXT,
    valid_until              TEXT,          -- null when none was chosen
    sub_total                REAL DEFAULT 0,
    discount_type            TEXT,
    discount_value           REAL DEFAULT 0,
    discount_amount          REAL DEFAULT 0,
    tax_amount               REAL DEFAULT 0,
    total_amount             REAL DEFAULT 0,
    notes                    TEXT,
    status                   TEXT,          -- Draft, Converted
    converted_transaction_id INTEGER
);

CREATE INDEX idx_quotations_account ON quotations (account_id);

CREATE TABLE quotation_items (
    id              INTEGER PRIMARY KEY AUTOINCREMENT,
    quotation_id    INTEGER,
    product_id      INTEGER,
    qty             REAL DEFAULT 0,
    price           REAL DEFAULT 0,
    discount_type   TEXT,
    discount_value  REAL DEFAULT 0,
    discount_amount REAL DEFAULT 0,
    tax_rate        REAL DEFAULT 0,
    tax_amount      REAL DEFAULT 0,
    total           REAL DEFAULT 0
);

CREATE INDEX idx_quotation_items_quotation ON quotation_items (quotation_id);
CREATE INDEX idx_quotation_items_product ON quotation_items (product_id);

-- Sales and purchase orders: documents of intent, moving nothing.
CREATE TABLE orders (
    id                INTEGER PRIMARY KEY AUTOINCREMENT,
    tenant_id         INTEGER,
    branch_id         INTEGER DEFAULT 0,
    financial_year_id INTEGER,
    account_id        INTEGER,
    type              TEXT,          -- Sale, Purchase
    is_gst_bill       INTEGER DEFAULT 0,
    date              TEXT,
    order_no          TEXT,
    status            TEXT,          -- Pending, Completed, Cancelled
    total_amount      REAL DEFAULT 0,
    notes             TEXT
);

CREATE INDEX idx_orders_account ON orders (account_id);

-- Lines of sales and purchase orders. product_id stays null on a line whose
-- product was never picked; a product with order lines may not be deleted.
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

-- Delivery challans, written row by row through the request facade, which
-- fills tenant_id. The typed number is stored in challan_no and invoice_no.
CREATE TABLE challans (
    id           INTEGER PRIMARY KEY AUTOINCREMENT,
    tenant_id    INTEGER,
    account_id   INTEGER,
    status       TEXT,               -- Pending, Delivered, Cancelled
    date         TEXT,
    challan_no   TEXT,
    invoice_no   TEXT,
    vehicle_no   TEXT,
    total_amount REAL DEFAULT 0,
    notes        TEXT
);

CREATE INDEX idx_challans_account ON challans (account_id);

CREATE TABLE challan_items (
    id         INTEGER PRIMARY KEY AUTOINCREMENT,
    tenant_id  INTEGER,
    challan_id INTEGER,
    product_id INTEGER,              -- null when the product was never picked
    quantity   REAL DEFAULT 0,
    rate       REAL DEFAULT 0,
    amount     REAL DEFAULT 0
);

CREATE INDEX idx_challan_items_challan ON challan_items (challan_id);
CREATE INDEX idx_challan_items_product ON challan_items (product_id);

-- Weighings of loaded vehicles. transaction_id is the purchase bill that
-- took the slip; null while the slip is free. invoice_no and date_time are
-- read but written by nothing in the program.
CREATE TABLE weighbridge_slips (
    id             INTEGER PRIMARY KEY AUTOINCREMENT,
    tenant_id      INTEGER,
    slip_no        TEXT,
    vehicle_no     TEXT,
    date           TEXT,
    gross_weight   REAL DEFAULT 0,
    tare_weight    REAL DEFAULT 0,
    net_weight     REAL DEFAULT 0,
    transaction_id INTEGER,
    invoice_no     TEXT,
    date_time      TEXT
);

CREATE INDEX idx_weighbridge_slips_transaction ON weighbridge_slips (transaction_id);

-- sales and purchases (01_core.sql) follow the bills: one row per "Sale"
-- (POS included) or "Purchase" row of transactions, with the same id and
-- the taxable value (subtotal less discount) as subtotal. An update leaves
-- eway_bill_no and vehicle_no of sales alone; a receipt raising amount_paid
-- does not fire the update triggers.

CREATE TRIGGER trg_transactions_sales_insert AFTER INSERT ON transactions
WHEN NEW.type = 'Sale'
BEGIN
    INSERT OR REPLACE INTO sales (id, account_id, date, invoice_no, subtotal,
                                  cgst_amount, sgst_amount, igst_amount, total_amount)
    VALUES (NEW.id, NEW.account_id, NEW.date, NEW.invoice_no,
            IFNULL(NEW.subtotal, 0) - IFNULL(NEW.discount_amount, 0),
            IFNULL(NEW.cgst_amount, 0), IFNULL(NEW.sgst_amount, 0), IFNULL(NEW.igst_amount, 0),
            IFNULL(NEW.total_amount, 0));
END;

CREATE TRIGGER trg_transactions_sales_update
AFTER UPDATE OF type, account_id, date, invoice_no, subtotal, discount_amount, cgst_amount, sgst_amount,
                igst_amount, total_amount ON transactions
WHEN NEW.type = 'Sale'
BEGIN
    INSERT INTO sales (id) SELECT NEW.id WHERE NOT EXISTS (SELECT 1 FROM sales WHERE id = NEW.id);
    UPDATE sales SET account_id = NEW.account_id, date = NEW.date, invoice_no = NEW.invoice_no,
                     subtotal = IFNULL(NEW.subtotal, 0) - IFNULL(NEW.discount_amount, 0),
                     cgst_amount = IFNULL(NEW.cgst_amount, 0), sgst_amount = IFNULL(NEW.sgst_amount, 0),
                     igst_amount = IFNULL(NEW.igst_amount, 0), total_amount = IFNULL(NEW.total_amount, 0)
    WHERE id = NEW.id;
END;

CREATE TRIGGER trg_transactions_sales_retype AFTER UPDATE OF type ON transactions
WHEN OLD.type = 'Sale' AND NEW.type IS NOT 'Sale'
BEGIN
    DELETE FROM sales WHERE id = OLD.id;
END;

CREATE TRIGGER trg_transactions_sales_delete AFTER DELETE ON transactions
WHEN OLD.type = 'Sale'
BEGIN
    DELETE FROM sales WHERE id = OLD.id;
END;

CREATE TRIGGER trg_transactions_purchases_insert AFTER INSERT ON transactions
WHEN NEW.type = 'Purchase'
BEGIN
    INSERT OR REPLACE INTO purchases (id, account_id, date, invoice_no, subtotal,
                                      cgst_amount, sgst_amount, igst_amount, total_amount)
    VALUES (NEW.id, NEW.account_id, NEW.date, NEW.invoice_no,
            IFNULL(NEW.subtotal, 0) - IFNULL(NEW.discount_amount, 0),
            IFNULL(NEW.cgst_amount, 0), IFNULL(NEW.sgst_amount, 0), IFNULL(NEW.igst_amount, 0),
            IFNULL(NEW.total_amount, 0));
END;

CREATE TRIGGER trg_transactions_purchases_update
AFTER UPDATE OF type, account_id, date, invoice_no, subtotal, discount_amount, cgst_amount, sgst_amount,
                igst_amount, total_amount ON transactions
WHEN NEW.type = 'Purchase'
BEGIN
    INSERT INTO purchases (id) SELECT NEW.id WHERE NOT EXISTS (SELECT 1 FROM purchases WHERE id = NEW.id);
    UPDATE purchases SET account_id = NEW.account_id, date = NEW.date, invoice_no = NEW.invoice_no,
                         subtotal = IFNULL(NEW.subtotal, 0) - IFNULL(NEW.discount_amount, 0),
                         cgst_amount = IFNULL(NEW.cgst_amount, 0), sgst_amount = IFNULL(NEW.sgst_amount, 0),
                         igst_amount = IFNULL(NEW.igst_amount, 0), total_amount = IFNULL(NEW.total_amount, 0)
    WHERE id = NEW.id;
END;

CREATE TRIGGER trg_transactions_purchases_retype AFTER UPDATE OF type ON transactions
WHEN OLD.type = 'Purchase' AND NEW.type IS NOT 'Purchase'
BEGIN
    DELETE FROM purchases WHERE id = OLD.id;
END;

CREATE TRIGGER trg_transactions_purchases_delete AFTER DELETE ON transactions
WHEN OLD.type = 'Purchase'
BEGIN
    DELETE FROM purchases WHERE id = OLD.id;
END;
