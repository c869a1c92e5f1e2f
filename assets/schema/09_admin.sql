-- Administration: the firm profile, the security log and the messaging
-- settings. Financial years, users and roles live in 01_core.sql.

-- One row, id 1, shipped here: the profile save updates row 1. Text columns
-- are nullable so that a blank field is stored as typed (empty), not as the
-- request layer's filler.
CREATE TABLE company_profile (
    id            INTEGER PRIMARY KEY AUTOINCREMENT,
    business_name TEXT,
    owner_name    TEXT,
    gst_no        TEXT,
    phone         TEXT,
    email         TEXT,
    address       TEXT,
    state_id      INTEGER,
    logo_url      TEXT,     -- a file path, or a web address beginning with http
    logo_path     TEXT      -- older name, read only when logo_url is null
);

INSERT INTO company_profile (id, business_name) VALUES (1, 'My Local Enterprise');

-- Security log lines: only ever inserted. created_at is local ISO-8601 text
-- beginning with yyyy-MM-dd, which the viewer filters by.
CREATE TABLE audit_logs (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    tenant_id   INTEGER,
    user_name   TEXT,
    action      TEXT,
    module      TEXT,
    description TEXT,
    ip_address  TEXT,
    created_at  TEXT
);

-- The viewer asks for one day at a time.
CREATE INDEX idx_audit_logs_day ON audit_logs (substr(created_at, 1, 10));

CREATE TRIGGER audit_logs_no_update BEFORE UPDATE ON audit_logs
BEGIN
    SELECT RAISE(ABORT, 'audit log lines cannot be changed');
END;

CREATE TRIGGER audit_logs_no_delete BEFORE DELETE ON audit_logs
BEGIN
    SELECT RAISE(ABORT, 'audit log lines cannot be removed');
END;

-- The messaging settings row (the screen reads the highest id). The three
-- credentials (waba_access_token, whatsapp_api_key, sms_api_key) are stored
-- encrypted, "kenc1:" followed by base64 of nonce and sealed text; a value
-- without that prefix is an older clear value. wa_credits is raised only by
-- whoever verifies a top-up.
CREATE TABLE communications (
    id                       INTEGER PRIMARY KEY AUTOINCREMENT,
    tenant_id                INTEGER,
    whatsapp_provider        TEXT DEFAULT 'managed',
    wa_credits               REAL DEFAULT 0,
    waba_access_token        TEXT,
    waba_phone_number_id     TEXT,
    waba_business_account_id TEXT,
    whatsapp_url             TEXT,
    whatsapp_instance_id     TEXT,
    whatsapp_api_key         TEXT,
    sms_api_key              TEXT,
    auto_send_invoice        INTEGER DEFAULT 0
);
