-- The item ledger's order, kept as its movements are written. Each row is one
-- movement of a product: a document line, or a line of a completed processing
-- batch. Its keys are the ledger's order (undated first, then by date text;
-- lines, outputs, inputs; the bill's date as stored, its id, the line's id),
-- so a window of the ledger is a range of the index read in order; the
-- index also holds the line's quantity, so a window reads no line. The keys
-- and the quantity have no declared type: each stays the value as stored.
CREATE TABLE stock_movements (
    id         INTEGER PRIMARY KEY,        -- the line's id * 4 + k_source
    product_id INTEGER NOT NULL,
    k_date,                                -- the readable date, else ''
    k_source,                              -- 0 document line, 1 output, 2 input
    k_raw,                                 -- the bill's date as stored; -9e999 when none
    k_bill,                                -- the bill's id; 0 when none
    k_line,
    net_milli  INTEGER NOT NULL DEFAULT 0, -- in less out, in thousandths; 0 when odd
    odd        INTEGER NOT NULL DEFAULT 0, -- 1: the quantity is no plain number of 3 places
    untyped    INTEGER NOT NULL DEFAULT 0, -- 1: a document line whose bill is gone
    quantity                               -- the line's quantity as stored
);

CREATE INDEX idx_stock_movements_order ON stock_movements (product_id, k_date, k_source, k_raw, k_bill, k_line, quantity);

-- A product's movements added up, so the newest balance needs no pass over
-- them. Sums in whole thousandths never drift however often lines change; a
-- product with any odd or untyped movement is added up from its lines again.
CREATE TABLE stock_ledger_totals (
    product_id INTEGER PRIMARY KEY,
    net_milli  INTEGER NOT NULL DEFAULT 0,
    odd        INTEGER NOT NULL DEFAULT 0,
    untyped    INTEGER NOT NULL DEFAULT 0
);

-- What each line's movement is, worked out from the lines as they stand.
-- `parent` is the bill or batch, for the triggers that re-make a parent's
-- movements. A quantity is clean when it is null (reads 0) or a number of
-- at most 3 places within 1e12: its thousandths, times 1000, come back to it
-- within rounding (2^-51 of it).
CREATE VIEW stock_movement_rows AS
SELECT id, product_id, k_date, k_source, k_raw, k_bill, k_line,
       IIF(clean, sign * CAST(ROUND(IFNULL(quantity, 0) * 1000) AS INTEGER), 0) AS net_milli,
       NOT clean AS odd, untyped, quantity, parent
FROM (SELECT *, quantity IS NULL OR (typeof(quantity) IN ('integer', 'real') AND quantity BETWEEN -1e12 AND 1e12
                AND ABS(quantity * 1000 - ROUND(quantity * 1000)) <= ABS(quantity * 1000) * 4.5e-16) AS clean
      FROM (SELECT ti.id * 4 AS id, ti.product_id, ti.quantity,
                   IIF(t.date GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*', t.date, '') AS k_date,
                   0 AS k_source, IFNULL(t.date, -9e999) AS k_raw, IFNULL(t.id, 0) AS k_bill, ti.id AS k_line,
                   CASE WHEN t.type IN ('Purchase', 'Sale_Return') THEN 1
                        WHEN t.type IN ('Sale', 'Purchase_Return') THEN -1 ELSE 0 END AS sign,
                   t.type IS NULL AS untyped, ti.transaction_id AS parent
            FROM transaction_items ti LEFT JOIN transactions t ON t.id = ti.transaction_id
            WHERE typeof(ti.product_id) = 'integer'
            UNION ALL
            SELECT x.id * 4 + 1, x.product_id, x.quantity,
                   IIF(p.date GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*', p.date, ''), 1, 0, 0, x.id, 1, 0,
                   x.processing_id
            FROM processing_outputs x JOIN processings p ON p.id = x.processing_id
            WHERE typeof(x.product_id) = 'integer' AND p.status = 'Completed'
            UNION ALL
            SELECT x.id * 4 + 2, x.product_id, x.quantity,
                   IIF(p.date GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*', p.date, ''), 2, 0, 0, x.id, -1, 0,
                   x.processing_id
            FROM processing_inputs x JOIN processings p ON p.id = x.processing_id
            WHERE typeof(x.product_id) = 'integer' AND p.status = 'Completed'));

CREATE TRIGGER trg_stock_movements_insert AFTER INSERT ON stock_movements
BEGIN
    INSERT INTO stock_ledger_totals (product_id, net_milli, odd, untyped)
    VALUES (NEW.product_id, NEW.net_milli, NEW.odd, NEW.untyped)
    ON CONFLICT (product_id) DO UPDATE SET net_milli = net_milli + excluded.net_milli, odd = odd + excluded.odd,
                                           untyped = untyped + excluded.untyped;
END;

CREATE TRIGGER trg_stock_movements_delete AFTER DELETE ON stock_movements
BEGIN
    UPDATE stock_ledger_totals SET net_milli = net_milli - OLD.net_milli, odd = odd - OLD.odd,
                                   untyped = untyped - OLD.untyped
    WHERE product_id = OLD.product_id;
END;

-- Document lines.
CREATE TRIGGER trg_transaction_items_stock_insert AFTER INSERT ON transaction_items
BEGIN
    INSERT INTO stock_movements (id, product_id, k_date, k_source, k_raw, k_bill, k_line, net_milli, odd, untyped, quantity)
    SELECT id, product_id, k_date, k_source, k_raw, k_bill, k_line, net_milli, odd, untyped, quantity
    FROM stock_movement_rows WHERE k_source = 0 AND k_line = NEW.id;
END;

CREATE TRIGGER trg_transaction_items_stock_update AFTER UPDATE OF id, transaction_id, product_id, quantity
ON transaction_items
BEGIN
    DELETE FROM stock_movements WHERE id = OLD.id * 4;
    INSERT INTO stock_movements (id, product_id, k_date, k_source, k_raw, k_bill, k_line, net_milli, odd, untyped, quantity)
    SELECT id, product_id, k_date, k_source, k_raw, k_bill, k_line, net_milli, odd, untyped, quantity
    FROM stock_movement_rows WHERE k_source = 0 AND k_line = NEW.id;
END;

CREATE TRIGGER trg_transaction_items_stock_delete AFTER DELETE ON transaction_items
BEGIN
    DELETE FROM stock_movements WHERE id = OLD.id * 4;
END;

-- A bill's date, type or id moves its lines; a bill written after its lines,
-- or gone before them, gives or takes their type.
CREATE TRIGGER trg_transactions_stock_insert AFTER INSERT ON transactions
WHEN EXISTS (SELECT 1 FROM transaction_items WHERE transaction_id = NEW.id)
BEGIN
    DELETE FROM stock_movements WHERE id IN (SELECT id * 4 FROM transaction_items WHERE transaction_id = NEW.id);
    INSERT INTO stock_movements (id, product_id, k_date, k_source, k_raw, k_bill, k_line, net_milli, odd, untyped, quantity)
    SELECT id, product_id, k_date, k_source, k_raw, k_bill, k_line, net_milli, odd, untyped, quantity
    FROM stock_movement_rows WHERE k_source = 0 AND parent = NEW.id;
END;

CREATE TRIGGER trg_transactions_stock_update AFTER UPDATE OF id, date, type ON transactions
WHEN OLD.id IS NOT NEW.id OR OLD.date IS NOT NEW.date OR OLD.type IS NOT NEW.type
BEGIN
    DELETE FROM stock_movements
    WHERE id IN (SELECT id * 4 FROM transaction_items WHERE transaction_id IN (OLD.id, NEW.id));
    INSERT INTO stock_movements (id, product_id, k_date, k_source, k_raw, k_bill, k_line, net_milli, odd, untyped, quantity)
    SELECT id, product_id, k_date, k_source, k_raw, k_bill, k_line, net_milli, odd, untyped, quantity
    FROM stock_movement_rows WHERE k_source = 0 AND parent IN (OLD.id, NEW.id);
END;

CREATE TRIGGER trg_transactions_stock_delete AFTER DELETE ON transactions
WHEN EXISTS (SELECT 1 FROM transaction_items WHERE transaction_id = OLD.id)
BEGIN
    DELETE FROM stock_movements WHERE id IN (SELECT id * 4 FROM transaction_items WHERE transaction_id = OLD.id);
    INSERT INTO stock_movements (id, product_id, k_date, k_source, k_raw, k_bill, k_line, net_milli, odd, untyped, quantity)
    SELECT id, product_id, k_date, k_source, k_raw, k_bill, k_line, net_milli, odd, untyped, quantity
    FROM stock_movement_rows WHERE k_source = 0 AND parent = OLD.id;
END;

-- Processing lines count once their batch is completed.
CREATE TRIGGER trg_processing_outputs_stock_insert AFTER INSERT ON processing_outputs
BEGIN
    INSERT INTO stock_movements (id, product_id, k_date, k_source, k_raw, k_bill, k_line, net_milli, odd, untyped, quantity)
    SELECT id, product_id, k_date, k_source, k_raw, k_bill, k_line, net_milli, odd, untyped, quantity
    FROM stock_movement_rows WHERE k_source = 1 AND k_line = NEW.id;
END;

CREATE TRIGGER trg_processing_outputs_stock_update AFTER UPDATE OF id, processing_id, product_id, quantity
ON processing_outputs
BEGIN
    DELETE FROM stock_movements WHERE id = OLD.id * 4 + 1;
    INSERT INTO stock_movements (id, product_id, k_date, k_source, k_raw, k_bill, k_line, net_milli, odd, untyped, quantity)
    SELECT id, product_id, k_date, k_source, k_raw, k_bill, k_line, net_milli, odd, untyped, quantity
    FROM stock_movement_rows WHERE k_source = 1 AND k_line = NEW.id;
END;

CREATE TRIGGER trg_processing_outputs_stock_delete AFTER DELETE ON processing_outputs
BEGIN
    DELETE FROM stock_movements WHERE id = OLD.id * 4 + 1;
END;

CREATE TRIGGER trg_processing_inputs_stock_insert AFTER INSERT ON processing_inputs
BEGIN
    INSERT INTO stock_movements (id, product_id, k_date, k_source, k_raw, k_bill, k_line, net_milli, odd, untyped, quantity)
    SELECT id, product_id, k_date, k_source, k_raw, k_bill, k_line, net_milli, odd, untyped, quantity
    FROM stock_movement_rows WHERE k_source = 2 AND k_line = NEW.id;
END;

CREATE TRIGGER trg_processing_inputs_stock_update AFTER UPDATE OF id, processing_id, product_id, quantity
ON processing_inputs
BEGIN
    DELETE FROM stock_movements WHERE id = OLD.id * 4 + 2;
    INSERT INTO stock_movements (id, product_id, k_date, k_source, k_raw, k_bill, k_line, net_milli, odd, untyped, quantity)
    SELECT id, product_id, k_date, k_source, k_raw, k_bill, k_line, net_milli, odd, untyped, quantity
    FROM stock_movement_rows WHERE k_source = 2 AND k_line = NEW.id;
END;

CREATE TRIGGER trg_processing_inputs_stock_delete AFTER DELETE ON processing_inputs
BEGIN
    DELETE FROM stock_movements WHERE id = OLD.id * 4 + 2;
END;

-- A batch's date, status or id moves its lines in or out of the ledger.
CREATE TRIGGER trg_processings_stock_update AFTER UPDATE OF id, date, status ON processings
WHEN OLD.id IS NOT NEW.id OR OLD.date IS NOT NEW.date OR OLD.status IS NOT NEW.status
BEGIN
    DELETE FROM stock_movements
    WHERE id IN (SELECT id * 4 + 1 FROM processing_outputs WHERE processing_id IN (OLD.id, NEW.id)
                 UNION ALL SELECT id * 4 + 2 FROM processing_inputs WHERE processing_id IN (OLD.id, NEW.id));
    INSERT INTO stock_movements (id, product_id, k_date, k_source, k_raw, k_bill, k_line, net_milli, odd, untyped, quantity)
    SELECT id, product_id, k_date, k_source, k_raw, k_bill, k_line, net_milli, odd, untyped, quantity
    FROM stock_movement_rows WHERE k_source IN (1, 2) AND parent IN (OLD.id, NEW.id);
END;

CREATE TRIGGER trg_processings_stock_delete AFTER DELETE ON processings
BEGIN
    DELETE FROM stock_movements
    WHERE id IN (SELECT id * 4 + 1 FROM processing_outputs WHERE processing_id = OLD.id
                 UNION ALL SELECT id * 4 + 2 FROM processing_inputs WHERE processing_id = OLD.id);
END;

-- A batch written as completed after its lines.
CREATE TRIGGER trg_processings_stock_insert AFTER INSERT ON processings
WHEN NEW.status = 'Completed'
BEGIN
    DELETE FROM stock_movements
    WHERE id IN (SELECT id * 4 + 1 FROM processing_outputs WHERE processing_id = NEW.id
                 UNION ALL SELECT id * 4 + 2 FROM processing_inputs WHERE processing_id = NEW.id);
    INSERT INTO stock_movements (id, product_id, k_date, k_source, k_raw, k_bill, k_line, net_milli, odd, untyped, quantity)
    SELECT id, product_id, k_date, k_source, k_raw, k_bill, k_line, net_milli, odd, untyped, quantity
    FROM stock_movement_rows WHERE k_source IN (1, 2) AND parent = NEW.id;
END;
