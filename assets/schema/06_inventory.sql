-- Inventory: hand adjustments of stock, received product batches with their
-- expiry dates, and godown transfers (header and lines). Conventions as in
-- 01_core.sql. Stock itself lives in inventory (02_masters.sql); none of
-- these tables is read to work out a stock figure.

-- One row per confirmed shortage, wastage or addition. The stock change is
-- made on the product's main stock row in the same transaction.
CREATE TABLE adjustments (
    id         INTEGER PRIMARY KEY AUTOINCREMENT,
    tenant_id  INTEGER,
    product_id INTEGER,
    user_id    INTEGER,             -- who adjusted; empty for rows of older files
    type       TEXT,                -- Add or Subtract; anything else reads as a reduction
    qty        REAL DEFAULT 0,      -- as entered, above 0; the direction is in type
    date       TEXT                 -- local date-time of the save, ISO-8601
);

-- A record beside the stock: nothing moves current_stock after the save.
-- Batch numbers repeat across suppliers, so there is no UNIQUE on them.
CREATE TABLE product_batches (
    id            INTEGER PRIMARY KEY AUTOINCREMENT,
    tenant_id     INTEGER,
    product_id    INTEGER,
    batch_number  TEXT,
    current_stock REAL DEFAULT 0,   -- quantity received
    mfg_date      TEXT,             -- yyyy-MM-dd or empty
    expiry_date   TEXT              -- yyyy-MM-dd or empty
);

CREATE INDEX idx_product_batches_product ON product_batches (product_id);

-- A godown transfer, written with its stock moves in one transaction.
CREATE TABLE stock_transfers (
    id             INTEGER PRIMARY KEY AUTOINCREMENT,
    tenant_id      INTEGER,
    user_id        INTEGER,
    date           TEXT,            -- local date-time of the save, ISO-8601
    from_godown_id INTEGER,
    to_godown_id   INTEGER
);

CREATE TABLE stock_transfer_items (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    transfer_id INTEGER,
    product_id  INTEGER,
    qty         REAL DEFAULT 0
);

CREATE INDEX idx_stock_transfer_items_transfer ON stock_transfer_items (transfer_id);
