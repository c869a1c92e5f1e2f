#!/usr/bin/env bash
# Rebuilds tests/fixtures/schema/v<N>.db: one database file per schema
# version this program has shipped, made from that version's own
# assets/schema files out of the git history, as its build would have made
# it, then seeded as its first launch did (one business, the "Admin" role
# with every right, the administrator) and given three rows in every table.
#
# Usage: tools/make_schema_fixtures.sh           (from the repository)
# Needs git and the sqlite3 command-line shell.
#
# When assets/schema/VERSION goes up, add a line for the version being left
# (the last commit that carries it) and run this script again.
set -euo pipefail
cd "$(dirname "$0")/.."

# version:commit — the last state of each schema version on main.
VERSIONS=(
    0:1a56ff3   # the first release, before versions were stamped
    1:0848b59
    2:f15a807
    3:c536f88
    4:84c3e47
    5:a859be3
    6:02a51f5
    7:014a310
    8:6e16810
    9:7846e11   # the schema of 8, stamped 9 for the step that tells money settled at save apart
    10:3dd19a6  # the index of the sales register's own rows
    11:dea4804  # the indexes of the purchases and returns registers' own rows
    12:e0f6a03  # the item ledger's quantities in its kept order
    13:9005ad2  # the general ledger's lines found by their reference
)

# The administrator's password in every fixture is 123456.
ADMIN_HASH='$argon2id$v=19$m=65536,t=2,p=1$vncuE3Xh1tAh72uNlaASPQ$4dvLisErksnX6ic5Nk2b4u/FwcKneEhxkmG9NvQ1vX0'

out=tests/fixtures/schema
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for entry in "${VERSIONS[@]}"; do
    version=${entry%%:*}
    commit=${entry#*:}
    db="$work/v$version.db"
    # The build ran every schema file in name order.
    for f in $(git ls-tree --name-only "$commit" assets/schema/ | grep '\.sql$' | sort); do
        git show "$commit:$f"
    done >"$work/schema.sql"
    sqlite3 "$db" <"$work/schema.sql"
    sqlite3 "$db" "PRAGMA user_version = $version"

    # The first launch: the role sat in `roles` while that was a table.
    role_table=user_roles
    if [ "$(sqlite3 "$db" "SELECT type FROM sqlite_master WHERE name = 'roles'")" = table ]; then
        role_table=roles
    fi
    sqlite3 "$db" <<SQL
BEGIN;
INSERT INTO tenants (id, business_name, owner_name, phone, email, status, is_active, created_at)
    VALUES (1, 'Fixture Traders', 'Administrator', '0000000000', 'admin@kestro.local', 1, 1, '2026-04-01T09:00:00.000');
INSERT INTO $role_table (id, tenant_id, name, permissions) VALUES (1, 1, 'Admin', '{"all": true}');
INSERT INTO users (id, tenant_id, role_id, name, email, phone, password_hash, status, created_at)
    VALUES (1, 1, 1, 'Admin', 'admin@kestro.local', '0000000000', '$ADMIN_HASH', 1, '2026-04-01T09:00:00.000');
COMMIT;
SQL

    # Three rows in every table, each column given a value of its kind. Ids
    # of other rows point at rows 1..3; the business and year are 1 and the
    # stock rows are the main ones (branch 0).
    # Plain tables only: a full-text index is filled by its table's triggers.
    tables=$(sqlite3 "$db" "SELECT name FROM pragma_table_list WHERE schema = 'main' AND type = 'table'
        AND name NOT LIKE 'sqlite_%' ORDER BY name")
    {
        echo "BEGIN;"
        for t in $tables; do
            for n in 1 2 3; do
                sqlite3 "$db" "SELECT 'INSERT INTO \"$t\" (' || group_concat('\"' || name || '\"', ', ') || ') VALUES ('
                    || group_concat(CASE
                        WHEN name IN ('tenant_id', 'financial_year_id') THEN '1'
                        WHEN name = 'branch_id' THEN '0'
                        WHEN name = 'permissions' THEN '''{}'''
                        WHEN name = 'password_hash' THEN 'NULL'
                        WHEN upper(type) LIKE '%INT%' THEN '$n'
                        WHEN upper(type) LIKE '%REAL%' OR upper(type) LIKE '%NUM%' OR upper(type) LIKE '%DOUB%' THEN '${n}0.5'
                        WHEN name LIKE '%date%' THEN '''2026-04-0$n'''
                        WHEN name LIKE '%\_at' ESCAPE '\\' OR name LIKE '%time%' THEN '''2026-04-0${n}T10:00:00.000'''
                        ELSE '''$t $n'''
                      END, ', ') || ');'
                    FROM pragma_table_info('$t') WHERE pk = 0"
            done
        done
        echo "COMMIT;"
    } >"$work/rows.sql"
    sqlite3 "$db" <"$work/rows.sql"
    sqlite3 "$db" "VACUUM"
    cp "$db" "$out/v$version.db"
    echo "v$version from $commit: $(sqlite3 "$db" "SELECT count(*) FROM sqlite_master WHERE type = 'table'") tables"
done
