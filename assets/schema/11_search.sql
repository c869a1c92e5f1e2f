-- Trigram indexes of the texts the registers search. A search first asks
-- these for the rows that may hold the typed text, then checks those rows
-- with the same rule as a full read, so one old invoice among a million is
-- found without reading every document. Each text is indexed in the table
-- it lives in: renaming an account rewrites its one row here, not the rows
-- of its documents. The tables hold no copy of the texts (content=...).

CREATE VIRTUAL TABLE transaction_search USING fts5(
    invoice_no, payment_method, content = 'transactions', content_rowid = 'id', tokenize = 'trigram');

CREATE TRIGGER trg_transactions_search_insert AFTER INSERT ON transactions
BEGIN
    INSERT INTO transaction_search (rowid, invoice_no, payment_method)
    VALUES (NEW.id, NEW.invoice_no, NEW.payment_method);
END;

-- An edit that rewrites the same texts leaves the index alone.
CREATE TRIGGER trg_transactions_search_update AFTER UPDATE OF id, invoice_no, payment_method ON transactions
WHEN OLD.id IS NOT NEW.id OR OLD.invoice_no IS NOT NEW.invoice_no OR OLD.payment_method IS NOT NEW.payment_method
BEGIN
    INSERT INTO transaction_search (transaction_search, rowid, invoice_no, payment_method)
    VALUES ('delete', OLD.id, OLD.invoice_no, OLD.payment_method);
    INSERT INTO transaction_search (rowid, invoice_no, payment_method)
    VALUES (NEW.id, NEW.invoice_no, NEW.payment_method);
END;

CREATE TRIGGER trg_transactions_search_delete AFTER DELETE ON transactions
BEGIN
    INSERT INTO transaction_search (transaction_search, rowid, invoice_no, payment_method)
    VALUES ('delete', OLD.id, OLD.invoice_no, OLD.payment_method);
END;

CREATE VIRTUAL TABLE account_search USING fts5(
    name, phone, content = 'accounts', content_rowid = 'id', tokenize = 'trigram');

CREATE TRIGGER trg_accounts_search_insert AFTER INSERT ON accounts
BEGIN
    INSERT INTO account_search (rowid, name, phone) VALUES (NEW.id, NEW.name, NEW.phone);
END;

CREATE TRIGGER trg_accounts_search_update AFTER UPDATE OF id, name, phone ON accounts
WHEN OLD.id IS NOT NEW.id OR OLD.name IS NOT NEW.name OR OLD.phone IS NOT NEW.phone
BEGIN
    INSERT INTO account_search (account_search, rowid, name, phone) VALUES ('delete', OLD.id, OLD.name, OLD.phone);
    INSERT INTO account_search (rowid, name, phone) VALUES (NEW.id, NEW.name, NEW.phone);
END;

CREATE TRIGGER trg_accounts_search_delete AFTER DELETE ON accounts
BEGIN
    INSERT INTO account_search (account_search, rowid, name, phone) VALUES ('delete', OLD.id, OLD.name, OLD.phone);
END;

CREATE VIRTUAL TABLE voucher_search USING fts5(
    ref_no, type, narration, content = 'vouchers', content_rowid = 'id', tokenize = 'trigram');

CREATE TRIGGER trg_vouchers_search_insert AFTER INSERT ON vouchers
BEGIN
    INSERT INTO voucher_search (rowid, ref_no, type, narration) VALUES (NEW.id, NEW.ref_no, NEW.type, NEW.narration);
END;

CREATE TRIGGER trg_vouchers_search_update AFTER UPDATE OF id, ref_no, type, narration ON vouchers
WHEN OLD.id IS NOT NEW.id OR OLD.ref_no IS NOT NEW.ref_no OR OLD.type IS NOT NEW.type
     OR OLD.narration IS NOT NEW.narration
BEGIN
    INSERT INTO voucher_search (voucher_search, rowid, ref_no, type, narration)
    VALUES ('delete', OLD.id, OLD.ref_no, OLD.type, OLD.narration);
    INSERT INTO voucher_search (rowid, ref_no, type, narration) VALUES (NEW.id, NEW.ref_no, NEW.type, NEW.narration);
END;

CREATE TRIGGER trg_vouchers_search_delete AFTER DELETE ON vouchers
BEGIN
    INSERT INTO voucher_search (voucher_search, rowid, ref_no, type, narration)
    VALUES ('delete', OLD.id, OLD.ref_no, OLD.type, OLD.narration);
END;

CREATE VIRTUAL TABLE weighbridge_search USING fts5(
    slip_no, vehicle_no, content = 'weighbridge_slips', content_rowid = 'id', tokenize = 'trigram');

CREATE TRIGGER trg_weighbridge_slips_search_insert AFTER INSERT ON weighbridge_slips
BEGIN
    INSERT INTO weighbridge_search (rowid, slip_no, vehicle_no) VALUES (NEW.id, NEW.slip_no, NEW.vehicle_no);
END;

CREATE TRIGGER trg_weighbridge_slips_search_update AFTER UPDATE OF id, slip_no, vehicle_no ON weighbridge_slips
WHEN OLD.id IS NOT NEW.id OR OLD.slip_no IS NOT NEW.slip_no OR OLD.vehicle_no IS NOT NEW.vehicle_no
BEGIN
    INSERT INTO weighbridge_search (weighbridge_search, rowid, slip_no, vehicle_no) VALUES ('delete', OLD.id, OLD.slip_no, OLD.vehicle_no);
    INSERT INTO weighbridge_search (rowid, slip_no, vehicle_no) VALUES (NEW.id, NEW.slip_no, NEW.vehicle_no);
END;

CREATE TRIGGER trg_weighbridge_slips_search_delete AFTER DELETE ON weighbridge_slips
BEGIN
    INSERT INTO weighbridge_search (weighbridge_search, rowid, slip_no, vehicle_no) VALUES ('delete', OLD.id, OLD.slip_no, OLD.vehicle_no);
END;

CREATE VIRTUAL TABLE product_search USING fts5(
    name, hsn_code, content = 'products', content_rowid = 'id', tokenize = 'trigram');

CREATE TRIGGER trg_products_search_insert AFTER INSERT ON products
BEGIN
    INSERT INTO product_search (rowid, name, hsn_code) VALUES (NEW.id, NEW.name, NEW.hsn_code);
END;

CREATE TRIGGER trg_products_search_update AFTER UPDATE OF id, name, hsn_code ON products
WHEN OLD.id IS NOT NEW.id OR OLD.name IS NOT NEW.name OR OLD.hsn_code IS NOT NEW.hsn_code
BEGIN
    INSERT INTO product_search (product_search, rowid, name, hsn_code) VALUES ('delete', OLD.id, OLD.name, OLD.hsn_code);
    INSERT INTO product_search (rowid, name, hsn_code) VALUES (NEW.id, NEW.name, NEW.hsn_code);
END;

CREATE TRIGGER trg_products_search_delete AFTER DELETE ON products
BEGIN
    INSERT INTO product_search (product_search, rowid, name, hsn_code) VALUES ('delete', OLD.id, OLD.name, OLD.hsn_code);
END;

CREATE VIRTUAL TABLE quotation_search USING fts5(
    quotation_no, content = 'quotations', content_rowid = 'id', tokenize = 'trigram');

CREATE TRIGGER trg_quotations_search_insert AFTER INSERT ON quotations
BEGIN
    INSERT INTO quotation_search (rowid, quotation_no) VALUES (NEW.id, NEW.quotation_no);
END;

CREATE TRIGGER trg_quotations_search_update AFTER UPDATE OF id, quotation_no ON quotations
WHEN OLD.id IS NOT NEW.id OR OLD.quotation_no IS NOT NEW.quotation_no
BEGIN
    INSERT INTO quotation_search (quotation_search, rowid, quotation_no) VALUES ('delete', OLD.id, OLD.quotation_no);
    INSERT INTO quotation_search (rowid, quotation_no) VALUES (NEW.id, NEW.quotation_no);
END;

CREATE TRIGGER trg_quotations_search_delete AFTER DELETE ON quotations
BEGIN
    INSERT INTO quotation_search (quotation_search, rowid, quotation_no) VALUES ('delete', OLD.id, OLD.quotation_no);
END;

CREATE VIRTUAL TABLE order_search USING fts5(
    order_no, type, content = 'orders', content_rowid = 'id', tokenize = 'trigram');

CREATE TRIGGER trg_orders_search_insert AFTER INSERT ON orders
BEGIN
    INSERT INTO order_search (rowid, order_no, type) VALUES (NEW.id, NEW.order_no, NEW.type);
END;

CREATE TRIGGER trg_orders_search_update AFTER UPDATE OF id, order_no, type ON orders
WHEN OLD.id IS NOT NEW.id OR OLD.order_no IS NOT NEW.order_no OR OLD.type IS NOT NEW.type
BEGIN
    INSERT INTO order_search (order_search, rowid, order_no, type) VALUES ('delete', OLD.id, OLD.order_no, OLD.type);
    INSERT INTO order_search (rowid, order_no, type) VALUES (NEW.id, NEW.order_no, NEW.type);
END;

CREATE TRIGGER trg_orders_search_delete AFTER DELETE ON orders
BEGIN
    INSERT INTO order_search (order_search, rowid, order_no, type) VALUES ('delete', OLD.id, OLD.order_no, OLD.type);
END;

CREATE VIRTUAL TABLE challan_search USING fts5(
    challan_no, invoice_no, content = 'challans', content_rowid = 'id', tokenize = 'trigram');

CREATE TRIGGER trg_challans_search_insert AFTER INSERT ON challans
BEGIN
    INSERT INTO challan_search (rowid, challan_no, invoice_no) VALUES (NEW.id, NEW.challan_no, NEW.invoice_no);
END;

CREATE TRIGGER trg_challans_search_update AFTER UPDATE OF id, challan_no, invoice_no ON challans
WHEN OLD.id IS NOT NEW.id OR OLD.challan_no IS NOT NEW.challan_no OR OLD.invoice_no IS NOT NEW.invoice_no
BEGIN
    INSERT INTO challan_search (challan_search, rowid, challan_no, invoice_no) VALUES ('delete', OLD.id, OLD.challan_no, OLD.invoice_no);
    INSERT INTO challan_search (rowid, challan_no, invoice_no) VALUES (NEW.id, NEW.challan_no, NEW.invoice_no);
END;

CREATE TRIGGER trg_challans_search_delete AFTER DELETE ON challans
BEGIN
    INSERT INTO challan_search (challan_search, rowid, challan_no, invoice_no) VALUES ('delete', OLD.id, OLD.challan_no, OLD.invoice_no);
END;

CREATE VIRTUAL TABLE brokerage_search USING fts5(
    notes, particulars, content = 'brokerage', content_rowid = 'id', tokenize = 'trigram');

CREATE TRIGGER trg_brokerage_search_insert AFTER INSERT ON brokerage
BEGIN
    INSERT INTO brokerage_search (rowid, notes, particulars) VALUES (NEW.id, NEW.notes, NEW.particulars);
END;

CREATE TRIGGER trg_brokerage_search_update AFTER UPDATE OF id, notes, particulars ON brokerage
WHEN OLD.id IS NOT NEW.id OR OLD.notes IS NOT NEW.notes OR OLD.particulars IS NOT NEW.particulars
BEGIN
    INSERT INTO brokerage_search (brokerage_search, rowid, notes, particulars) VALUES ('delete', OLD.id, OLD.notes, OLD.particulars);
    INSERT INTO brokerage_search (rowid, notes, particulars) VALUES (NEW.id, NEW.notes, NEW.particulars);
END;

CREATE TRIGGER trg_brokerage_search_delete AFTER DELETE ON brokerage
BEGIN
    INSERT INTO brokerage_search (brokerage_search, rowid, notes, particulars) VALUES ('delete', OLD.id, OLD.notes, OLD.particulars);
END;

-- The brokerage register finds a party's entries through its account.
CREATE INDEX idx_brokerage_account ON brokerage (account_id);

-- Rows the schema files wrote before these indexes existed.
INSERT INTO transaction_search (transaction_search) VALUES ('rebuild');
INSERT INTO account_search (account_search) VALUES ('rebuild');
INSERT INTO voucher_search (voucher_search) VALUES ('rebuild');
INSERT INTO weighbridge_search (weighbridge_search) VALUES ('rebuild');
INSERT INTO product_search (product_search) VALUES ('rebuild');
INSERT INTO quotation_search (quotation_search) VALUES ('rebuild');
INSERT INTO order_search (order_search) VALUES ('rebuild');
INSERT INTO challan_search (challan_search) VALUES ('rebuild');
INSERT INTO brokerage_search (brokerage_search) VALUES ('rebuild');
