-- Trigram indexes of the texts the stock and manufacturing registers search,
-- kept as 11_search.sql keeps the others: each text in the table it lives in
-- (a godown's, user's or BOM's name once, not in every row naming it), no
-- copy of the texts, and an edit rewriting the same texts leaves them alone.

CREATE VIRTUAL TABLE user_search USING fts5(name, content = 'users', content_rowid = 'id', tokenize = 'trigram');

CREATE TRIGGER trg_users_search_insert AFTER INSERT ON users
BEGIN
    INSERT INTO user_search (rowid, name) VALUES (NEW.id, NEW.name);
END;

CREATE TRIGGER trg_users_search_update AFTER UPDATE OF id, name ON users
WHEN OLD.id IS NOT NEW.id OR OLD.name IS NOT NEW.name
BEGIN
    INSERT INTO user_search (user_search, rowid, name) VALUES ('delete', OLD.id, OLD.name);
    INSERT INTO user_search (rowid, name) VALUES (NEW.id, NEW.name);
END;

CREATE TRIGGER trg_users_search_delete AFTER DELETE ON users
BEGIN
    INSERT INTO user_search (user_search, rowid, name) VALUES ('delete', OLD.id, OLD.name);
END;

CREATE VIRTUAL TABLE godown_search USING fts5(name, content = 'godowns', content_rowid = 'id', tokenize = 'trigram');

CREATE TRIGGER trg_godowns_search_insert AFTER INSERT ON godowns
BEGIN
    INSERT INTO godown_search (rowid, name) VALUES (NEW.id, NEW.name);
END;

CREATE TRIGGER trg_godowns_search_update AFTER UPDATE OF id, name ON godowns
WHEN OLD.id IS NOT NEW.id OR OLD.name IS NOT NEW.name
BEGIN
    INSERT INTO godown_search (godown_search, rowid, name) VALUES ('delete', OLD.id, OLD.name);
    INSERT INTO godown_search (rowid, name) VALUES (NEW.id, NEW.name);
END;

CREATE TRIGGER trg_godowns_search_delete AFTER DELETE ON godowns
BEGIN
    INSERT INTO godown_search (godown_search, rowid, name) VALUES ('delete', OLD.id, OLD.name);
END;

CREATE VIRTUAL TABLE bom_search USING fts5(name, content = 'boms', content_rowid = 'id', tokenize = 'trigram');

CREATE TRIGGER trg_boms_search_insert AFTER INSERT ON boms
BEGIN
    INSERT INTO bom_search (rowid, name) VALUES (NEW.id, NEW.name);
END;

CREATE TRIGGER trg_boms_search_update AFTER UPDATE OF id, name ON boms
WHEN OLD.id IS NOT NEW.id OR OLD.name IS NOT NEW.name
BEGIN
    INSERT INTO bom_search (bom_search, rowid, name) VALUES ('delete', OLD.id, OLD.name);
    INSERT INTO bom_search (rowid, name) VALUES (NEW.id, NEW.name);
END;

CREATE TRIGGER trg_boms_search_delete AFTER DELETE ON boms
BEGIN
    INSERT INTO bom_search (bom_search, rowid, name) VALUES ('delete', OLD.id, OLD.name);
END;

CREATE VIRTUAL TABLE batch_search USING fts5(
    batch_number, content = 'product_batches', content_rowid = 'id', tokenize = 'trigram');

CREATE TRIGGER trg_product_batches_search_insert AFTER INSERT ON product_batches
BEGIN
    INSERT INTO batch_search (rowid, batch_number) VALUES (NEW.id, NEW.batch_number);
END;

CREATE TRIGGER trg_product_batches_search_update AFTER UPDATE OF id, batch_number ON product_batches
WHEN OLD.id IS NOT NEW.id OR OLD.batch_number IS NOT NEW.batch_number
BEGIN
    INSERT INTO batch_search (batch_search, rowid, batch_number) VALUES ('delete', OLD.id, OLD.batch_number);
    INSERT INTO batch_search (rowid, batch_number) VALUES (NEW.id, NEW.batch_number);
END;

CREATE TRIGGER trg_product_batches_search_delete AFTER DELETE ON product_batches
BEGIN
    INSERT INTO batch_search (batch_search, rowid, batch_number) VALUES ('delete', OLD.id, OLD.batch_number);
END;

CREATE VIRTUAL TABLE work_order_search USING fts5(
    work_order_no, content = 'manufacturing_work_orders', content_rowid = 'id', tokenize = 'trigram');

CREATE TRIGGER trg_work_orders_search_insert AFTER INSERT ON manufacturing_work_orders
BEGIN
    INSERT INTO work_order_search (rowid, work_order_no) VALUES (NEW.id, NEW.work_order_no);
END;

CREATE TRIGGER trg_work_orders_search_update AFTER UPDATE OF id, work_order_no ON manufacturing_work_orders
WHEN OLD.id IS NOT NEW.id OR OLD.work_order_no IS NOT NEW.work_order_no
BEGIN
    INSERT INTO work_order_search (work_order_search, rowid, work_order_no) VALUES ('delete', OLD.id, OLD.work_order_no);
    INSERT INTO work_order_search (rowid, work_order_no) VALUES (NEW.id, NEW.work_order_no);
END;

CREATE TRIGGER trg_work_orders_search_delete AFTER DELETE ON manufacturing_work_orders
BEGIN
    INSERT INTO work_order_search (work_order_search, rowid, work_order_no) VALUES ('delete', OLD.id, OLD.work_order_no);
END;

CREATE VIRTUAL TABLE processing_search USING fts5(
    batch_no, status, content = 'processings', content_rowid = 'id', tokenize = 'trigram');

CREATE TRIGGER trg_processings_search_insert AFTER INSERT ON processings
BEGIN
    INSERT INTO processing_search (rowid, batch_no, status) VALUES (NEW.id, NEW.batch_no, NEW.status);
END;

CREATE TRIGGER trg_processings_search_update AFTER UPDATE OF id, batch_no, status ON processings
WHEN OLD.id IS NOT NEW.id OR OLD.batch_no IS NOT NEW.batch_no OR OLD.status IS NOT NEW.status
BEGIN
    INSERT INTO processing_search (processing_search, rowid, batch_no, status) VALUES ('delete', OLD.id, OLD.batch_no, OLD.status);
    INSERT INTO processing_search (rowid, batch_no, status) VALUES (NEW.id, NEW.batch_no, NEW.status);
END;

CREATE TRIGGER trg_processings_search_delete AFTER DELETE ON processings
BEGIN
    INSERT INTO processing_search (processing_search, rowid, batch_no, status) VALUES ('delete', OLD.id, OLD.batch_no, OLD.status);
END;

CREATE VIRTUAL TABLE job_work_search USING fts5(
    challan_no, content = 'job_work_orders', content_rowid = 'id', tokenize = 'trigram');

CREATE TRIGGER trg_job_work_orders_search_insert AFTER INSERT ON job_work_orders
BEGIN
    INSERT INTO job_work_search (rowid, challan_no) VALUES (NEW.id, NEW.challan_no);
END;

CREATE TRIGGER trg_job_work_orders_search_update AFTER UPDATE OF id, challan_no ON job_work_orders
WHEN OLD.id IS NOT NEW.id OR OLD.challan_no IS NOT NEW.challan_no
BEGIN
    INSERT INTO job_work_search (job_work_search, rowid, challan_no) VALUES ('delete', OLD.id, OLD.challan_no);
    INSERT INTO job_work_search (rowid, challan_no) VALUES (NEW.id, NEW.challan_no);
END;

CREATE TRIGGER trg_job_work_orders_search_delete AFTER DELETE ON job_work_orders
BEGIN
    INSERT INTO job_work_search (job_work_search, rowid, challan_no) VALUES ('delete', OLD.id, OLD.challan_no);
END;

-- The registers find the rows of a matching product, user, godown, BOM or
-- vendor through these. IF NOT EXISTS: the item ledger may want the same
-- product index under the same name.
CREATE INDEX IF NOT EXISTS idx_adjustments_product ON adjustments (product_id);
CREATE INDEX idx_adjustments_user ON adjustments (user_id);
CREATE INDEX idx_stock_transfers_from ON stock_transfers (from_godown_id);
CREATE INDEX idx_stock_transfers_to ON stock_transfers (to_godown_id);
CREATE INDEX idx_boms_product ON boms (product_id);
CREATE INDEX idx_job_work_orders_account ON job_work_orders (account_id);

-- Rows the schema files wrote before these indexes existed.
INSERT INTO user_search (user_search) VALUES ('rebuild');
INSERT INTO godown_search (godown_search) VALUES ('rebuild');
INSERT INTO bom_search (bom_search) VALUES ('rebuild');
INSERT INTO batch_search (batch_search) VALUES ('rebuild');
INSERT INTO work_order_search (work_order_search) VALUES ('rebuild');
INSERT INTO processing_search (processing_search) VALUES ('rebuild');
INSERT INTO job_work_search (job_work_search) VALUES ('rebuild');
