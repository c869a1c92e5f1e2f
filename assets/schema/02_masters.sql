-- Master data: accounts and their groups, places, products with their
-- categories, brands and stock rows, godowns and the charge catalogue.
-- Conventions as in 01_core.sql.
--
-- Reference rows carry explicit ids. Every screen lists rows highest id
-- first and sorts nothing itself, so the ids of shipped rows run downwards
-- in the order the rows should be read (states and cities A to Z, groups in
-- balance-sheet order); rows the user adds get higher ids and show on top.

-- Nature of a group: 'Assets', 'Liabilities', 'Income' or 'Expenses'. The
-- group form never sends it; `type` is NOT NULL without default so that the
-- request layer fills its own default 'Assets' into a new group. The profit
-- and loss statement finds its groups by 'Income' / 'Expense' in type or
-- name.
CREATE TABLE account_groups (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    tenant_id   INTEGER,
    name        TEXT,
    parent_id   INTEGER,       -- null for a primary group
    type        TEXT NOT NULL,
    parent_name TEXT           -- shown instead of a look-up when present; nothing writes it
);

CREATE INDEX idx_account_groups_parent ON account_groups (parent_id);

-- Parties and ledger accounts. `type` is NOT NULL without default: the
-- request layer fills 'Both' when a save leaves it blank. Names stay
-- nullable because a name of blanks is saved as empty text, not 'General'.
CREATE TABLE accounts (
    id                   INTEGER PRIMARY KEY AUTOINCREMENT,
    tenant_id            INTEGER,
    name                 TEXT,
    type                 TEXT NOT NULL,   -- Customer, Supplier, Both, Bank, Cash, Expense, Other
    account_group_id     INTEGER,
    phone                TEXT,
    gst_no               TEXT,
    address              TEXT,
    state_id             INTEGER,
    city_id              INTEGER,
    city                 TEXT,            -- free-text city of older rows; the form keeps city_id
    interest_rate        REAL DEFAULT 0,  -- percent a year
    opening_balance      REAL DEFAULT 0,
    opening_balance_type TEXT DEFAULT 'Dr',
    -- Moved only in place by documents, payments and vouchers, never by the
    -- account form, hence NOT NULL with a starting value.
    current_balance      REAL NOT NULL DEFAULT 0,
    -- The side the live balance stands on: 'Cr' for a supplier (what we owe
    -- him), 'Dr' for every other type. No default: the insert trigger below
    -- fills it from the type when the insert leaves it out.
    current_balance_type TEXT,
    -- No save writes it; the ageing report falls back on it for an account
    -- without documents.
    created_at           TEXT DEFAULT (strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime'))
);

CREATE TRIGGER trg_accounts_side_insert AFTER INSERT ON accounts
WHEN NEW.current_balance_type IS NULL
BEGIN
    UPDATE accounts SET current_balance_type = CASE WHEN NEW.type = 'Supplier' THEN 'Cr' ELSE 'Dr' END
    WHERE id = NEW.id;
END;

-- A type change that moves the account to the other side negates the
-- balance, so that what is owed stays owed. 0 - x, not -x: a zero balance
-- stays +0.
CREATE TRIGGER trg_accounts_side_retype AFTER UPDATE OF type ON accounts
WHEN (OLD.type = 'Supplier') IS NOT (NEW.type = 'Supplier')
BEGIN
    UPDATE accounts
    SET current_balance = CASE WHEN IFNULL(current_balance_type, 'Dr')
                                    = CASE WHEN NEW.type = 'Supplier' THEN 'Cr' ELSE 'Dr' END
                               THEN current_balance ELSE 0 - current_balance END,
        current_balance_type = CASE WHEN NEW.type = 'Supplier' THEN 'Cr' ELSE 'Dr' END
    WHERE id = NEW.id;
END;

-- A group that accounts use may not be deleted; the check looks it up here.
CREATE INDEX idx_accounts_group ON accounts (account_group_id);
CREATE INDEX idx_accounts_type ON accounts (type);

-- States and union territories with their two-digit GST state code.
-- Read only: nothing in the program writes states or cities.
CREATE TABLE states (
    id   INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT,
    code TEXT
);

CREATE TABLE cities (
    id       INTEGER PRIMARY KEY AUTOINCREMENT,
    state_id INTEGER,
    name     TEXT
);

-- The account form offers the cities of the chosen state.
CREATE INDEX idx_cities_state ON cities (state_id);

CREATE TABLE product_categories (
    id        INTEGER PRIMARY KEY AUTOINCREMENT,
    tenant_id INTEGER,
    name      TEXT,
    type      TEXT             -- Raw_Crop, Processed_Good, Agri_Input, Byproduct
);

CREATE TABLE product_brands (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    tenant_id   INTEGER,
    name        TEXT,
    description TEXT
);

-- The product form writes every column up to is_active on each save.
-- barcode, image_url and last_purchase_rate are read by the POS terminal and
-- the purchase form but written by no screen.
CREATE TABLE products (
    id                 INTEGER PRIMARY KEY AUTOINCREMENT,
    tenant_id          INTEGER,
    category_id        INTEGER DEFAULT 0,   -- 0 = no category
    brand_id           INTEGER,             -- null = no brand
    name               TEXT,
    product_type       TEXT,
    hsn_code           TEXT,
    purchase_price     REAL DEFAULT 0,
    wholesale_price    REAL,                -- null when not entered
    sale_price         REAL DEFAULT 0,
    mrp                REAL DEFAULT 0,
    tax_rate           REAL DEFAULT 0,      -- kept equal to default_gst_rate
    commission_rate    REAL,                -- null when not entered
    unit               TEXT,
    default_gst_rate   REAL DEFAULT 0,
    min_stock_level    REAL DEFAULT 0,
    image              TEXT,                -- full path of a picture on this computer
    is_active          INTEGER DEFAULT 1,
    barcode            TEXT,
    image_url          TEXT,
    last_purchase_rate REAL
);

-- Categories and brands that products use may not be deleted.
CREATE INDEX idx_products_category ON products (category_id);
CREATE INDEX idx_products_brand ON products (brand_id);

-- Stock rows. Most writers key them by product and tenant; godown transfers
-- keep the godown's id in branch_id. Writers that insert only tenant,
-- product, quantity and cost leave branch_id and last_updated to the
-- defaults. quantity may go below zero.
CREATE TABLE inventory (
    id           INTEGER PRIMARY KEY AUTOINCREMENT,
    tenant_id    INTEGER,
    branch_id    INTEGER DEFAULT 0,
    product_id   INTEGER,
    quantity     REAL NOT NULL DEFAULT 0,   -- moved in place
    avg_cost     REAL DEFAULT 0,
    last_updated TEXT DEFAULT (strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime'))
);

CREATE INDEX idx_inventory_product ON inventory (product_id, tenant_id, branch_id);

CREATE TABLE godowns (
    id              INTEGER PRIMARY KEY AUTOINCREMENT,
    tenant_id       INTEGER,
    name            TEXT,
    location        TEXT,
    capacity_in_qtl REAL DEFAULT 0,
    is_active       INTEGER DEFAULT 1
);

-- Charges and deductions of mandi bills. value_type says how default_value
-- is meant: Percentage, Fixed_Amount, Per_Quintal or Per_Bag.
CREATE TABLE charges (
    id            INTEGER PRIMARY KEY AUTOINCREMENT,
    tenant_id     INTEGER,
    name          TEXT,
    type          TEXT,             -- Addition or Deduction
    value_type    TEXT,
    default_value REAL DEFAULT 0,
    is_active     INTEGER DEFAULT 1
);

-- The charge choices of the sale and purchase forms. A view keeps one
-- catalogue: a charge added or switched off in the charge master shows up on
-- the bills at once. value_type tells the forms that a "Percentage" charge
-- is a share of the bill's subtotal rather than an amount.
CREATE VIEW mandi_charges AS
    SELECT id, name, type, value_type, default_value, is_active
    FROM charges;

-- Standard chart of account groups. Seeded for tenant 1, the tenant that
-- the first launch creates in the empty tenants table.
INSERT INTO account_groups (id, tenant_id, name, parent_id, type) VALUES
    (26, 1, 'Capital Account',          NULL, 'Liabilities'),
    (25, 1, 'Reserves & Surplus',         26, 'Liabilities'),
    (24, 1, 'Loans (Liability)',        NULL, 'Liabilities'),
    (23, 1, 'Secured Loans',              24, 'Liabilities'),
    (22, 1, 'Unsecured Loans',            24, 'Liabilities'),
    (21, 1, 'Bank OD Accounts',           24, 'Liabilities'),
    (20, 1, 'Current Liabilities',      NULL, 'Liabilities'),
    (19, 1, 'Sundry Creditors',           20, 'Liabilities'),
    (18, 1, 'Duties & Taxes',             20, 'Liabilities'),
    (17, 1, 'Provisions',                 20, 'Liabilities'),
    (16, 1, 'Fixed Assets',             NULL, 'Assets'),
    (15, 1, 'Investments',              NULL, 'Assets'),
    (14, 1, 'Current Assets',           NULL, 'Assets'),
    (13, 1, 'Cash-in-Hand',               14, 'Assets'),
    (12, 1, 'Bank Accounts',              14, 'Assets'),
    (11, 1, 'Sundry Debtors',             14, 'Assets'),
    (10, 1, 'Stock-in-Hand',              14, 'Assets'),
    ( 9, 1, 'Deposits (Asset)',           14, 'Assets'),
    ( 8, 1, 'Loans & Advances (Asset)',   14, 'Assets'),
    ( 7, 1, 'Sales Accounts',           NULL, 'Income'),
    ( 6, 1, 'Purchase Accounts',        NULL, 'Expenses'),
    ( 5, 1, 'Direct Income',            NULL, 'Income'),
    ( 4, 1, 'Indirect Income',          NULL, 'Income'),
    ( 3, 1, 'Direct Expenses',          NULL, 'Expenses'),
    ( 2, 1, 'Indirect Expenses',        NULL, 'Expenses'),
    ( 1, 1, 'Suspense Account',         NULL, 'Liabilities');

-- Common mandi charges. Rates are typical starting points; the user edits
-- them in the charge master.
INSERT INTO charges (id, tenant_id, name, type, value_type, default_value, is_active) VALUES
    (6, 1, 'Market Fee (Mandi Shulk)', 'Addition',  'Percentage',   1.5, 1),
    (5, 1, 'Commission (Aadhat)',      'Addition',  'Percentage',   2.5, 1),
    (4, 1, 'Labour (Hamali)',          'Addition',  'Per_Bag',      5.0, 1),
    (3, 1, 'Weighing (Tulai)',         'Addition',  'Per_Quintal',  3.0, 1),
    (2, 1, 'Freight (Bhada)',          'Addition',  'Per_Quintal', 20.0, 1),
    (1, 1, 'Cash Discount (Kasar)',    'Deduction', 'Percentage',   1.0, 1);

-- All 28 states and 8 union territories.
INSERT INTO states (id, name, code) VALUES
    (36, 'Andaman and Nicobar Islands', '35'),
    (35, 'Andhra Pradesh', '37'),
    (34, 'Arunachal Pradesh', '12'),
    (33, 'Assam', '18'),
    (32, 'Bihar', '10'),
    (31, 'Chandigarh', '04'),
    (30, 'Chhattisgarh', '22'),
    (29, 'Dadra and Nagar Haveli and Daman and Diu', '26'),
    (28, 'Delhi', '07'),
    (27, 'Goa', '30'),
    (26, 'Gujarat', '24'),
    (25, 'Haryana', '06'),
    (24, 'Himachal Pradesh', '02'),
    (23, 'Jammu and Kashmir', '01'),
    (22, 'Jharkhand', '20'),
    (21, 'Karnataka', '29'),
    (20, 'Kerala', '32'),
    (19, 'Ladakh', '38'),
    (18, 'Lakshadweep', '31'),
    (17, 'Madhya Pradesh', '23'),
    (16, 'Maharashtra', '27'),
    (15, 'Manipur', '14'),
    (14, 'Meghalaya', '17'),
    (13, 'Mizoram', '15'),
    (12, 'Nagaland', '13'),
    (11, 'Odisha', '21'),
    (10, 'Puducherry', '34'),
    ( 9, 'Punjab', '03'),
    ( 8, 'Rajasthan', '08'),
    ( 7, 'Sikkim', '11'),
    ( 6, 'Tamil Nadu', '33'),
    ( 5, 'Telangana', '36'),
    ( 4, 'Tripura', '16'),
    ( 3, 'Uttar Pradesh', '09'),
    ( 2, 'Uttarakhand', '05'),
    ( 1, 'West Bengal', '19');

-- Main trading towns of each state and territory.
INSERT INTO cities (id, state_id, name) VALUES
    -- Andaman and Nicobar Islands
    (274, 36, 'Car Nicobar'),
    (273, 36, 'Diglipur'),
    (272, 36, 'Mayabunder'),
    (271, 36, 'Port Blair'),
    (270, 36, 'Rangat'),
    -- Andhra Pradesh
    (269, 35, 'Anantapur'),
    (268, 35, 'Eluru'),
    (267, 35, 'Guntur'),
    (266, 35, 'Kadapa'),
    (265, 35, 'Kakinada'),
    (264, 35, 'Kurnool'),
    (263, 35, 'Nellore'),
    (262, 35, 'Ongole'),
    (261, 35, 'Rajahmundry'),
    (260, 35, 'Tirupati'),
    (259, 35, 'Vijayawada'),
    (258, 35, 'Visakhapatnam'),
    -- Arunachal Pradesh
    (257, 34, 'Bomdila'),
    (256, 34, 'Itanagar'),
    (255, 34, 'Naharlagun'),
    (254, 34, 'Pasighat'),
    (253, 34, 'Tawang'),
    (252, 34, 'Ziro'),
    -- Assam
    (251, 33, 'Bongaigaon'),
    (250, 33, 'Dibrugarh'),
    (249, 33, 'Guwahati'),
    (248, 33, 'Jorhat'),
    (247, 33, 'Nagaon'),
    (246, 33, 'Silchar'),
    (245, 33, 'Tezpur'),
    (244, 33, 'Tinsukia'),
    -- Bihar
    (243, 32, 'Arrah'),
    (242, 32, 'Begusarai'),
    (241, 32, 'Bhagalpur'),
    (240, 32, 'Darbhanga'),
    (239, 32, 'Gaya'),
    (238, 32, 'Muzaffarpur'),
    (237, 32, 'Patna'),
    (236, 32, 'Purnia'),
    (235, 32, 'Samastipur'),
    -- Chandigarh
    (234, 31, 'Chandigarh'),
    -- Chhattisgarh
    (233, 30, 'Bhilai'),
    (232, 30, 'Bilaspur'),
    (231, 30, 'Durg'),
    (230, 30, 'Jagdalpur'),
    (229, 30, 'Korba'),
    (228, 30, 'Raigarh'),
    (227, 30, 'Raipur'),
    (226, 30, 'Rajnandgaon'),
    -- Dadra and Nagar Haveli and Daman and Diu
    (225, 29, 'Daman'),
    (224, 29, 'Diu'),
    (223, 29, 'Silvassa'),
    -- Delhi
    (222, 28, 'Delhi'),
    (221, 28, 'Najafgarh'),
    (220, 28, 'Narela'),
    (219, 28, 'New Delhi'),
    -- Goa
    (218, 27, 'Mapusa'),
    (217, 27, 'Margao'),
    (216, 27, 'Panaji'),
    (215, 27, 'Ponda'),
    (214, 27, 'Vasco da Gama'),
    -- Gujarat
    (213, 26, 'Ahmedabad'),
    (212, 26, 'Anand'),
    (211, 26, 'Bhavnagar'),
    (210, 26, 'Gandhinagar'),
    (209, 26, 'Gondal'),
    (208, 26, 'Jamnagar'),
    (207, 26, 'Junagadh'),
    (206, 26, 'Mehsana'),
    (205, 26, 'Rajkot'),
    (204, 26, 'Surat'),
    (203, 26, 'Unjha'),
    (202, 26, 'Vadodara'),
    -- Haryana
    (201, 25, 'Ambala'),
    (200, 25, 'Faridabad'),
    (199, 25, 'Gurugram'),
    (198, 25, 'Hisar'),
    (197, 25, 'Karnal'),
    (196, 25, 'Kurukshetra'),
    (195, 25, 'Panipat'),
    (194, 25, 'Rohtak'),
    (193, 25, 'Sirsa'),
    (192, 25, 'Sonipat'),
    -- Himachal Pradesh
    (191, 24, 'Dharamshala'),
    (190, 24, 'Hamirpur'),
    (189, 24, 'Kullu'),
    (188, 24, 'Mandi'),
    (187, 24, 'Shimla'),
    (186, 24, 'Solan'),
    (185, 24, 'Una'),
    -- Jammu and Kashmir
    (184, 23, 'Anantnag'),
    (183, 23, 'Baramulla'),
    (182, 23, 'Jammu'),
    (181, 23, 'Kathua'),
    (180, 23, 'Sopore'),
    (179, 23, 'Srinagar'),
    -- Jharkhand
    (178, 22, 'Bokaro Steel City'),
    (177, 22, 'Deoghar'),
    (176, 22, 'Dhanbad'),
    (175, 22, 'Giridih'),
    (174, 22, 'Hazaribagh'),
    (173, 22, 'Jamshedpur'),
    (172, 22, 'Ranchi'),
    -- Karnataka
    (171, 21, 'Ballari'),
    (170, 21, 'Belagavi'),
    (169, 21, 'Bengaluru'),
    (168, 21, 'Davanagere'),
    (167, 21, 'Dharwad'),
    (166, 21, 'Hubballi'),
    (165, 21, 'Kalaburagi'),
    (164, 21, 'Mangaluru'),
    (163, 21, 'Mysuru'),
    (162, 21, 'Raichur'),
    (161, 21, 'Shivamogga'),
    (160, 21, 'Tumakuru'),
    -- Kerala
    (159, 20, 'Alappuzha'),
    (158, 20, 'Kannur'),
    (157, 20, 'Kochi'),
    (156, 20, 'Kollam'),
    (155, 20, 'Kottayam'),
    (154, 20, 'Kozhikode'),
    (153, 20, 'Palakkad'),
    (152, 20, 'Thiruvananthapuram'),
    (151, 20, 'Thrissur'),
    -- Ladakh
    (150, 19, 'Kargil'),
    (149, 19, 'Leh'),
    -- Lakshadweep
    (148, 18, 'Agatti'),
    (147, 18, 'Amini'),
    (146, 18, 'Kavaratti'),
    (145, 18, 'Minicoy'),
    -- Madhya Pradesh
    (144, 17, 'Bhopal'),
    (143, 17, 'Dewas'),
    (142, 17, 'Gwalior'),
    (141, 17, 'Indore'),
    (140, 17, 'Jabalpur'),
    (139, 17, 'Khandwa'),
    (138, 17, 'Mandsaur'),
    (137, 17, 'Neemuch'),
    (136, 17, 'Ratlam'),
    (135, 17, 'Sagar'),
    (134, 17, 'Satna'),
    (133, 17, 'Ujjain'),
    -- Maharashtra
    (132, 16, 'Akola'),
    (131, 16, 'Amravati'),
    (130, 16, 'Chhatrapati Sambhajinagar'),
    (129, 16, 'Jalgaon'),
    (128, 16, 'Kolhapur'),
    (127, 16, 'Latur'),
    (126, 16, 'Mumbai'),
    (125, 16, 'Nagpur'),
    (124, 16, 'Nashik'),
    (123, 16, 'Navi Mumbai'),
    (122, 16, 'Pune'),
    (121, 16, 'Sangli'),
    (120, 16, 'Solapur'),
    (119, 16, 'Thane'),
    -- Manipur
    (118, 15, 'Bishnupur'),
    (117, 15, 'Churachandpur'),
    (116, 15, 'Imphal'),
    (115, 15, 'Thoubal'),
    -- Meghalaya
    (114, 14, 'Jowai'),
    (113, 14, 'Nongstoin'),
    (112, 14, 'Shillong'),
    (111, 14, 'Tura'),
    -- Mizoram
    (110, 13, 'Aizawl'),
    (109, 13, 'Champhai'),
    (108, 13, 'Lunglei'),
    (107, 13, 'Serchhip'),
    -- Nagaland
    (106, 12, 'Dimapur'),
    (105, 12, 'Kohima'),
    (104, 12, 'Mokokchung'),
    (103, 12, 'Tuensang'),
    (102, 12, 'Wokha'),
    -- Odisha
    (101, 11, 'Balasore'),
    (100, 11, 'Berhampur'),
    ( 99, 11, 'Bhadrak'),
    ( 98, 11, 'Bhubaneswar'),
    ( 97, 11, 'Cuttack'),
    ( 96, 11, 'Puri'),
    ( 95, 11, 'Rourkela'),
    ( 94, 11, 'Sambalpur'),
    -- Puducherry
    ( 93, 10, 'Karaikal'),
    ( 92, 10, 'Mahe'),
    ( 91, 10, 'Puducherry'),
    ( 90, 10, 'Yanam'),
    -- Punjab
    ( 89,  9, 'Abohar'),
    ( 88,  9, 'Amritsar'),
    ( 87,  9, 'Bathinda'),
    ( 86,  9, 'Firozpur'),
    ( 85,  9, 'Hoshiarpur'),
    ( 84,  9, 'Jalandhar'),
    ( 83,  9, 'Khanna'),
    ( 82,  9, 'Ludhiana'),
    ( 81,  9, 'Moga'),
    ( 80,  9, 'Mohali'),
    ( 79,  9, 'Patiala'),
    ( 78,  9, 'Sangrur'),
    -- Rajasthan
    ( 77,  8, 'Ajmer'),
    ( 76,  8, 'Alwar'),
    ( 75,  8, 'Bharatpur'),
    ( 74,  8, 'Bhilwara'),
    ( 73,  8, 'Bikaner'),
    ( 72,  8, 'Jaipur'),
    ( 71,  8, 'Jodhpur'),
    ( 70,  8, 'Kota'),
    ( 69,  8, 'Nagaur'),
    ( 68,  8, 'Sikar'),
    ( 67,  8, 'Sri Ganganagar'),
    ( 66,  8, 'Udaipur'),
    -- Sikkim
    ( 65,  7, 'Gangtok'),
    ( 64,  7, 'Gyalshing'),
    ( 63,  7, 'Mangan'),
    ( 62,  7, 'Namchi'),
    ( 61,  7, 'Rangpo'),
    -- Tamil Nadu
    ( 60,  6, 'Chennai'),
    ( 59,  6, 'Coimbatore'),
    ( 58,  6, 'Dindigul'),
    ( 57,  6, 'Erode'),
    ( 56,  6, 'Madurai'),
    ( 55,  6, 'Salem'),
    ( 54,  6, 'Thanjavur'),
    ( 53,  6, 'Thoothukudi'),
    ( 52,  6, 'Tiruchirappalli'),
    ( 51,  6, 'Tirunelveli'),
    ( 50,  6, 'Tiruppur'),
    ( 49,  6, 'Vellore'),
    -- Telangana
    ( 48,  5, 'Hyderabad'),
    ( 47,  5, 'Karimnagar'),
    ( 46,  5, 'Khammam'),
    ( 45,  5, 'Mahbubnagar'),
    ( 44,  5, 'Nalgonda'),
    ( 43,  5, 'Nizamabad'),
    ( 42,  5, 'Secunderabad'),
    ( 41,  5, 'Warangal'),
    -- Tripura
    ( 40,  4, 'Agartala'),
    ( 39,  4, 'Belonia'),
    ( 38,  4, 'Dharmanagar'),
    ( 37,  4, 'Kailashahar'),
    ( 36,  4, 'Udaipur'),
    -- Uttar Pradesh
    ( 35,  3, 'Agra'),
    ( 34,  3, 'Aligarh'),
    ( 33,  3, 'Bareilly'),
    ( 32,  3, 'Ghaziabad'),
    ( 31,  3, 'Gorakhpur'),
    ( 30,  3, 'Hapur'),
    ( 29,  3, 'Jhansi'),
    ( 28,  3, 'Kanpur'),
    ( 27,  3, 'Lucknow'),
    ( 26,  3, 'Mathura'),
    ( 25,  3, 'Meerut'),
    ( 24,  3, 'Moradabad'),
    ( 23,  3, 'Muzaffarnagar'),
    ( 22,  3, 'Noida'),
    ( 21,  3, 'Prayagraj'),
    ( 20,  3, 'Saharanpur'),
    ( 19,  3, 'Shahjahanpur'),
    ( 18,  3, 'Varanasi'),
    -- Uttarakhand
    ( 17,  2, 'Dehradun'),
    ( 16,  2, 'Haldwani'),
    ( 15,  2, 'Haridwar'),
    ( 14,  2, 'Kashipur'),
    ( 13,  2, 'Nainital'),
    ( 12,  2, 'Rishikesh'),
    ( 11,  2, 'Roorkee'),
    ( 10,  2, 'Rudrapur'),
    -- West Bengal
    (  9,  1, 'Asansol'),
    (  8,  1, 'Bardhaman'),
    (  7,  1, 'Durgapur'),
    (  6,  1, 'Haldia'),
    (  5,  1, 'Howrah'),
    (  4,  1, 'Kharagpur'),
    (  3,  1, 'Kolkata'),
    (  2,  1, 'Malda'),
    (  1,  1, 'Siliguri');
