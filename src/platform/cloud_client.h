#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>
#include <QVariantList>

#include <functional>

class QNetworkAccessManager;
class QObject;

// The maker's cloud service: the branch endpoints, reached over HTTP with
// JSON. The bearer token is the `token` preference; it goes only into the
// Authorization header and never into a log line.
namespace CloudClient {

// The base address, ending in "/" (the build setting unless overridden).
QString baseUrl();
// Tests point the client at a local stand-in; an empty text restores the setting.
void setBaseUrl(const QString& base);
// The base address followed by the path as given (the paths keep their doubled slash).
QUrl address(const QString& path);

// A POST request to `path` with the JSON content type and the bearer token.
QNetworkRequest branchRequest(const QString& path);

// The one network access manager of the user-interface thread.
QNetworkAccessManager* network();

// The branch list from a get-branch answer: the member `data` of a JSON
// object (absent or null: empty). Anything else sets `error`.
QVariantList parseBranches(const QByteArray& body, QString* error);
// A branch id: the value as text read as a whole number, else 0.
qint64 branchId(const QVariant& id);

// Lists the branches; `done` always runs (unless `context` is gone) and gets
// an empty list for every failure.
void fetchBranches(QObject* context, std::function<void(QVariantList)> done);

enum class SetBranchResult {
    Switched, // the service answered 200
    Refused,  // any other status
    Failed,   // no answer (no connection, timeout)
};
void setBranch(qint64 branchId, QObject* context, std::function<void(SetBranchResult)> done);

} // namespace CloudClient
