-- Indexes of the financial statements. The outstanding list reads each
-- party's latest bill date, and the receivables and payables lists walk one
-- document type newest first.
CREATE INDEX idx_transactions_account_date ON transactions (account_id, date);
