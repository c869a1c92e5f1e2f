// The screens behind the navigator's named destinations: app/ knows the
// views, the shared widgets only ask for a destination.
#include "app/navigator.h"

#include "app/screen_catalogue.h"
#include "views/core/login_screen.h"
#include "views/core/main_layout.h"
#include "widgets/placeholder_screen.h"

void Navigator::openDashboard()
{
    pushAndClear(new MainLayout);
}

void Navigator::openSignIn()
{
    pushAndClear(new LoginScreen);
}

void Navigator::openTitle(const QString& title)
{
    if (title == QLatin1String("Dashboard")) {
        openDashboard();
        return;
    }
    QWidget* screen = ScreenCatalogue::make(title);
    push(screen ? screen : new PlaceholderScreen(title));
}
