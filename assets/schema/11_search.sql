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

-- Rows the schema files wrote before these indexes existed.
INSERT INTO transaction_search (transaction_search) VALUES ('rebuild');
INSERT INTO account_search (account_search) VALUES ('rebuild');
INSERT INTO voucher_search (voucher_search) VALUES ('rebuild');
