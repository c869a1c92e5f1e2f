#include "services/schema_upgrade.h"

#include <sqlite3.h>

#include <QDebug>
#include <QFile>
#include <QSet>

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
    // In creation order, so that a view follows the views it reads.
    return db.querySql(QStringLiteral("SELECT type, name, tbl_name, sql FROM %1.sqlite_master"
                                      " WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite_%' ORDER BY rowid")
                           .arg(schema));
}

// The definition of a column for ALTER TABLE ADD COLUMN, from the embedded
// table's own description.
QString columnDefinition(DatabaseHandle& db, const QString& table, const Row& column)
{
    const QString name = column.value(QStringLiteral("name")).toString();
    QString def = DatabaseHandle::quoteName(name);
    const QString type = column.value(QStringLiteral("type")).toString();
    if (!type.isEmpty())
        def += QLatin1Char(' ') + type;
    if (column.value(QStringLiteral("notnull")).toLongLong() != 0)
        def += QStringLiteral(" NOT NULL");
    const QVariant dflt = column.value(QStringLiteral("dflt_value"));
    if (!dflt.isNull())
        def += QStringLiteral(" DEFAULT ") + dflt.toString();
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

void addMissing(DatabaseHandle& tx, int version)
{
    const Rows mine = objects(tx, QStringLiteral("main"));
    QSet<QString> have;
    for (const Row& o : mine)
        have.insert(o.value(QStringLiteral("type")).toString() + QLatin1Char('/') + o.value(QStringLiteral("name")).toString());
    auto lacks = [&have](const Row& o) {
        return !have.contains(o.value(QStringLiteral("type")).toString() + QLatin1Char('/')
                              + o.value(QStringLiteral("name")).toString());
    };
    const Rows theirs = objects(tx, kAsset);

    // Tables first, then the columns of tables both have, then what rests on them.
    for (const Row& o : theirs) {
        if (o.value(QStringLiteral("type")).toString() != QLatin1String("table"))
            continue;
        const QString name = o.value(QStringLiteral("name")).toString();
        if (lacks(o)) {
            tx.execute(o.value(QStringLiteral("sql")).toString());
            // Reference rows of the embedded database come along.
            tx.execute(QStringLiteral("INSERT INTO main.%1 SELECT * FROM %2.%1").arg(DatabaseHandle::quoteName(name), kAsset));
            qDebug().noquote() << "Schema upgrade: added table" << name;
            continue;
        }
        const Rows present = tx.querySql(QStringLiteral("SELECT name FROM pragma_table_info(?, 'main')"), {name});
        QSet<QString> presentNames;
        for (const Row& c : present)
            presentNames.insert(c.value(QStringLiteral("name")).toString().toLower());
        const Rows wanted = tx.querySql(QStringLiteral("SELECT name, type, \"notnull\", dflt_value FROM pragma_table_info(?, ?)"),
                                        {name, kAsset});
        for (const Row& c : wanted) {
            if (presentNames.contains(c.value(QStringLiteral("name")).toString().toLower()))
                continue;
            tx.execute(QStringLiteral("ALTER TABLE main.%1 ADD COLUMN %2")
                           .arg(DatabaseHandle::quoteName(name), columnDefinition(tx, name, c)));
            qDebug().noquote() << "Schema upgrade: added column" << name + QLatin1Char('.') + c.value(QStringLiteral("name")).toString();
        }
    }
    for (const Row& o : theirs) {
        const QString type = o.value(QStringLiteral("type")).toString();
        if (type == QLatin1String("table") || !lacks(o))
            continue;
        tx.execute(o.value(QStringLiteral("sql")).toString());
        qDebug().noquote() << "Schema upgrade: added" << type << o.value(QStringLiteral("name")).toString();
    }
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

bool bringUpToDate(DatabaseHandle& db, const QString& assetPath)
{
    const int target = versionOfImage(readAsset(assetPath, 100));
    const int current = fileVersion(db);
    if (current == target)
        return false;
    if (current > target)
        throw SchemaError(QStringLiteral("This database file was made by a newer version of Kestro ERP"
                                         " (schema %1; this program knows schema %2). Install the newer version"
                                         " to open it; the file was left as it is.")
                              .arg(current)
                              .arg(target));
    qDebug().noquote() << QStringLiteral("Upgrading the database from schema %1 to %2...").arg(current).arg(target);
    try {
        AttachedAsset asset(db, readAsset(assetPath));
        db.inTransaction([target](DatabaseHandle& tx) { addMissing(tx, target); });
    } catch (const SchemaError&) {
        throw;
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
