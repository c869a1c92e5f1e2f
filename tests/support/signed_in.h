#pragma once

#include "platform/secret_store.h"
#include "services/preferences.h"
#include "support/test_env.h"

#include <utility>

// Signed in as the seeded administrator, whose side menu lists every screen,
// with the secret store's key in the test's own folder.
inline void signInAsAdministrator(const TestEnv& env)
{
    SecretStore::setUseKeychain(false);
    SecretStore::setKeyFilePathForTests(env.dir() + QStringLiteral("/credentials.key"));
    for (const auto& [key, value] : {std::pair{PrefKeys::token, "standalone_mode_sign_in_tag"},
                                     std::pair{PrefKeys::name, "Admin"}, std::pair{PrefKeys::role, "Administrator"},
                                     std::pair{PrefKeys::tenantId, "1"}, std::pair{PrefKeys::userId, "1"}})
        Preferences::setString(QString::fromLatin1(key), QString::fromLatin1(value));
}
