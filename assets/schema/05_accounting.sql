-- Cheques received from or issued to parties (post-dated ones among them).
-- Every column but id is nullable or defaulted: the cheque form and the
-- status changes send only the columns they change, and the request layer's
-- fill of NOT NULL columns must never overwrite the rest. cheque_no is TEXT
-- so "001234" keeps its zeros. status stays null on a new cheque (Pending).
CREATE TABLE cheques (
    id                  INTEGER PRIMARY KEY AUTOINCREMENT,
    account_id          INTEGER,
    type                TEXT,          -- Receivable, Payable
    cheque_no           TEXT,
    party_bank_name     TEXT,
    amount              REAL DEFAULT 0,
    issue_date          TEXT,
    due_date            TEXT,
    is_security_only    INTEGER DEFAULT 0,
    notes               TEXT,
    status              TEXT,          -- null (Pending), Cleared, Bounced, Returned
    our_bank_account_id INTEGER,
    cleared_on          TEXT
);

CREATE INDEX idx_cheques_account ON cheques (account_id);

-- The day book reads one day of general-ledger lines and sums the cash and
-- bank lines before it (from the index alone: it carries the amounts); the
-- interest calculator reads one account's lines.
CREATE INDEX idx_ledgers_date ON ledgers (date);
CREATE INDEX idx_ledgers_account_date ON ledgers (account_id, date, debit, credit);

-- A document's edit or delete finds its own general-ledger lines by their
-- reference, as it finds its khata lines (idx_party_ledgers_ref).
CREATE INDEX idx_ledgers_ref ON ledgers (ref_type, ref_id);

-- The voucher register's debit total of each voucher, read from the index alone.
CREATE INDEX idx_voucher_entries_voucher_type ON voucher_entries (voucher_id, type, amount);
