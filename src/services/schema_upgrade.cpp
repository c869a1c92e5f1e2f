#include "services/schema_upgrade.h"

#include "services/clock.h"
#include "services/schema_backfill.h"

#include <sqlite3.h>

#include <QDebug>
#include <QFile>
#include <QtEndian>
#include <QHash>
#include <QScopeGuard>
#include <QSet>

#include <mutex>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <optional>

namespace SchemaUpgrade {

namespace {

const QString kAsset = QStringLiteral("kestro_asset");

QByteArray readAsset(const QString& path, qint64 maxBytes = -1)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw SchemaError(QStringLiteral("Cannot read %1: %2").arg(path, f.errorString()));
    return maxBytes < 0 ? f.readAll() : f.read(maxBytes);
}

QString newerFileText(int current, int target)
{
    return QStringLiteral("This database file was made by a newer version of Kestro ERP"
                          " (schema %1; this program knows schema %2). Install the newer version"
                          " to open it; the file was left as it is.")
        .arg(current)
        .arg(target);
}

// The write-ahead log's running checksum (SQLite's file format): pairs of
// 32-bit words, in the byte order the log's magic number names.
struct WalChecksum {
    bool bigEndian = true;
    quint32 s0 = 0, s1 = 0;
    void add(const QByteArray& bytes, qsizetype length)
    {
        const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
        for (qsizetype i = 0; i + 8 <= length; i += 8) {
            const quint32 a = bigEndian ? qFromBigEndian<quint32>(p + i) : qFromLittleEndian<quint32>(p + i);
            const quint32 b = bigEndian ? qFromBigEndian<quint32>(p + i + 4) : qFromLittleEndian<quint32>(p + i + 4);
            s0 += a + s1;
            s1 += b + s0;
        }
    }
};

quint32 bigEndianAt(const QByteArray& bytes, int offset)
{
    return qFromBigEndian<quint32>(bytes.constData() + offset);
}

// The version on the first page of the last commit in the log at `walPath`
// that wrote that page; none when no valid commit of the log wrote it.
std::optional<int> committedVersionInWal(const QString& walPath)
{
    QFile wal(walPath);
    if (!wal.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray header = wal.read(32);
    if (header.size() < 32)
        return std::nullopt;
    const quint32 magic = bigEndianAt(header, 0);
    if ((magic & ~1u) != 0x377f0682u)
        return std::nullopt;
    const quint32 pageSize = bigEndianAt(header, 8);
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return std::nullopt;
    WalChecksum sum;
    sum.bigEndian = (magic & 1u) != 0;
    sum.add(header, 24);
    if (sum.s0 != bigEndianAt(header, 24) || sum.s1 != bigEndianAt(header, 28))
        return std::nullopt;
    std::optional<int> committed, pending;
    // Frames count while their salts are the header's and their checksums
    // follow on: what lies after is the rest of an earlier log or a torn write.
    for (;;) {
        const QByteArray frame = wal.read(24);
        const QByteArray page = wal.read(pageSize);
        if (frame.size() < 24 || page.size() < qsizetype(pageSize))
            break;
        if (frame.mid(8, 8) != header.mid(16, 8))
            break;
        sum.add(frame, 8);
        sum.add(page, page.size());
        if (sum.s0 != bigEndianAt(frame, 16) || sum.s1 != bigEndianAt(frame, 20))
            break;
        if (bigEndianAt(frame, 0) == 1)
            pending = versionOfImage(page.left(100));
        if (bigEndianAt(frame, 4) != 0 && pending) // a commit's last frame
            committed = pending;
    }
    return committed;
}

int fileVersion(DatabaseHandle& db)
{
    return int(db.querySql(QStringLiteral("PRAGMA main.user_version")).value(0).value(QStringLiteral("user_version")).toLongLong());
}

// The embedded database attached read-only from memory, detached on leaving.
class AttachedAsset {
public:
    AttachedAsset(DatabaseHandle& db, QByteArray image) : m_db(db), m_image(std::move(image))
    {
        m_db.execute(QStringLiteral("ATTACH DATABASE ':memory:' AS %1").arg(kAsset));
        const QByteArray schema = kAsset.toUtf8();
        const int rc = sqlite3_deserialize(m_db.raw(), schema.constData(),
                                           reinterpret_cast<unsigned char*>(m_image.data()), m_image.size(),
                                           m_image.size(), 0);
        if (rc != SQLITE_OK) {
            detach();
            throw SchemaError(QStringLiteral("The embedded database cannot be read (%1)").arg(QString::fromUtf8(sqlite3_errstr(rc))));
        }
    }
    ~AttachedAsset() { detach(); }
    AttachedAsset(const AttachedAsset&) = delete;
    AttachedAsset& operator=(const AttachedAsset&) = delete;

private:
    void detach()
    {
        sqlite3_exec(m_db.raw(), QStringLiteral("DETACH DATABASE %1").arg(kAsset).toUtf8().constData(), nullptr,
                     nullptr, nullptr);
    }
    DatabaseHandle& m_db;
    QByteArray m_image;
};

Rows objects(DatabaseHandle& db, const QString& schema)
{
    // In creation order, so that a view follows the views it reads. The
    // tables a full-text index keeps for itself come and go with it.
    return db.querySql(QStringLiteral("SELECT type, name, tbl_name, sql FROM %1.sqlite_master"
                                      " WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite_%'"
                                      " AND name NOT IN (SELECT name FROM pragma_table_list WHERE schema = '%1'"
                                      " AND type = 'shadow') ORDER BY rowid")
                           .arg(schema));
}

QString str(const Row& row, const char* key)
{
    return row.value(QLatin1String(key)).toString();
}

// A column as the schema declares it; two columns of one name match when
// these agree.
struct ColumnShape {
    QString name;
    QString type;
    bool notNull = false;
    QVariant defaultValue;
    qint64 pk = 0;
    bool operator==(const ColumnShape& o) const
    {
        return type.compare(o.type, Qt::CaseInsensitive) == 0 && notNull == o.notNull
               && defaultValue.isNull() == o.defaultValue.isNull() && defaultValue.toString() == o.defaultValue.toString()
               && pk == o.pk;
    }
};

QList<ColumnShape> columnShapes(DatabaseHandle& db, const QString& table, const QString& schema)
{
    QList<ColumnShape> shapes;
    for (const Row& c : db.querySql(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?, ?)"),
                                    {table, schema}))
        shapes.append({str(c, "name"), str(c, "type"), c.value(QStringLiteral("notnull")).toLongLong() != 0,
                       c.value(QStringLiteral("dflt_value")), c.value(QStringLiteral("pk")).toLongLong()});
    return shapes;
}

// The definition of a column for ALTER TABLE ADD COLUMN, from the embedded
// table's own description.
QString columnDefinition(DatabaseHandle& db, const QString& table, const ColumnShape& column)
{
    const QString& name = column.name;
    QString def = DatabaseHandle::quoteName(name);
    if (!column.type.isEmpty())
        def += QLatin1Char(' ') + column.type;
    if (column.notNull)
        def += QStringLiteral(" NOT NULL");
    if (!column.defaultValue.isNull())
        def += QStringLiteral(" DEFAULT ") + column.defaultValue.toString();
    const Rows keys = db.querySql(QStringLiteral("SELECT \"table\" AS target, \"to\" AS target_column, \"from\" AS source"
                                                 " FROM pragma_foreign_key_list(?, ?)"),
                                  {table, kAsset});
    for (const Row& key : keys) {
        if (key.value(QStringLiteral("source")).toString() != name)
            continue;
        def += QStringLiteral(" REFERENCES ") + DatabaseHandle::quoteName(key.value(QStringLiteral("target")).toString());
        const QVariant to = key.value(QStringLiteral("target_column"));
        if (!to.isNull())
            def += QLatin1Char('(') + DatabaseHandle::quoteName(to.toString()) + QLatin1Char(')');
        break;
    }
    return def;
}

// One object of a schema: its kind and its definition.
struct SchemaObject {
    QString type;
    QString table;
    QString sql;
};

QHash<QString, SchemaObject> objectsByName(DatabaseHandle& db, const QString& schema)
{
    QHash<QString, SchemaObject> byName;
    for (const Row& o : objects(db, schema))
        byName.insert(str(o, "name").toLower(), {str(o, "type"), str(o, "tbl_name"), str(o, "sql")});
    return byName;
}

std::optional<qint64> sequenceOf(DatabaseHandle& db, const QString& table)
{
    if (!db.tableExists(QStringLiteral("sqlite_sequence")))
        return std::nullopt;
    const Rows rows = db.querySql(QStringLiteral("SELECT seq FROM main.sqlite_sequence WHERE name = ?"), {table});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first().value(QStringLiteral("seq")).toLongLong();
}

// Rows copied in with their ids set the table's id counter to the highest
// id copied; the file's own counter may be higher (deleted rows), and an id
// is never handed out twice.
void keepSequence(DatabaseHandle& tx, const QString& table, std::optional<qint64> seq)
{
    if (!seq)
        return;
    if (tx.updateSql(QStringLiteral("UPDATE main.sqlite_sequence SET seq = max(seq, ?) WHERE name = ?"), {*seq, table}) == 0)
        tx.updateSql(QStringLiteral("INSERT INTO main.sqlite_sequence (name, seq) VALUES (?, ?)"), {table, *seq});
}

bool isVirtual(const QString& sql)
{
    return sql.startsWith(QLatin1String("CREATE VIRTUAL TABLE"), Qt::CaseInsensitive);
}

// Creates a table of the embedded database in the file, with its reference
// rows. A full-text index has none of its own: a data step fills it.
void addTable(DatabaseHandle& tx, const QString& name, const QString& sql)
{
    tx.execute(sql);
    if (!isVirtual(sql))
        tx.execute(QStringLiteral("INSERT INTO main.%1 SELECT * FROM %2.%1").arg(DatabaseHandle::quoteName(name), kAsset));
    qDebug().noquote() << "Schema upgrade: added table" << name;
}

// Steps for objects whose kind changed, each run when it finds the old kind.
// A step moves the rows; the generic steps below then finish the shape.

// The first release kept the administrator's role in a table `roles`; roles
// now live in `user_roles`, and `roles` is a view over it. Users point at
// their role by id, so every role keeps its id, name and rights.
void rolesTableBecomesRows(DatabaseHandle& tx, const QHash<QString, SchemaObject>& theirs)
{
    const QString uq = QStringLiteral("user_roles");
    if (!tx.tableExists(uq))
        addTable(tx, uq, theirs.value(uq).sql);
    const Rows clash = tx.querySql(QStringLiteral("SELECT r.id FROM main.roles r JOIN main.user_roles u ON u.id = r.id"
                                                  " WHERE r.name IS NOT u.name OR r.permissions IS NOT u.permissions LIMIT 1"));
    if (!clash.isEmpty())
        throw SchemaError(QStringLiteral("role %1 is held differently in roles and user_roles")
                              .arg(clash.first().value(QStringLiteral("id")).toLongLong()));
    const std::optional<qint64> seq = sequenceOf(tx, QStringLiteral("roles"));
    tx.execute(QStringLiteral("INSERT INTO main.user_roles (id, tenant_id, name, permissions)"
                              " SELECT id, tenant_id, name, permissions FROM main.roles"
                              " WHERE id NOT IN (SELECT id FROM main.user_roles)"));
    tx.execute(QStringLiteral("DROP TABLE main.roles"));
    keepSequence(tx, uq, seq);
    qDebug().noquote() << "Schema upgrade: moved the roles table into user_roles";
}

struct KindStep {
    const char* name;
    const char* from;
    const char* to;
    void (*run)(DatabaseHandle&, const QHash<QString, SchemaObject>&);
};

const KindStep kKindSteps[] = {
    {"roles", "table", "view", rolesTableBecomesRows},
};

// Steps on the rows of a file older than `version`, run once the tables have
// their new shape.

// Earlier builds left every side at 'Dr' and kept a supplier's balance as
// what we owe him: the side follows the type, the balance stays as it is.
// A side that is neither 'Dr' nor 'Cr' was not written by this program and
// is left alone.
void sidesByType(DatabaseHandle& tx)
{
    const int changed = tx.updateSql(QStringLiteral(
        "UPDATE main.accounts SET current_balance_type = CASE WHEN type = 'Supplier' THEN 'Cr' ELSE 'Dr' END"
        " WHERE (current_balance_type IS NULL OR current_balance_type IN ('Dr', 'Cr'))"
        " AND current_balance_type IS NOT (CASE WHEN type = 'Supplier' THEN 'Cr' ELSE 'Dr' END)"));
    qDebug().noquote() << "Schema upgrade: set the balance side of" << changed << "accounts by their type";
}

struct DataStep {
    int version;
    void (*run)(DatabaseHandle&);
    const char* what; // as the sign-in card says it
};

std::mutex listenerLock;
std::function<void(const Progress&)> progressListener;

// Tells the listener, if any, that a step has begun.
void tell(int step, int steps, const char* what)
{
    std::function<void(const Progress&)> listener;
    {
        std::lock_guard guard(listenerLock);
        listener = progressListener;
    }
    if (listener)
        listener({step, steps, QString::fromUtf8(what)});
}

// Earlier builds wrote statement lines for receipts and payments alone: the
// books gain the lines of every stored document and voucher, so the khata,
// the day book and the balances agree from here on.
void linesOfStoredBooks(DatabaseHandle& tx)
{
    Posting::writeStoredLines(tx, Clock::now().date());
    qDebug().noquote() << "Schema upgrade: wrote the statement lines of stored documents and vouchers";
}

// The registers' search indexes read the texts the file already holds. The
// bulk fill leaves an index in many segments, each read by every lookup:
// merged into one, a search reads a few pages.
void rebuildIndexes(DatabaseHandle& tx, std::initializer_list<const char*> indexes)
{
    for (const char* index : indexes) {
        tx.execute(QStringLiteral("INSERT INTO main.%1 (%1) VALUES ('rebuild')").arg(QLatin1String(index)));
        tx.execute(QStringLiteral("INSERT INTO main.%1 (%1) VALUES ('optimize')").arg(QLatin1String(index)));
    }
}

void searchIndexes(DatabaseHandle& tx)
{
    rebuildIndexes(tx, {"transaction_search", "account_search", "voucher_search", "weighbridge_search", "product_search",
                        "quotation_search", "order_search", "challan_search", "brokerage_search"});
    qDebug().noquote() << "Schema upgrade: indexed the registers' texts for search";
}

// The bardana totals start from the movements the file holds. The view they
// are summed through is made here, before the other views, from the embedded
// one. Sums past a 64-bit integer are kept as reals, which the ledger does
// not trust, as the triggers would have left them.
void bardanaTotals(DatabaseHandle& tx)
{
    const Rows view = tx.querySql(
        QStringLiteral("SELECT sql FROM %1.sqlite_master WHERE type = 'view' AND name = 'bardana_movement_figures'")
            .arg(kAsset));
    if (view.isEmpty())
        throw SchemaError(QStringLiteral("the embedded database lacks the view bardana_movement_figures"));
    tx.execute(str(view.first(), "sql"));
    const Row bound = tx.querySql(QStringLiteral("SELECT TOTAL(ABS(bags_out)) < 4e18 AS bags_out,"
                                                 " TOTAL(ABS(bags_in)) < 4e18 AS bags_in,"
                                                 " TOTAL(ABS(commission_paise)) < 4e18 AS commission_paise"
                                                 " FROM main.bardana_movement_figures"))
                          .first();
    auto sum = [&bound](const char* column) {
        const QString c = QLatin1String(column);
        return (bound.value(c).toLongLong() == 1 ? QStringLiteral("IFNULL(SUM(%1), 0)") : QStringLiteral("TOTAL(%1)")).arg(c);
    };
    tx.execute(QStringLiteral("INSERT OR REPLACE INTO main.bardana_totals (id, bags_out, bags_in, commission_paise, odd_count)"
                              " SELECT 1, %1, %2, %3, IFNULL(SUM(odd), 0) FROM main.bardana_movement_figures")
                   .arg(sum("bags_out"), sum("bags_in"), sum("commission_paise")));
    qDebug().noquote() << "Schema upgrade: summed the bardana movements' totals";
}

// The stock registers' search indexes read the texts the file already holds.
void stockSearchIndexes(DatabaseHandle& tx)
{
    rebuildIndexes(tx, {"user_search", "godown_search", "bom_search", "batch_search", "work_order_search",
                        "processing_search", "job_work_search"});
    qDebug().noquote() << "Schema upgrade: indexed the stock registers' texts for search";
}

// The item ledger's kept order and totals start from the lines the file
// holds. Views and triggers come after the data steps: the view that says
// what a line's movement is is made here, and the totals added up at once.
void stockMovements(DatabaseHandle& tx)
{
    const QString view = QStringLiteral("stock_movement_rows");
    if (!tx.tableExists(view))
        tx.execute(tx.querySql(QStringLiteral("SELECT sql FROM %1.sqlite_master WHERE name = ?").arg(kAsset), {view})
                       .value(0)
                       .value(QStringLiteral("sql"))
                       .toString());
    const QString columns =
        QStringLiteral("id, product_id, k_date, k_source, k_raw, k_bill, k_line, net_milli, odd, untyped, quantity");
    tx.execute(QStringLiteral("INSERT INTO main.stock_movements (%1) SELECT %1 FROM main.%2").arg(columns, view));
    tx.execute(QStringLiteral("INSERT INTO main.stock_ledger_totals (product_id, net_milli, odd, untyped)"
                              " SELECT product_id, SUM(net_milli), SUM(odd), SUM(untyped) FROM main.stock_movements"
                              " GROUP BY product_id"));
    qDebug().noquote() << "Schema upgrade: ordered the item ledger's movements";
}

// The kept order of earlier builds held no quantities: each movement takes
// its line's as stored (the column was added empty).
void movementQuantities(DatabaseHandle& tx)
{
    tx.execute(QStringLiteral(
        "UPDATE main.stock_movements SET quantity = CASE k_source"
        " WHEN 0 THEN (SELECT quantity FROM main.transaction_items WHERE id = k_line)"
        " WHEN 1 THEN (SELECT quantity FROM main.processing_outputs WHERE id = k_line)"
        " ELSE (SELECT quantity FROM main.processing_inputs WHERE id = k_line) END"));
    qDebug().noquote() << "Schema upgrade: kept the item ledger's quantities in its order";
}

// Earlier builds gave the money settled at a bill's save the reference of
// a later receipt or payment; the lines no voucher accounts for take the
// reference of their own. Cash and bank balances are not back-filled.
void settledAtSave(DatabaseHandle& tx)
{
    Posting::tellSettledApart(tx);
    qDebug().noquote() << "Schema upgrade: told the money settled at save apart from later receipts and payments";
}

const DataStep kDataSteps[] = {
    {6, sidesByType, "Setting the balances' sides"},
    {6, linesOfStoredBooks, "Writing the statement lines of stored bills and vouchers"},
    {7, searchIndexes, "Indexing the registers' texts for search"},
    {8, bardanaTotals, "Adding up the bardana totals"},
    {8, stockSearchIndexes, "Indexing the stock registers' texts for search"},
    {8, stockMovements, "Ordering the item ledger's movements"},
    {9, settledAtSave, "Telling money settled at save from later receipts"},
    {12, movementQuantities, "Keeping the item ledger's quantities in its order"},
};

// Rebuilds a table whose columns changed shape (a column became NOT NULL, its
// type or default changed) with the embedded definition, copying every row.
// A value that the new shape forbids fails the upgrade, never silently: a
// null in a column that became NOT NULL with a default takes that default.
void reshapeTable(DatabaseHandle& tx, const QString& name, const QString& sql, const QList<ColumnShape>& mine,
                  const QList<ColumnShape>& wanted)
{
    QHash<QString, ColumnShape> wantedByName;
    for (const ColumnShape& c : wanted)
        wantedByName.insert(c.name.toLower(), c);
    QStringList names, values;
    for (const ColumnShape& c : mine) {
        const auto it = wantedByName.constFind(c.name.toLower());
        if (it == wantedByName.constEnd())
            throw SchemaError(QStringLiteral("the column %1.%2 is no longer kept, and no upgrade step moves its values")
                                  .arg(name, c.name));
        const QString quoted = DatabaseHandle::quoteName(it->name);
        names << quoted;
        values << (it->notNull && !c.notNull && !it->defaultValue.isNull()
                       ? QStringLiteral("COALESCE(%1, %2)").arg(quoted, it->defaultValue.toString())
                       : quoted);
    }
    const QString old = QStringLiteral("kestro_reshape_") + name;
    const std::optional<qint64> seq = sequenceOf(tx, name);
    tx.execute(QStringLiteral("ALTER TABLE main.%1 RENAME TO %2").arg(DatabaseHandle::quoteName(name), DatabaseHandle::quoteName(old)));
    tx.execute(sql);
    tx.execute(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %3 FROM main.%4")
                   .arg(DatabaseHandle::quoteName(name), names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")),
                        DatabaseHandle::quoteName(old)));
    tx.execute(QStringLiteral("DROP TABLE main.%1").arg(DatabaseHandle::quoteName(old)));
    keepSequence(tx, name, seq);
    qDebug().noquote() << "Schema upgrade: rebuilt table" << name << "in its new shape";
}

bool sameShape(const QList<ColumnShape>& mine, const QList<ColumnShape>& wanted)
{
    QHash<QString, ColumnShape> mineByName;
    for (const ColumnShape& c : mine)
        mineByName.insert(c.name.toLower(), c);
    for (const ColumnShape& c : wanted) {
        const auto it = mineByName.constFind(c.name.toLower());
        if (it != mineByName.constEnd() && !(*it == c))
            return false;
    }
    return true;
}

// After an upgrade the file must hold every object of the embedded database
// in its kind and shape; anything else is a change no step carries yet.
void checkMatches(DatabaseHandle& tx, const QHash<QString, SchemaObject>& theirs)
{
    const QHash<QString, SchemaObject> mine = objectsByName(tx, QStringLiteral("main"));
    for (auto it = theirs.constBegin(); it != theirs.constEnd(); ++it) {
        const auto have = mine.constFind(it.key());
        if (have == mine.constEnd() || have->type != it->type)
            throw SchemaError(QStringLiteral("%1 %2 could not be made (no upgrade step for it)").arg(it->type, it.key()));
        if (it->type == QLatin1String("table")) {
            const QList<ColumnShape> wanted = columnShapes(tx, it.key(), kAsset);
            const QList<ColumnShape> got = columnShapes(tx, it.key(), QStringLiteral("main"));
            if (got.size() < wanted.size() || !sameShape(got, wanted))
                throw SchemaError(QStringLiteral("table %1 does not have its new shape (no upgrade step for it)").arg(it.key()));
        } else if (have->sql != it->sql) {
            throw SchemaError(QStringLiteral("%1 %2 does not have its new definition").arg(it->type, it.key()));
        }
    }
}

// Views and triggers hold no rows: the file gets exactly the embedded ones,
// made again at the end. Dropping them first lets tables be rebuilt and
// renamed without a view or trigger pointing at a half-made table. An index
// whose definition changed is made again too.
void dropRowlessObjects(DatabaseHandle& tx, const QHash<QString, SchemaObject>& mine,
                        const QHash<QString, SchemaObject>& theirs)
{
    for (auto it = mine.constBegin(); it != mine.constEnd(); ++it) {
        if (it->type == QLatin1String("view") || it->type == QLatin1String("trigger"))
            tx.execute(QStringLiteral("DROP %1 IF EXISTS main.%2").arg(it->type.toUpper(), DatabaseHandle::quoteName(it.key())));
    }
    for (auto it = mine.constBegin(); it != mine.constEnd(); ++it) {
        const auto wanted = theirs.constFind(it.key());
        if (it->type == QLatin1String("index") && wanted != theirs.constEnd() && wanted->type == it->type && wanted->sql != it->sql)
            tx.execute(QStringLiteral("DROP INDEX main.%1").arg(DatabaseHandle::quoteName(it.key())));
    }
}

// Objects whose kind changed: a step of their own, or the upgrade stops.
void runKindSteps(DatabaseHandle& tx, const QHash<QString, SchemaObject>& mine, const QHash<QString, SchemaObject>& theirs)
{
    for (auto it = mine.constBegin(); it != mine.constEnd(); ++it) {
        const auto wanted = theirs.constFind(it.key());
        if (wanted == theirs.constEnd() || wanted->type == it->type)
            continue;
        const KindStep* step = nullptr;
        for (const KindStep& s : kKindSteps) {
            if (it.key() == QLatin1String(s.name) && it->type == QLatin1String(s.from) && wanted->type == QLatin1String(s.to))
                step = &s;
        }
        if (!step)
            throw SchemaError(QStringLiteral("%1 %2 is now a %3, and no upgrade step moves it").arg(it->type, it.key(), wanted->type));
        step->run(tx, theirs);
    }
}

void addMissingColumns(DatabaseHandle& tx, const QString& name, const QList<ColumnShape>& present,
                       const QList<ColumnShape>& wanted)
{
    QSet<QString> presentNames;
    for (const ColumnShape& c : present)
        presentNames.insert(c.name.toLower());
    for (const ColumnShape& c : wanted) {
        if (presentNames.contains(c.name.toLower()))
            continue;
        tx.execute(QStringLiteral("ALTER TABLE main.%1 ADD COLUMN %2").arg(DatabaseHandle::quoteName(name), columnDefinition(tx, name, c)));
        qDebug().noquote() << "Schema upgrade: added column" << name + QLatin1Char('.') + c.name;
    }
}

// Tables: new ones with their reference rows, changed ones rebuilt, the rest
// given the columns they lack. In the embedded order, so that a table
// follows what it is made from.
void bringTablesUpToDate(DatabaseHandle& tx, const QHash<QString, SchemaObject>& mine)
{
    for (const Row& o : objects(tx, kAsset)) {
        if (str(o, "type") != QLatin1String("table"))
            continue;
        const QString name = str(o, "name");
        const QString sql = str(o, "sql");
        const auto have = mine.constFind(name.toLower());
        if (have == mine.constEnd()) {
            addTable(tx, name, sql);
            continue;
        }
        if (have->type != QLatin1String("table"))
            throw SchemaError(QStringLiteral("%1 %2 is now a table, and no upgrade step moves it").arg(have->type, name));
        const QList<ColumnShape> present = columnShapes(tx, name, QStringLiteral("main"));
        const QList<ColumnShape> wanted = columnShapes(tx, name, kAsset);
        if (!sameShape(present, wanted))
            reshapeTable(tx, name, sql, present, wanted);
        else
            addMissingColumns(tx, name, present, wanted);
    }
}

// What rests on the tables: indexes, views (a view after the views it reads)
// and triggers.
void makeDependents(DatabaseHandle& tx)
{
    const QHash<QString, SchemaObject> mine = objectsByName(tx, QStringLiteral("main"));
    for (const Row& o : objects(tx, kAsset)) {
        const QString type = str(o, "type");
        if (type == QLatin1String("table") || mine.contains(str(o, "name").toLower()))
            continue;
        tx.execute(str(o, "sql"));
        qDebug().noquote() << "Schema upgrade: added" << type << str(o, "name");
    }
}

void upgrade(DatabaseHandle& tx, int from, int version)
{
    // The tables first, then each data step this file needs, then the
    // indexes, views and triggers.
    int stepCount = 2, stepNo = 1;
    for (const DataStep& s : kDataSteps)
        stepCount += from < s.version ? 1 : 0;
    tell(stepNo++, stepCount, "Bringing the tables up to date");
    const QHash<QString, SchemaObject> theirs = objectsByName(tx, kAsset);
    dropRowlessObjects(tx, objectsByName(tx, QStringLiteral("main")), theirs);
    runKindSteps(tx, objectsByName(tx, QStringLiteral("main")), theirs);
    bringTablesUpToDate(tx, objectsByName(tx, QStringLiteral("main")));
    for (const DataStep& s : kDataSteps) {
        if (from < s.version) {
            tell(stepNo++, stepCount, s.what);
            s.run(tx);
        }
    }
    tell(stepNo, stepCount, "Making the indexes and checking the file");
    makeDependents(tx);
    checkMatches(tx, theirs);
    tx.execute(QStringLiteral("PRAGMA main.user_version = %1").arg(version));
}

} // namespace

int versionOfImage(const QByteArray& header)
{
    // Offset 60 of the file header: the user version, a big-endian 32-bit number.
    if (header.size() < 64 || !header.startsWith("SQLite format 3"))
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(header.constData()) + 60;
    return int((quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]));
}

std::optional<int> versionOnDisk(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray header = file.read(100);
    if (header.size() < 100 || !header.startsWith(QByteArrayView("SQLite format 3\0", 16)))
        return std::nullopt;
    if (const std::optional<int> logged = committedVersionInWal(path + QStringLiteral("-wal")))
        return logged;
    return versionOfImage(header);
}

void refuseNewerFile(const QString& path, const QString& assetPath)
{
    const std::optional<int> current = versionOnDisk(path);
    if (!current)
        return;
    const int target = versionOfImage(readAsset(assetPath, 100));
    if (*current > target)
        throw SchemaError(newerFileText(*current, target));
}

void setProgressListener(std::function<void(const Progress&)> listener)
{
    std::lock_guard guard(listenerLock);
    progressListener = std::move(listener);
}

bool bringUpToDate(DatabaseHandle& db, const QString& assetPath)
{
    const int target = versionOfImage(readAsset(assetPath, 100));
    const int current = fileVersion(db);
    if (current == target)
        return false;
    if (current > target)
        throw SchemaError(newerFileText(current, target));
    qDebug().noquote() << QStringLiteral("Upgrading the database from schema %1 to %2...").arg(current).arg(target);
    // Once the cache is set back and the asset's copy detached, the pages
    // they let go are free blocks scattered through the heap: handed back to
    // the system, or the process keeps the upgrade's size as long as it runs.
    const auto giveBack = qScopeGuard([&db] {
        sqlite3_db_release_memory(db.raw());
#ifdef __GLIBC__
        malloc_trim(0);
#endif
    });
    try {
        AttachedAsset asset(db, readAsset(assetPath));
        // The upgrade rewrites every index of a large book in one transaction:
        // with SQLite's 2 MB page cache most of its time went to reading back
        // pages it had just written. The cache is set back afterwards.
        const QVariant cacheSize =
            db.querySql(QStringLiteral("PRAGMA main.cache_size")).value(0).value(QStringLiteral("cache_size"), -2000);
        db.execute(QStringLiteral("PRAGMA main.cache_size = -262144"));
        const auto restore = qScopeGuard([&db, cacheSize] {
            try {
                db.execute(QStringLiteral("PRAGMA main.cache_size = %1").arg(cacheSize.toLongLong()));
            } catch (const std::exception&) {
                // A smaller cache is only an economy.
            }
        });
        // Not a save: a failed upgrade stops the opening with its own error
        // (SchemaError below), never a notice on a form.
        db.inTransaction([current, target](DatabaseHandle& tx) { upgrade(tx, current, target); });
    } catch (const std::exception& e) {
        throw SchemaError(QStringLiteral("The database could not be upgraded from schema %1 to %2: %3."
                                         " The file was left as it was.")
                              .arg(current)
                              .arg(target)
                              .arg(QString::fromUtf8(e.what())));
    }
    qDebug().noquote() << "Database upgraded.";
    return true;
}

} // namespace SchemaUpgrade
