#include "services/api_service.h"

#include "services/admin/admin_access.h"
#include "services/admin/audit_log.h"
#include "services/bounds.h"
#include "services/format.h"
#include "services/local_db_service.h"
#include "services/password_hash.h"
#include "services/plain_date.h"
#include "services/preferences.h"
#include "services/private_files.h"
#include "services/saving.h"
#include "services/schema_upgrade.h"

#include <QDate>
#include <QDebug>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <optional>
#include <stdexcept>

namespace {

bool isWholeNumber(const QString& text)
{
    // Anchored at both ends: "$" alone would also accept a trailing newline.
    static const QRegularExpression re(QRegularExpression::anchoredPattern(QStringLiteral("[+-]?[0-9]+")));
    return re.match(text).hasMatch();
}

QVariantMap envelope(QVariant status, bool error, const QString& message)
{
    QVariantMap m{{"status", status}, {"error", error}};
    if (!message.isNull())
        m.insert(QStringLiteral("message"), message);
    return m;
}

QString tableDefaultType(const QString& table)
{
    if (table == QLatin1String("account_groups"))
        return QStringLiteral("Assets");
    if (table == QLatin1String("accounts"))
        return QStringLiteral("Both");
    if (table == QLatin1String("vouchers"))
        return QStringLiteral("Journal");
    if (table == QLatin1String("transactions"))
        return QStringLiteral("Sale");
    return {}; // other tables keep the fill of the column's declared type
}

// A declared type's affinity, by SQLite's rules in their order: "INT",
// then "CHAR"/"CLOB"/"TEXT", then "BLOB" or no type, then
// "REAL"/"FLOA"/"DOUB"; anything else is numeric.
enum class Affinity { Integer, Text, Blob, Real, Numeric };

Affinity affinityOf(const QString& declared)
{
    const QString type = declared.toUpper();
    const auto has = [&type](const char* word) { return type.contains(QLatin1String(word)); };
    if (has("INT"))
        return Affinity::Integer;
    if (has("CHAR") || has("CLOB") || has("TEXT"))
        return Affinity::Text;
    if (has("BLOB") || type.trimmed().isEmpty())
        return Affinity::Blob;
    if (has("REAL") || has("FLOA") || has("DOUB"))
        return Affinity::Real;
    return Affinity::Numeric;
}

// A column whose values the number check reads as amounts: real affinity,
// or a numeric one declared as a number ("NUMERIC", "DECIMAL").
bool isRealColumn(const QString& declared)
{
    switch (affinityOf(declared)) {
    case Affinity::Real:
        return true;
    case Affinity::Numeric: {
        const QString type = declared.toUpper();
        return type.contains(QLatin1String("NUM")) || type.contains(QLatin1String("DEC"));
    }
    default:
        return false;
    }
}

// The value a blank NOT NULL column without default takes, by its affinity:
// always one the number check takes.
QVariant fillFor(const QString& declared)
{
    switch (affinityOf(declared)) {
    case Affinity::Integer:
    case Affinity::Numeric:
        return 0;
    case Affinity::Real:
        return 0.0;
    default:
        return QStringLiteral("General");
    }
}

enum class ColumnKind { Other, Integer, Real, Date };

// Date columns by name: `date`, `..._date` and `cleared_on`. Time stamps
// (`created_at`, `opened_at`, `date_time`) are not dates.
ColumnKind kindOf(const Row& column)
{
    const QString name = column.value(QStringLiteral("name")).toString();
    if (name == QLatin1String("date") || name.endsWith(QLatin1String("_date")) || name == QLatin1String("cleared_on"))
        return ColumnKind::Date;
    const QString declared = column.value(QStringLiteral("type")).toString();
    if (affinityOf(declared) == Affinity::Integer)
        return ColumnKind::Integer;
    return isRealColumn(declared) ? ColumnKind::Real : ColumnKind::Other;
}

const QString kInvalidAmount = QStringLiteral("Enter a valid amount");

// A number typed as text, read strictly: ASCII digits with an optional sign,
// point and exponent. "1,000", "१२३", "12abc", "0x10" and "" are no numbers.
std::optional<QVariant> strictNumber(const QString& typed, bool whole)
{
    static const QRegularExpression re(
        QRegularExpression::anchoredPattern(QStringLiteral("[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?")));
    const QString text = typed.trimmed();
    if (!re.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    if (whole && isWholeNumber(text)) {
        const qint64 n = text.toLongLong(&ok);
        if (ok)
            return QVariant(n);
    }
    const double d = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return QVariant(d);
}

// The value a numeric column stores: a number, or none (refused). Null
// stays null.
std::optional<QVariant> numberFor(const QVariant& v, ColumnKind kind)
{
    if (!v.isValid() || v.isNull())
        return v;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return QVariant(v.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return v;
    case QMetaType::QString:
        return strictNumber(v.toString(), kind == ColumnKind::Integer);
    default:
        return std::nullopt;
    }
}

// The text a date column stores: a real yyyy-MM-dd date, or none
// (refused). Null stays null where the column allows it.
std::optional<QVariant> dateFor(const QVariant& v, bool nullable)
{
    static const QString format = QStringLiteral("yyyy-MM-dd");
    if (!v.isValid() || v.isNull())
        return nullable ? std::optional<QVariant>(QVariant()) : std::nullopt;
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().isValid() ? std::optional<QVariant>(v.toDate().toString(format)) : std::nullopt;
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = v.toString();
    const auto day = text.size() == 10 ? plainDateDigits(text) : std::nullopt;
    if (!day || !day->isValid())
        return std::nullopt;
    return QVariant(text);
}

// Makes each value of the row what its column stores, in place, and answers
// the refusal of the first that cannot be: a numeric column takes a number
// ("Enter a valid amount"; a real beyond Bounds::kMaxAmount or not finite in
// any column, and any number beyond it in a column of real type, too), a
// date column a real date ("Enter a valid date"). Empty when all pass.
QString valueProblem(QVariantMap& row, const Rows& columns)
{
    QHash<QString, const Row*> byName;
    for (const Row& c : columns)
        byName.insert(c.value(QStringLiteral("name")).toString(), &c);
    for (auto it = row.begin(); it != row.end(); ++it) {
        const Row* column = byName.value(it.key());
        if (!column || it.key() == QLatin1String("id"))
            continue;
        const ColumnKind kind = kindOf(*column);
        if (kind == ColumnKind::Date) {
            const bool nullable = Format::readInt(column->value(QStringLiteral("notnull"))) != 1;
            const auto date = dateFor(it.value(), nullable);
            if (!date)
                return invalidDateText();
            it.value() = *date;
            continue;
        }
        if (kind == ColumnKind::Integer || kind == ColumnKind::Real) {
            const auto number = numberFor(it.value(), kind);
            if (!number)
                return kInvalidAmount;
            it.value() = *number;
        }
        const QVariant& v = it.value();
        Bounds::Check check;
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
            check.amount(v.toDouble());
        else if (kind == ColumnKind::Real && Format::isWholeNumber(v))
            check.amount(double(v.toLongLong()));
        if (!check.ok())
            return check.problem();
    }
    return {};
}

bool isContainer(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QVariantList:
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
    case QMetaType::QStringList:
        return true;
    default:
        return false;
    }
}

} // namespace

bool isOk(const QVariantMap& response, bool accept201)
{
    const QVariant s = response.value(QStringLiteral("status"));
    if (s.typeId() == QMetaType::Bool)
        return false;
    const qint64 code = Format::readInt(s, -1);
    return code == 200 || (accept201 && code == 201);
}

QString ApiService::mapEndpointToTable(const QString& endpoint)
{
    const QString path = endpoint.toLower().section(QLatin1Char('?'), 0, 0);
    QString segment;
    const QStringList pieces = path.split(QLatin1Char('/'));
    for (auto it = pieces.crbegin(); it != pieces.crend(); ++it) {
        if (!it->isEmpty() && !isWholeNumber(*it)) {
            segment = *it;
            break;
        }
    }
    segment.replace(QLatin1Char('-'), QLatin1Char('_'));

    struct Rule {
        const char* key;
        const char* table;
    };
    static const Rule rules[] = {
        {"account-groups", "account_groups"}, {"accountgroups", "account_groups"},
        {"accounts", "accounts"},             {"parties", "accounts"},
        {"categories", "product_categories"}, {"brands", "product_brands"},
        {"products", "products"},             {"items", "products"},
        {"godowns", "godowns"},               {"warehouses", "godowns"},
        {"departments", "departments"},       {"designations", "designations"},
        {"employees", "employees"},           {"attendance", "attendance"},
        {"vouchers", "vouchers"},
    };
    for (const Rule& r : rules) {
        if (!path.contains(QLatin1String(r.key)))
            continue;
        if (qstrcmp(r.key, "items") == 0
            && (segment == QLatin1String("bom_items") || segment == QLatin1String("challan_items")))
            continue;
        return QString::fromLatin1(r.table);
    }
    return segment;
}

Rows ApiService::parseSafeList(const QVariant& data, const QString& key)
{
    auto toRows = [](const QVariantList& list) {
        Rows rows;
        rows.reserve(list.size());
        for (const QVariant& v : list)
            rows.append(v.toMap());
        return rows;
    };
    if (data.typeId() == QMetaType::QVariantList)
        return toRows(data.toList());
    if (data.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = data.toMap();
        for (const QString& k : {key, QStringLiteral("data"), QStringLiteral("items")}) {
            const QVariant entry = map.value(k);
            // A null entry counts as no entry: the next key is tried.
            if (!entry.isValid() || entry.isNull())
                continue;
            if (entry.typeId() != QMetaType::QVariantList)
                throw std::invalid_argument("the list entry \"" + k.toStdString() + "\" is not a list");
            return toRows(entry.toList());
        }
    }
    return {};
}

QVariantMap ApiService::getApiOn(DatabaseHandle& db, const QString& endpoint)
{
    const QString table = mapEndpointToTable(endpoint);
    QVariantMap answer = envelope(200, false, QString());
    try {
        if (!db.tableExists(table)) {
            answer.insert(QStringLiteral("data"), QVariantList());
            return answer;
        }
        QVariantList rows;
        for (const Row& r : db.queryTable(table, {}, {}, QStringLiteral("id DESC")))
            rows.append(r);
        answer.insert(QStringLiteral("message"), QStringLiteral("Fetched offline"));
        answer.insert(QStringLiteral("data"), rows);
    } catch (const std::exception& e) {
        qDebug().noquote() << "Offline Get Error for " + table + ": " + QString::fromUtf8(e.what());
        answer.remove(QStringLiteral("message"));
        answer.insert(QStringLiteral("data"), QVariantList());
    }
    return answer;
}

namespace {

// What a write of a row by endpoint came to: the refusal of a value its
// column cannot store (nothing written), else the row as written, with its id.
struct Written {
    QString problem;
    QVariantMap row;
};

QString insertLogPrefix(const QString& table)
{
    return QStringLiteral("Offline Insert Error on table ") + table + QStringLiteral(": ");
}

// The write behind postApiOn and saveOn, without a shell of its own. A
// database failure throws: no such table, an id of no row, a write the
// database refuses.
Written writeRow(DatabaseHandle& db, const QString& table, const QVariantMap& data,
                 const std::optional<QString>& tenantPreference)
{
    if (!db.tableExists(table))
        throw DatabaseError(QStringLiteral("Table ") + table + QStringLiteral(" does not exist locally"));

    const Rows columns = db.querySql(QStringLiteral("PRAGMA table_info(%1)").arg(DatabaseHandle::quoteName(table)));
    QSet<QString> names;
    for (const Row& c : columns)
        names.insert(c.value(QStringLiteral("name")).toString());

    QVariantMap row;
    for (auto it = data.cbegin(); it != data.cend(); ++it) {
        if (names.contains(it.key()) && !isContainer(it.value()))
            row.insert(it.key(), it.value());
    }
    if (names.contains(QStringLiteral("tenant_id")) && !row.contains(QStringLiteral("tenant_id")))
        row.insert(QStringLiteral("tenant_id"), tenantPreference ? QVariant(*tenantPreference) : QVariant(1));

    const QVariant idValue = row.value(QStringLiteral("id"));
    const bool isUpdate = row.contains(QStringLiteral("id")) && !idValue.isNull() && idValue.isValid()
                          && !Format::plain(idValue).isEmpty();

    for (const Row& c : columns) {
        const QString name = c.value(QStringLiteral("name")).toString();
        if (Format::readInt(c.value(QStringLiteral("notnull"))) != 1 || !c.value(QStringLiteral("dflt_value")).isNull()
            || name == QLatin1String("id"))
            continue;
        const bool present = row.contains(name);
        const QVariant v = row.value(name);
        const bool blank = present ? (v.isNull() || !v.isValid() || v.toString().trimmed().isEmpty()) : !isUpdate;
        if (!blank)
            continue;
        row.insert(name, fillFor(c.value(QStringLiteral("type")).toString()));
        if (name == QLatin1String("type")) {
            if (const QString own = tableDefaultType(table); !own.isEmpty())
                row.insert(name, own);
        }
    }

    if (const QString problem = valueProblem(row, columns); !problem.isEmpty())
        return {problem, {}};

    if (isUpdate) {
        const QString idText = Format::plain(idValue).trimmed();
        if (!isWholeNumber(idText))
            throw DatabaseError(QStringLiteral("Invalid id \"%1\" for table %2").arg(idText, table));
        const qint64 id = idText.toLongLong();
        // The id is written back as the number, never as the text sent.
        row.insert(QStringLiteral("id"), id);
        const int changed = db.updateRows(table, row, QStringLiteral("id = ?"), {id});
        // Answering success for a row that is not there would hide a lost save.
        if (changed == 0)
            throw DatabaseError(QStringLiteral("No row with id %1 in table %2").arg(id).arg(table));
    } else {
        row.remove(QStringLiteral("id"));
        const qint64 id = db.insertRow(table, row, true);
        row.insert(QStringLiteral("id"), id);
    }
    return {{}, row};
}

} // namespace

QVariantMap ApiService::postApiOn(DatabaseHandle& db, const QString& endpoint, const QVariantMap& data,
                                  const std::optional<QString>& tenantPreference)
{
    // The envelope speaks the facade's own words, which its callers read
    // (the wallet's gateway among them); a save shown to a clerk goes
    // through saveOn and reads the one wording.
    const QString table = mapEndpointToTable(endpoint);
    try {
        if (!db.tableExists(table))
            return envelope(500, true, QStringLiteral("Table ") + table + QStringLiteral(" does not exist locally"));
        const Written written = writeRow(db, table, data, tenantPreference);
        if (!written.problem.isEmpty())
            return envelope(400, true, written.problem);
        QVariantMap answer = envelope(200, false, QStringLiteral("Saved successfully"));
        answer.insert(QStringLiteral("data"), written.row);
        return answer;
    } catch (const std::exception& e) {
        const QString error = QString::fromUtf8(e.what());
        qDebug().noquote() << insertLogPrefix(table) + error;
        return envelope(500, true, QStringLiteral("Local DB Error: ") + error);
    }
}

Outcome ApiService::saveOn(DatabaseHandle& db, const QString& endpoint, const QVariantMap& data,
                           const std::optional<QString>& tenantPreference)
{
    const QString table = mapEndpointToTable(endpoint);
    return Saving::save(db, QString(), insertLogPrefix(table), [&](DatabaseHandle& tx) {
        const Written written = writeRow(tx, table, data, tenantPreference);
        if (!written.problem.isEmpty())
            return Outcome::refused(written.problem);
        return Outcome::done(written.row.value(QStringLiteral("id")).toLongLong(), QStringLiteral("Saved successfully"));
    });
}

QVariantMap ApiService::deleteApiOn(DatabaseHandle& db, const QString& endpoint)
{
    try {
        const QString table = mapEndpointToTable(endpoint);
        if (!db.tableExists(table))
            return envelope(500, true, QStringLiteral("Delete failed"));
        const QStringList pieces = endpoint.split(QLatin1Char('/'));
        for (auto it = pieces.crbegin(); it != pieces.crend(); ++it) {
            if (isWholeNumber(*it)) {
                db.deleteRows(table, QStringLiteral("id = ?"), {it->toLongLong()});
                break;
            }
        }
        return envelope(200, false, QStringLiteral("Deleted locally"));
    } catch (const std::exception&) {
        return envelope(500, true, QStringLiteral("Delete failed"));
    }
}

namespace {

QVariantMap loginFailure(const QString& message)
{
    return {{"status", false}, {"message", message}};
}

QVariantMap loginError(const std::exception& e)
{
    qDebug().noquote() << "Offline Login Error: " + QString::fromUtf8(e.what());
    // A read-only file, an empty file whose log may hold the book, and a
    // refused or failed upgrade of the file are things the user can act on.
    if (const auto* readOnly = dynamic_cast<const PrivateFiles::ReadOnlyError*>(&e))
        return loginFailure(readOnly->message());
    if (const auto* emptyFile = dynamic_cast<const LogBesideEmptyFileError*>(&e))
        return loginFailure(emptyFile->message());
    if (const auto* schema = dynamic_cast<const SchemaUpgrade::SchemaError*>(&e))
        return loginFailure(QStringLiteral("Database error occurred: ") + schema->message());
    return loginFailure(QStringLiteral("Database error occurred"));
}

QVariantMap checkUser(DatabaseHandle& db, const QString& identity, const QString& password)
{
    const Rows users = db.queryTable(QStringLiteral("users"), QStringLiteral("email = ? OR phone = ?"), {identity, identity});
    if (users.isEmpty())
        return loginFailure(QStringLiteral("User not found in offline database"));
    QVariantMap user = users.first();
    if (!PasswordHash::verify(user.value(QStringLiteral("password_hash")).toString(), password))
        return loginFailure(QStringLiteral("Invalid password"));
    // Checked after the password, so that a stranger learns nothing about the account.
    if (Format::readInt(user.value(QStringLiteral("status")), 0) != 1)
        return loginFailure(QStringLiteral("This user account is disabled. Ask an administrator to enable it."));
    // The hash never leaves the database layer.
    user.remove(QStringLiteral("password_hash"));
    return {{"status", 200},
            {"error", false},
            {"message", QStringLiteral("Logged in successfully")},
            {"data", QVariantMap{{"token", QString::fromLatin1(ApiService::kOfflineToken)}, {"user", user}}}};
}

} // namespace

QVariantMap ApiService::loginOn(DatabaseHandle& db, const QString& identity, const QString& password)
{
    QVariantMap answer;
    try {
        answer = checkUser(db, identity, password);
    } catch (const std::exception& e) {
        return loginError(e);
    }
    // Every attempt is a security event; the log keeps the identity, never the password.
    try {
        const QVariantMap user = answer.value(QStringLiteral("data")).toMap().value(QStringLiteral("user")).toMap();
        AuditLog::recordSignIn(db, identity, isOk(answer), user.value(QStringLiteral("name")).toString());
    } catch (const std::exception& e) {
        qWarning().noquote() << "Sign-in not logged: " + QString::fromUtf8(e.what());
    }
    return answer;
}

QFuture<QVariantMap> ApiService::getApi(const QString& endpoint) const
{
    return LocalDatabaseService::instance().run([endpoint](DatabaseHandle& db) { return getApiOn(db, endpoint); });
}

QFuture<QVariantMap> ApiService::postApi(const QString& endpoint, const QVariantMap& data) const
{
    const std::optional<QString> tenant = Preferences::getString(QString::fromLatin1(PrefKeys::tenantId));
    return LocalDatabaseService::instance().run(
        [endpoint, data, tenant](DatabaseHandle& db) { return postApiOn(db, endpoint, data, tenant); });
}

QFuture<Outcome> ApiService::save(const QString& endpoint, const QVariantMap& data) const
{
    const std::optional<QString> tenant = Preferences::getString(QString::fromLatin1(PrefKeys::tenantId));
    return LocalDatabaseService::instance().run(
        [endpoint, data, tenant](DatabaseHandle& db) { return saveOn(db, endpoint, data, tenant); });
}

QFuture<QVariantMap> ApiService::deleteApi(const QString& endpoint) const
{
    return LocalDatabaseService::instance().run([endpoint](DatabaseHandle& db) { return deleteApiOn(db, endpoint); });
}

QFuture<QVariantMap> ApiService::login(const QString& identity, const QString& password) const
{
    return LocalDatabaseService::instance()
        .run([identity, password](DatabaseHandle& db) {
            QVariantMap answer = loginOn(db, identity, password);
            if (!isOk(answer))
                return answer;
            try {
                const QVariantMap user = answer.value(QStringLiteral("data")).toMap().value(QStringLiteral("user")).toMap();
                const qint64 userId = Format::readInt(user.value(QStringLiteral("id")), 0);
                const bool administrator = AdminAccess::isAdministrator(db, userId);
                writeSignedIn(user, AdminAccess::roleNameOf(db, userId, administrator));
                AdminAccess::rememberAdministrator(administrator);
            } catch (const std::exception& e) {
                return loginError(e);
            }
            return answer;
        })
        .onFailed([](const std::exception& e) { return loginError(e); });
}

void ApiService::writeSignedIn(const QVariantMap& user, const QString& roleName)
{
    const QString file = Preferences::filePath();
    PrivateFiles::requireWritable({QFileInfo(file).absolutePath(), file});
    const QString tenant = QString::number(Format::readInt(user.value(QStringLiteral("tenant_id")), 1));
    // One write of the file: a kill can never leave a token without its user.
    const bool written = Preferences::setMany({
        {QString::fromLatin1(PrefKeys::name), user.value(QStringLiteral("name")).toString()},
        {QString::fromLatin1(PrefKeys::role), roleName},
        {QString::fromLatin1(PrefKeys::tenantId), tenant},
        {QString::fromLatin1(PrefKeys::userId), QString::number(Format::readInt(user.value(QStringLiteral("id")), 0))},
        {QString::fromLatin1(PrefKeys::token), QString::fromLatin1(kOfflineToken)},
    });
    if (!written)
        throw std::runtime_error("the preference file " + Preferences::filePath().toStdString() + " cannot be written");
}
