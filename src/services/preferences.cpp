#include "services/preferences.h"

#include "services/private_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <memory>
#include <mutex>

namespace {
std::mutex g_preferencesLock;
QString g_path;

QString g_narrowed; // the file last made private

std::unique_ptr<QSettings> open()
{
    QString path = g_path;
    if (path.isEmpty()) {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        path = QDir(folder).filePath(QStringLiteral("preferences.ini"));
    }
    // Once per file: the folder made private before QSettings makes it, and a
    // file of an earlier build narrowed. A folder that is there already holds
    // the books too: the database's opening narrows it once it has found the
    // books are not a newer build's, which it leaves exactly as they are.
    if (path != g_narrowed) {
        if (const QString folder = QFileInfo(path).absolutePath(); !QFileInfo::exists(folder))
            PrivateFiles::makeFolder(folder);
        PrivateFiles::narrow(path);
        g_narrowed = path;
    }
    return std::make_unique<QSettings>(path, QSettings::IniFormat);
}

// Makes one change under the lock and writes it to the file at once; false
// when the file could not be written.
template <typename Change>
bool writeThrough(Change&& change)
{
    std::lock_guard guard(g_preferencesLock);
    auto s = open();
    // A file or folder its owner made read-only is not written, even by root.
    if (PrivateFiles::firstReadOnly({QFileInfo(s->fileName()).absolutePath(), s->fileName()}))
        return false;
    change(*s);
    s->sync();
    // A file the write has just made takes the umask's mode.
    PrivateFiles::narrow(s->fileName());
    return s->status() == QSettings::NoError;
}
} // namespace

void Preferences::setFilePath(const QString& path)
{
    std::lock_guard guard(g_preferencesLock);
    g_path = path;
}

QString Preferences::filePath()
{
    std::lock_guard guard(g_preferencesLock);
    return open()->fileName();
}

bool Preferences::contains(const QString& key)
{
    std::lock_guard guard(g_preferencesLock);
    return open()->contains(key);
}

std::optional<QVariant> Preferences::value(const QString& key)
{
    std::lock_guard guard(g_preferencesLock);
    auto s = open();
    if (!s->contains(key))
        return std::nullopt;
    return s->value(key);
}

std::optional<QString> Preferences::getString(const QString& key)
{
    const auto v = value(key);
    if (!v)
        return std::nullopt;
    return v->toString();
}

std::optional<bool> Preferences::getBool(const QString& key)
{
    const auto v = value(key);
    if (!v)
        return std::nullopt;
    if (v->typeId() == QMetaType::Bool)
        return v->toBool();
    const QString text = v->toString();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return std::nullopt;
}

std::optional<qint64> Preferences::getInt(const QString& key)
{
    const auto v = value(key);
    if (!v)
        return std::nullopt;
    bool ok = false;
    const qint64 n = v->toString().trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

bool Preferences::setString(const QString& key, const QString& value)
{
    return writeThrough([&](QSettings& s) { s.setValue(key, value); });
}

bool Preferences::setBool(const QString& key, bool value)
{
    return writeThrough([&](QSettings& s) { s.setValue(key, value); });
}

bool Preferences::setInt(const QString& key, qint64 value)
{
    return writeThrough([&](QSettings& s) { s.setValue(key, value); });
}

bool Preferences::setMany(const QVariantMap& values)
{
    // QSettings replaces the whole file at once on sync.
    return writeThrough([&](QSettings& s) {
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            s.setValue(it.key(), it.value());
    });
}

bool Preferences::remove(const QString& key)
{
    return writeThrough([&](QSettings& s) { s.remove(key); });
}

bool Preferences::clear()
{
    return writeThrough([](QSettings& s) { s.clear(); });
}

qint64 Preferences::currentTenantId()
{
    return getInt(QString::fromLatin1(PrefKeys::tenantId)).value_or(1);
}
