#pragma once

#include "services/database_handle.h"

#include <QList>
#include <QSize>
#include <QString>

#include <functional>

class QWidget;

// The screen gallery: each area registers its screens in a file of its own
// under tools/gallery/, and the gallery renders every one headless to PNG in
// the light and the dark theme.
struct GalleryEntry {
    QString name;                                  // file name stem, e.g. "login"
    std::function<QWidget*()> make;                // builds the screen (pushed onto the root navigator)
    // Every size is rendered in both themes: wide and narrow unless an entry names its own.
    QList<QSize> sizes = {QSize(1280, 720), QSize(480, 800)};
    std::function<void(DatabaseHandle&)> seed;     // optional rows to add before the screen opens
    std::function<void(QWidget*)> prepare;         // optional: drive the screen after it loaded
    // The least time before the picture, for a screen's own timers (a chart's
    // entrance); loads, spinners and animations are waited out in any case.
    int waitMs = 0;
    // The bottom screen of the window (splash, sign-in, the shell). Any other
    // screen is pushed over a blank one, as the menu opens it, so its title
    // bar shows the way back.
    bool atRoot = false;
    // A focus the screen moves on its own after it loaded (the terminal's search):
    // the keyboard walk waits it out before it starts.
    int focusDelayMs = 0;
};

QList<GalleryEntry>& galleryEntries();
// Runs the event loop for `ms`.
void galleryPump(int ms);
// What keeps the window from being pictured yet (a load whose answer is not
// handled, a spinner shown, an animation running); empty once settled.
QString galleryUnsettled(const QWidget* window);
// Runs the event loop until the database has run every call made and the
// window has stayed settled for a few rounds. False (and why, in `reason`)
// when `timeoutMs` passes first.
bool gallerySettle(QWidget* window, int timeoutMs, QString* reason = nullptr);

struct GalleryRegistrar {
    explicit GalleryRegistrar(GalleryEntry e) { galleryEntries().append(std::move(e)); }
};

#define KESTRO_GALLERY_CAT2(a, b) a##b
#define KESTRO_GALLERY_CAT(a, b) KESTRO_GALLERY_CAT2(a, b)
// KESTRO_GALLERY({ .name = "login", .make = [] { return new LoginScreen; } });
#define KESTRO_GALLERY(...) \
    static GalleryRegistrar KESTRO_GALLERY_CAT(galleryRegistrar_, __LINE__)(GalleryEntry __VA_ARGS__)
