-- Tax and compliance: the GST summaries, the e-way tracker and the mandi
-- returns register read sales, purchases (01_core.sql, kept from
-- transactions by the triggers of 03_sales.sql) and transactions by month.

-- A month's documents are found by a range on the date text.
CREATE INDEX idx_sales_date ON sales (date);
CREATE INDEX idx_purchases_date ON purchases (date);

-- accounts.city follows the name of the account's city_id city, so the
-- J-form register shows the city the account form chose. A row without a
-- city_id keeps the free text it has; clearing city_id clears the city.
CREATE TRIGGER trg_accounts_city_insert AFTER INSERT ON accounts
WHEN NEW.city_id IS NOT NULL
BEGIN
    UPDATE accounts SET city = (SELECT name FROM cities WHERE id = NEW.city_id) WHERE id = NEW.id;
END;

CREATE TRIGGER trg_accounts_city_update AFTER UPDATE OF city_id ON accounts
WHEN NEW.city_id IS NOT OLD.city_id
BEGIN
    UPDATE accounts SET city = (SELECT name FROM cities WHERE id = NEW.city_id) WHERE id = NEW.id;
END;

-- A renamed city renames the accounts that point to it.
CREATE TRIGGER trg_cities_name_accounts AFTER UPDATE OF name ON cities
BEGIN
    UPDATE accounts SET city = NEW.name WHERE city_id = NEW.id;
END;
