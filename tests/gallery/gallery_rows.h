#pragma once

// What the programs that go over every screen of the gallery share: their
// part of the rows when CTest runs them as shards side by side, and the book
// each screen is shown over.
#include "support/signed_in.h"
#include "support/test_env.h"
#include "tools/gallery/gallery.h"

#include <QStringList>

// Whether `row` is this shard's: `variable` reads "k/n", every n-th row from
// k; unset, every row is.
inline bool inGalleryShard(int row, const char* variable)
{
    const QStringList shard = qEnvironmentVariable(variable, QStringLiteral("0/1")).split(u'/');
    const int count = qMax(1, shard.value(1).toInt());
    return row % count == shard.value(0).toInt();
}

// Signed in as the administrator, over the rows the entry's picture is taken with.
inline void openGalleryBook(TestEnv& env, const GalleryEntry& e)
{
    signInAsAdministrator(env);
    if (e.seed)
        env.db([&e](DatabaseHandle& h) { e.seed(h); });
}
