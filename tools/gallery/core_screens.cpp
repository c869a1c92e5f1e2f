#include "tools/gallery/gallery.h"

#include "views/core/login_screen.h"
#include "views/core/splash_screen.h"

#include <QPushButton>

KESTRO_GALLERY({.name = "splash",
                .make =
                    [] {
                        // The picture is the splash itself, never the sign-in it moves on to.
                        SplashScreen::setDelayMs(10 * 60 * 1000);
                        return new SplashScreen(false);
                    },
                .atRoot = true});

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
