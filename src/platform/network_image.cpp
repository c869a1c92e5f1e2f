/*
 * Downloads a picture over http or https and hands the decoded image to a callback. A refused
 * address, failed transfer, oversized body or unreadable picture all end in a null image. Size is
 * checked during the transfer and again before decoding.
 */
#include "platform/network_image.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace NetworkImage {

bool isAllowedUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QStringLiteral("http") || scheme == QStringLiteral("https"));
}

QImage decode(const QByteArray& bytes)
{
    if (bytes.isEmpty() || bytes.size() > kMaxBytes)
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Caps the memory of a decoded picture, since a small file can unpack to a huge one. Qt
    // applies this limit to the whole process.
    reader.setAllocationLimit(kDecodeLimitMb);
    QImage image;
    if (!reader.read(&image))
        return {};
    return image;
}

void fetch(QObject* context, const QUrl& url, std::function<void(const QImage&)> answer)
{
    if (!isAllowedUrl(url)) {
        QMetaObject::invokeMethod(context, [answer] { answer({}); }, Qt::QueuedConnection);
        return;
    }
    // As a child of context, the manager and its reply go away with it.
    auto* manager = new QNetworkAccessManager(context);
    QNetworkRequest request(url);
    request.setTransferTimeout(kTimeoutMs);
    // A redirect must stay on http/https.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = manager->get(request);
    auto tooBig = std::make_shared<bool>(false);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, tooBig](qint64 received, qint64 total) {
        // total is -1 while the length is unknown, so the received count is tested too. abort
        // still emits finished, which delivers the null image.
        if (received > kMaxBytes || total > kMaxBytes) {
            *tooBig = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, context, [reply, manager, tooBig, answer] {
        QImage image;
        // Reading one byte past the limit lets decode reject an oversized body instead of decoding
        // a cut one.
        if (!*tooBig && reply->error() == QNetworkReply::NoError)
            image = decode(reply->read(kMaxBytes + 1));
        reply->deleteLater();
        manager->deleteLater();
        answer(image);
    });
}

} // namespace NetworkImage
