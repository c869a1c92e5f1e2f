/*
 * Hands out one 32-byte key, looked for in the memory cache, then in the key file, then in the
 * keychain, and made afresh when none of them yields it. A new key goes to the keychain if that is
 * known to have no entry and accepts the write, otherwise to the file. The globals are guarded by
 * g_lock, and changing the path or the keychain switch empties the cache, so the next key() call
 * searches again.
 */
#include "platform/secret_store.h"

#include "services/private_files.h"

#include <qt6keychain/keychain.h>
#include <sodium.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>

#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>

namespace SecretStore {
namespace {

std::mutex g_lock;
QByteArray g_key;
QString g_keyFile;
bool g_useKeychain = true;

const QString kService = QStringLiteral("Kestro ERP");
const QString kEntry = QStringLiteral("credentials-key");

// NotFound means the keychain answered and holds no entry, the one case in which key() tries to
// write there; Unavailable covers errors, timeouts and unusable values.
enum class KeychainRead { Found, NotFound, Unavailable };

// QtKeychain answers through signals: wait a few seconds at most. The job
// deletes itself when it finishes, so one that answers late harms nothing.
struct JobAnswer {
    bool finished = false;
    QKeychain::Error error = QKeychain::OtherError;
    QByteArray data;
};

std::shared_ptr<JobAnswer> runJob(QKeychain::Job* job)
{
    auto answer = std::make_shared<JobAnswer>();
    QEventLoop loop;
    // The loop is also the connection's context, so its destruction on return drops the
    // connection, and a job finishing late cannot reach the captured reference.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [answer, &loop](QKeychain::Job* done) {
        answer->finished = true;
        answer->error = done->error();
        if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(done))
            answer->data = read->binaryData();
        loop.quit();
    });
    // After 3000 ms the loop ends with finished still false, which both callers treat as a
    // failure.
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);
    job->setAutoDelete(true);
    job->start();
    // A job may finish inside start(); quit() has no effect on a loop not yet running, so entering
    // it then would wait out the whole timeout.
    if (!answer->finished)
        loop.exec();
    return answer;
}

KeychainRead readKeychain(QByteArray& out)
{
    auto* job = new QKeychain::ReadPasswordJob(kService);
    job->setInsecureFallback(false);
    job->setKey(kEntry);
    const auto answer = runJob(job);
    if (!answer->finished)
        return KeychainRead::Unavailable;
    if (answer->error == QKeychain::NoError) {
        out = QByteArray::fromBase64(answer->data);
        // An entry of the wrong length counts as Unavailable rather than NotFound, so key() leaves
        // it in place and uses a key file.
        return out.size() == kKeyBytes ? KeychainRead::Found : KeychainRead::Unavailable;
    }
    return answer->error == QKeychain::EntryNotFound ? KeychainRead::NotFound : KeychainRead::Unavailable;
}

bool writeKeychain(const QByteArray& key)
{
    auto* job = new QKeychain::WritePasswordJob(kService);
    job->setInsecureFallback(false);
    job->setKey(kEntry);
    job->setBinaryData(key.toBase64());
    const auto answer = runJob(job);
    return answer->finished && answer->error == QKeychain::NoError;
}

// No file to open answers nullopt and lets key() go on to the keychain. A file whose decoded
// content is not 32 bytes throws instead, because going on would put a new key in place of the one
// that sealed the stored values.
std::optional<QByteArray> readKeyFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray key = QByteArray::fromBase64(file.readAll().trimmed());
    if (key.size() != kKeyBytes)
        throw std::runtime_error("The credentials key file is damaged");
    return key;
}

void writeKeyFile(const QString& path, const QByteArray& key)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!PrivateFiles::makeFolder(folder))
        throw std::runtime_error("Cannot create the configuration folder");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("Cannot write the credentials key file");
    // Set before the key is written, because QSaveFile fills a temporary file that commit() then
    // renames to the final path.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(key.toBase64());
    // commit() also fails when the write before it failed, so this one check covers both.
    if (!file.commit())
        throw std::runtime_error("Cannot write the credentials key file");
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QByteArray newKey()
{
    QByteArray key(kKeyBytes, '\0');
    randombytes_buf(key.data(), size_t(key.size()));
    return key;
}

} // namespace

QString keyFilePath()
{
    std::lock_guard guard(g_lock);
    if (!g_keyFile.isEmpty())
        return g_keyFile;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(QStringLiteral("credentials.key"));
}

QByteArray key()
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot start");
    // Asked for before the lock is taken: keyFilePath() locks the same non-recursive mutex and
    // would deadlock below.
    const QString file = keyFilePath();
    std::lock_guard guard(g_lock);
    if (!g_key.isEmpty())
        return g_key;
    // A key file, once made (no secret service answered then), stays the
    // key: values sealed with it must keep opening. One of an earlier build
    // is kept private too.
    if (auto fromFile = readKeyFile(file)) {
        PrivateFiles::makeFolder(QFileInfo(file).absolutePath());
        PrivateFiles::narrow(file);
        g_key = *fromFile;
        return g_key;
    }
    QByteArray found;
    KeychainRead read = KeychainRead::Unavailable;
    if (g_useKeychain)
        read = readKeychain(found);
    if (read == KeychainRead::Found) {
        g_key = found;
        return g_key;
    }
    const QByteArray made = newKey();
    // The file is skipped only when both conditions hold. Once written it is read before the
    // keychain on later runs, so a keychain that comes back does not change the key.
    if (!(read == KeychainRead::NotFound && writeKeychain(made)))
        writeKeyFile(file, made);
    // Cached only after it has been stored; if writeKeyFile throws, the cache stays empty and the
    // next call starts over.
    g_key = made;
    return g_key;
}

void setKeyFilePathForTests(const QString& path)
{
    std::lock_guard guard(g_lock);
    g_keyFile = path;
    g_key.clear();
}

void setUseKeychain(bool use)
{
    std::lock_guard guard(g_lock);
    g_useKeychain = use;
    g_key.clear();
}

} // namespace SecretStore
