/*
 * Fetches the list of branches and switches the current one over HTTP, with JSON bodies and the
 * stored token. Both calls return at once and report later through their callback, on one shared
 * network manager. The callback is tied to the caller's context object: if that is destroyed
 * first, it is not called. Fetching reports every failure as an empty list, while switching tells
 * a refusal from a missing answer.
 */
#include "platform/cloud_client.h"

#include "build_settings.h"
#include "services/preferences.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

namespace {
QString g_base;
// No request may hang the chooser or the busy layer for ever.
constexpr int kTimeoutMs = 20000;

QVariant statusOf(QNetworkReply* reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
}
} // namespace

QString CloudClient::baseUrl()
{
    return g_base.isEmpty() ? QString::fromUtf8(KESTRO_CLOUD_BASE_URL) : g_base;
}

void CloudClient::setBaseUrl(const QString& base)
{
    g_base = base;
}

QUrl CloudClient::address(const QString& path)
{
    // Plain joining of text: the paths used here start without a slash, so the base has to end
    // with one.
    return QUrl(baseUrl() + path);
}

QNetworkRequest CloudClient::branchRequest(const QString& path)
{
    QNetworkRequest request(address(path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // Read afresh for each request, so a new sign-in counts from the next call on.
    const QString token = Preferences::getString(QString::fromLatin1(PrefKeys::token)).value_or(QString());
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    request.setTransferTimeout(kTimeoutMs);
    return request;
}

QNetworkAccessManager* CloudClient::network()
{
    static QPointer<QNetworkAccessManager> manager;
    // The application object owns the manager and deletes it; the QPointer then turns null, and a
    // later application object gets a new manager.
    if (!manager)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    return manager;
}

QVariantList CloudClient::parseBranches(const QByteArray& body, QString* error)
{
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parse);
    if (parse.error != QJsonParseError::NoError) {
        *error = parse.errorString();
        return {};
    }
    if (!doc.isObject()) {
        *error = QStringLiteral("the answer is not a JSON object");
        return {};
    }
    const QJsonValue data = doc.object().value(QStringLiteral("data"));
    // A missing or null list means no branches and sets no error, unlike data of another type.
    if (data.isUndefined() || data.isNull())
        return {};
    if (!data.isArray()) {
        *error = QStringLiteral("data is not a list");
        return {};
    }
    QVariantList rows;
    for (const QJsonValue& v : data.toArray()) {
        // A row that is not an object names no branch.
        if (v.isObject())
            rows << v.toObject().toVariantMap();
    }
    return rows;
}

qint64 CloudClient::branchId(const QVariant& id)
{
    bool ok = false;
    // Going through text accepts 7 and "7" alike. Text that is no whole number, such as "7a" or
    // "12.5", gives 0, so 0 stands for no usable id.
    const qint64 n = id.toString().toLongLong(&ok);
    return ok ? n : 0;
}

void CloudClient::fetchBranches(QObject* context, std::function<void(QVariantList)> done)
{
    QNetworkReply* reply = network()->post(branchRequest(QStringLiteral("api//get-branch")), QByteArray());
    // Tied to the reply itself, so it is freed even when the context is gone. The deletion waits
    // for the event loop, so the handler below can still read it.
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    QObject::connect(reply, &QNetworkReply::finished, context, [reply, done = std::move(done)] {
        const QVariant status = statusOf(reply);
        // No status means that no HTTP answer came, as with a lost connection or a timeout.
        if (!status.isValid()) {
            qDebug().noquote() << "Failed to fetch branches: " + reply->errorString();
            done({});
            return;
        }
        if (status.toInt() != 200) {
            done({});
            return;
        }
        QString error;
        const QVariantList rows = parseBranches(reply->readAll(), &error);
        if (!error.isEmpty())
            qDebug().noquote() << "Failed to fetch branches: " + error;
        done(rows);
    });
}

void CloudClient::setBranch(qint64 branchId, QObject* context, std::function<void(SetBranchResult)> done)
{
    QJsonObject body;
    body.insert(QStringLiteral("branch_id"), branchId);
    QNetworkReply* reply = network()->post(branchRequest(QStringLiteral("api//set-branch")),
                                           QJsonDocument(body).toJson(QJsonDocument::Compact));
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    QObject::connect(reply, &QNetworkReply::finished, context, [reply, done = std::move(done)] {
        const QVariant status = statusOf(reply);
        if (!status.isValid()) {
            qDebug().noquote() << "Failed to switch branch: " + reply->errorString();
            done(SetBranchResult::Failed);
            return;
        }
        // Only 200 counts as switched; any other status, a server error included, is Refused.
        done(status.toInt() == 200 ? SetBranchResult::Switched : SetBranchResult::Refused);
    });
}
