-- Manufacturing: processing batches with their inputs and outputs, bills of
-- materials, work orders and job work sent to outside vendors. Conventions as
-- in 01_core.sql; quantities and amounts are REAL.

-- One processing batch. Its stock is posted exactly while `status` is
-- 'Completed': the save reverses and re-posts it from the stored rows.
CREATE TABLE processings (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    tenant_id   INTEGER,
    branch_id   INTEGER DEFAULT 0,
    date        TEXT,                   -- yyyy-MM-dd
    batch_no    TEXT,
    status      TEXT DEFAULT 'Draft',   -- Draft, Completed
    labour_cost REAL DEFAULT 0,
    other_cost  REAL DEFAULT 0,
    total_cost  REAL DEFAULT 0,         -- inputs qty x rate + labour + other
    created_at  TEXT
);

CREATE TABLE processing_inputs (
    id            INTEGER PRIMARY KEY AUTOINCREMENT,
    processing_id INTEGER NOT NULL,
    product_id    INTEGER,
    quantity      REAL DEFAULT 0,
    cost_rate     REAL DEFAULT 0
);

CREATE INDEX idx_processing_inputs_batch ON processing_inputs (processing_id);
-- The item ledger finds a product's processing lines by product.
CREATE INDEX idx_processing_inputs_product ON processing_inputs (product_id);

CREATE TABLE processing_outputs (
    id                 INTEGER PRIMARY KEY AUTOINCREMENT,
    processing_id      INTEGER NOT NULL,
    product_id         INTEGER,
    quantity           REAL DEFAULT 0,
    assigned_cost_rate REAL DEFAULT 0
);

CREATE INDEX idx_processing_outputs_batch ON processing_outputs (processing_id);
CREATE INDEX idx_processing_outputs_product ON processing_outputs (product_id);

-- Bills of materials. AUTOINCREMENT: a deleted BOM's id is never given again.
CREATE TABLE boms (
    id                    INTEGER PRIMARY KEY AUTOINCREMENT,
    tenant_id             INTEGER,
    name                  TEXT,
    product_id            INTEGER,          -- the finished good
    estimated_labour_cost REAL DEFAULT 0,
    is_active             INTEGER DEFAULT 1
);

CREATE TABLE bom_items (
    id                      INTEGER PRIMARY KEY AUTOINCREMENT,
    tenant_id               INTEGER,
    bom_id                  INTEGER NOT NULL,
    raw_material_product_id INTEGER,
    quantity_required       REAL DEFAULT 0   -- per one unit of the finished good
);

CREATE INDEX idx_bom_items_bom ON bom_items (bom_id);

-- `stock_posted` is set by the completion, which refuses an order already
-- posted whatever its status was set to afterwards.
CREATE TABLE manufacturing_work_orders (
    id                INTEGER PRIMARY KEY AUTOINCREMENT,
    tenant_id         INTEGER,
    bom_id            INTEGER,
    work_order_no     TEXT,
    target_quantity   REAL DEFAULT 0,
    status            TEXT DEFAULT 'Draft',   -- Draft, In Progress, Completed, Cancelled
    start_date        TEXT,                   -- yyyy-MM-dd
    expected_end_date TEXT,                   -- yyyy-MM-dd or null
    stock_posted      INTEGER NOT NULL DEFAULT 0
);

CREATE INDEX idx_work_orders_bom ON manufacturing_work_orders (bom_id);

-- One dispatch (challan) of goods to a job-work vendor.
CREATE TABLE job_work_orders (
    id             INTEGER PRIMARY KEY AUTOINCREMENT,
    tenant_id      INTEGER,
    branch_id      INTEGER DEFAULT 0,
    account_id     INTEGER,                -- the vendor
    challan_no     TEXT,
    date_sent      TEXT,                   -- yyyy-MM-dd
    status         TEXT DEFAULT 'Pending', -- Pending, Partial, Completed
    total_job_cost REAL DEFAULT 0          -- labour earned on everything received so far
);

CREATE TABLE job_work_items (
    id                INTEGER PRIMARY KEY AUTOINCREMENT,
    job_work_order_id INTEGER NOT NULL,
    product_id        INTEGER,
    qty_sent          REAL DEFAULT 0,
    qty_received      REAL DEFAULT 0,
    base_cost_rate    REAL DEFAULT 0,
    job_rate          REAL DEFAULT 0
);

CREATE INDEX idx_job_work_items_order ON job_work_items (job_work_order_id);
