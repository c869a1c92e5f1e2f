-- The bardana ledger's totals, kept as movements change, so that opening
-- the ledger does not sum every movement. Only movements whose stored
-- values the ledger reads as they stand are summed here: whole bag counts
-- (or none), a whole commission switch (or none) and, on a commissionable
-- movement, a rate in whole paise (or none). Any other movement is only
-- counted in odd_count; while that is above 0 the ledger sums every movement
-- itself. Commission is kept in paise so that it stays exact however the
-- movements come and go.

-- What one movement adds to the totals. The bounds keep a movement's
-- commission in paise, and the sums of many, inside a 64-bit integer.
CREATE VIEW bardana_movement_figures AS
SELECT id, odd,
       IIF(odd, 0, IFNULL(given_qty, 0)) AS bags_out,
       IIF(odd, 0, IFNULL(received_qty, 0)) AS bags_in,
       IIF(odd OR is_commissionable IS NOT 1, 0,
           IFNULL(given_qty, 0) * IFNULL(CAST(ROUND(commission_rate * 100) AS INTEGER), 0)) AS commission_paise
FROM (SELECT id, given_qty, received_qty, is_commissionable, commission_rate,
             NOT ((given_qty IS NULL OR (typeof(given_qty) = 'integer' AND given_qty BETWEEN -1000000000 AND 1000000000))
                  AND (received_qty IS NULL
                       OR (typeof(received_qty) = 'integer' AND received_qty BETWEEN -1000000000 AND 1000000000))
                  AND (is_commissionable IS NULL OR typeof(is_commissionable) = 'integer')
                  AND (is_commissionable IS NOT 1 OR commission_rate IS NULL
                       OR (typeof(commission_rate) IN ('real', 'integer')
                           AND commission_rate BETWEEN -10000000 AND 10000000
                           AND CAST(ROUND(commission_rate * 100) AS INTEGER) / 100.0 = commission_rate))) AS odd
      FROM bardana_tracking);

-- One row, id 1. A sum that overflows turns real and is not trusted from
-- then on: the sums have no declared type, so that a real is never turned
-- back into an integer on its way in.
CREATE TABLE bardana_totals (
    id               INTEGER PRIMARY KEY,
    bags_out         NOT NULL DEFAULT 0,
    bags_in          NOT NULL DEFAULT 0,
    commission_paise NOT NULL DEFAULT 0,
    odd_count        INTEGER NOT NULL DEFAULT 0
);

INSERT INTO bardana_totals (id) VALUES (1);

-- An update takes the old movement off before it changes and puts the new
-- one on after.
CREATE TRIGGER bardana_totals_insert AFTER INSERT ON bardana_tracking BEGIN
    UPDATE bardana_totals SET (bags_out, bags_in, commission_paise, odd_count) =
        (SELECT bardana_totals.bags_out + f.bags_out, bardana_totals.bags_in + f.bags_in,
                bardana_totals.commission_paise + f.commission_paise, bardana_totals.odd_count + f.odd
         FROM bardana_movement_figures f WHERE f.id = NEW.id)
    WHERE id = 1;
END;

CREATE TRIGGER bardana_totals_delete BEFORE DELETE ON bardana_tracking BEGIN
    UPDATE bardana_totals SET (bags_out, bags_in, commission_paise, odd_count) =
        (SELECT bardana_totals.bags_out - f.bags_out, bardana_totals.bags_in - f.bags_in,
                bardana_totals.commission_paise - f.commission_paise, bardana_totals.odd_count - f.odd
         FROM bardana_movement_figures f WHERE f.id = OLD.id)
    WHERE id = 1;
END;

CREATE TRIGGER bardana_totals_update_old BEFORE UPDATE ON bardana_tracking BEGIN
    UPDATE bardana_totals SET (bags_out, bags_in, commission_paise, odd_count) =
        (SELECT bardana_totals.bags_out - f.bags_out, bardana_totals.bags_in - f.bags_in,
                bardana_totals.commission_paise - f.commission_paise, bardana_totals.odd_count - f.odd
         FROM bardana_movement_figures f WHERE f.id = OLD.id)
    WHERE id = 1;
END;

CREATE TRIGGER bardana_totals_update_new AFTER UPDATE ON bardana_tracking BEGIN
    UPDATE bardana_totals SET (bags_out, bags_in, commission_paise, odd_count) =
        (SELECT bardana_totals.bags_out + f.bags_out, bardana_totals.bags_in + f.bags_in,
                bardana_totals.commission_paise + f.commission_paise, bardana_totals.odd_count + f.odd
         FROM bardana_movement_figures f WHERE f.id = NEW.id)
    WHERE id = 1;
END;
