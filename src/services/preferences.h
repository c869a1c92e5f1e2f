#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// The key-value preference store. An absent key reads as std::nullopt, which
// is not the same as an empty text. Tests point it at a temporary file.
namespace PrefKeys {
inline constexpr const char* token = "token";
inline constexpr const char* name = "name";
inline constexpr const char* role = "role";
inline constexpr const char* tenantId = "tenant_id";
inline constexpr const char* userId = "user_id";
inline constexpr const char* profilePic = "profile_pic";
inline constexpr const char* activeBranchId = "active_branch_id";
inline constexpr const char* activeBranchName = "active_branch_name";
inline constexpr const char* isTopMenuMode = "is_top_menu_mode";
inline constexpr const char* isDarkMode = "isDarkMode";
} // namespace PrefKeys

class Preferences {
public:
    // The store file; empty means the platform's usual place.
    static void setFilePath(const QString& path);
    static QString filePath();

    static bool contains(const QString& key);
    static std::optional<QVariant> value(const QString& key);
    static std::optional<QString> getString(const QString& key);
    // A stored flag; text or numbers that are not a flag read as absent.
    static std::optional<bool> getBool(const QString& key);
    static std::optional<qint64> getInt(const QString& key);

    // Each write is flushed to the file; false when the file cannot be written.
    static bool setString(const QString& key, const QString& value);
    static bool setBool(const QString& key, bool value);
    static bool setInt(const QString& key, qint64 value);
    // Several keys in one write of the file: a kill leaves all of them or none.
    static bool setMany(const QVariantMap& values);
    static bool remove(const QString& key);
    static bool clear();

    // The tenant of the signed-in user: the preference read as a number, 1 when absent.
    static qint64 currentTenantId();
};
