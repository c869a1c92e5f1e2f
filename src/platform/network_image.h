#pragma once

#include <QByteArray>
#include <QImage>
#include <QUrl>

#include <functional>

class QObject;

// A picture fetched from a web address (the firm logo), within limits:
// http and https only, 20 s, at most 5 MB, decoded with an allocation cap.
// Any failure answers a null image, and the caller shows its own icon.
namespace NetworkImage {

inline constexpr int kTimeoutMs = 20000;
inline constexpr qint64 kMaxBytes = 5 * 1024 * 1024;
inline constexpr int kDecodeLimitMb = 64;

bool isAllowedUrl(const QUrl& url);
// Decodes at most kMaxBytes of image data; null on anything unreadable.
QImage decode(const QByteArray& bytes);

// Fetches and decodes; `answer` runs on the context's thread, never after the
// context is gone.
void fetch(QObject* context, const QUrl& url, std::function<void(const QImage&)> answer);

} // namespace NetworkImage
