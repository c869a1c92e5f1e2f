#include "tools/gallery/gallery.h"

#include "views/core/login_screen.h"
#include "views/core/splash_screen.h"

#include <QPushButton>

KESTRO_GALLERY({.name = "splash", .make = [] { return new SplashScreen(false); }, .waitMs = 1000, .atRoot = true});

KESTRO_GALLERY({.name = "login",
                .make = [] { return new LoginScreen; },
                .sizes = {QSize(1280, 720), QSize(800, 720), QSize(801, 720)}, .atRoot = true});

// The validators' messages, as a sign-in with empty fields shows them.
KESTRO_GALLERY({.name = "login_empty_submit",
                .make = [] { return new LoginScreen; },
                .prepare =
                    [](QWidget* screen) {
                        if (auto* button = screen->findChild<QPushButton*>(QStringLiteral("secureLogin")))
                            button->click();
                    }, .atRoot = true});
