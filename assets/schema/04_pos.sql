-- Point of sale: the cash register shifts. POS sales themselves are
-- transactions rows with is_pos 1 (03_sales.sql); a sale holds no
-- reference to its shift.

-- One row per shift: 'Open' from opening until closing, then 'Closed'.
-- Only the checkout changes the sales totals, and only by adding; a void
-- leaves them. The expected drawer (opening + cash sales) is never stored.
CREATE TABLE pos_registers (
    id                   INTEGER PRIMARY KEY AUTOINCREMENT,
    tenant_id            INTEGER,
    user_id              INTEGER DEFAULT 1,
    opened_at            TEXT,
    opening_cash_balance REAL DEFAULT 0,
    total_cash_sales     REAL DEFAULT 0,
    total_online_sales   REAL DEFAULT 0,
    status               TEXT DEFAULT 'Open',
    closed_at            TEXT,
    closing_cash_balance REAL
);

-- Every reader takes the newest Open row (of any tenant for the checkout,
-- of the tenant for the register screen).
CREATE INDEX idx_pos_registers_status ON pos_registers (status, id);
