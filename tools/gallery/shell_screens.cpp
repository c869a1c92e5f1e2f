/*
 * Registers gallery entries for the application shell: the main layout in several widths and
 * modes, and a sample page inside the responsive frame. Prepare steps act on the finished widget
 * to open a drawer, switch the layout mode or show the list of branches. The entries that list
 * branches first start a local HTTP server and point CloudClient at it, before the widget is
 * built, so that the address is in place for its first request. The server answers from the event
 * loop, so the rows can arrive only once control is back there.
 */
#include "tools/gallery/gallery.h"

#include "platform/cloud_client.h"
#include "services/preferences.h"
#include "views/core/main_layout.h"
#include "widgets/app_drawer.h"
#include "widgets/custom_app_bar.h"
#include "widgets/responsive_layout.h"

#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>

namespace {
// A stand-in for the cloud service on 127.0.0.1, so the chooser shows rows
// without leaving the machine.
void startStandInCloud()
{
    // Created on the first call and kept for the rest of the process, so a second branch entry
    // reuses the same server and port. Being static, it is usable in the lambda below without a
    // capture.
    static QTcpServer* server = nullptr;
    if (!server) {
        server = new QTcpServer;
        // Port 0 lets the system pick a free port, which serverPort() reports afterwards.
        server->listen(QHostAddress::LocalHost, 0);
        QObject::connect(server, &QTcpServer::newConnection, server, [] {
            // Several connections may be waiting when the signal is handled, so the loop takes
            // sockets until the queue returns null.
            while (QTcpSocket* socket = server->nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    // The request is read and dropped: its path and headers make no difference to
                    // the reply.
                    socket->readAll();
                    // The rows vary in shape: ids 3 and 9 are numbers, 7 is a string, and the last
                    // row has no branch_code, so whatever reads the list has to cope with all of
                    // these.
                    const QByteArray body =
                        R"({"data":[{"id":3,"name":"Azadpur Mandi Yard","branch_code":"AZP-01"},)"
                        R"({"id":"7","name":"Karnal Warehouse","branch_code":"KNL"},{"id":9,"name":"City Retail Counter"}]})";
                    // The length is taken from the body in bytes, so it stays right when the JSON
                    // is edited.
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                  QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    // Qt closes the socket only after the pending bytes are written, so the reply
                    // is not cut short.
                    socket->disconnectFromHost();
                });
            }
        });
    }
    // Set on every call, also when the server was already running.
    CloudClient::setBaseUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server->serverPort()));
}

QWidget* framedSample()
{
    auto* body = new QLabel(QStringLiteral("Register content"));
    body->setAlignment(Qt::AlignCenter);
    return new ResponsiveLayout(body, QStringLiteral("Items & Products"),
                                new CustomAppBar(QStringLiteral("Items & Products"), QStringLiteral("Master data")),
                                new QPushButton(QStringLiteral("+ New Item")));
}
} // namespace

KESTRO_GALLERY({.name = "shell_sidebar", .make = [] { return new MainLayout; }, .waitMs = 1200, .atRoot = true});

// The mode is toggled, not set, so the result depends on the mode a new MainLayout starts in.
KESTRO_GALLERY({.name = "shell_menu",
                .make = [] { return new MainLayout; },
                .sizes = {QSize(1280, 720), QSize(960, 720)},
                .prepare = [](QWidget* w) { static_cast<MainLayout*>(w)->toggleLayoutMode(); },
                .waitMs = 1200, .atRoot = true});

KESTRO_GALLERY({.name = "shell_mobile",
                .make = [] { return new MainLayout; },
                .sizes = {QSize(880, 720)},
                .waitMs = 1200, .atRoot = true});

KESTRO_GALLERY({.name = "shell_mobile_drawer",
                .make = [] { return new MainLayout; },
                .sizes = {QSize(880, 720)},
                .prepare = [](QWidget* w) { static_cast<MainLayout*>(w)->openDrawer(); },
                .waitMs = 1200, .atRoot = true});

KESTRO_GALLERY({.name = "shell_frame_sidebar", .make = [] { return framedSample(); }, .sizes = {QSize(1280, 720)}});

KESTRO_GALLERY({.name = "shell_frame_overlay",
                .make = [] { return framedSample(); },
                .sizes = {QSize(840, 720)},
                .prepare = [](QWidget* w) { static_cast<ResponsiveLayout*>(w)->openDrawer(); }});

KESTRO_GALLERY({.name = "shell_branch_switcher",
                .make =
                    [] {
                        startStandInCloud();
                        // Stored before MainLayout is built, so its constructor can already find
                        // them. Id and name must match a row of the local server's list, here the
                        // second one.
                        Preferences::setInt(QString::fromLatin1(PrefKeys::activeBranchId), 7);
                        Preferences::setString(QString::fromLatin1(PrefKeys::activeBranchName),
                                               QStringLiteral("Karnal Warehouse"));
                        return new MainLayout;
                    },
                .sizes = {QSize(1280, 720)},
                .prepare = [](QWidget* w) { static_cast<MainLayout*>(w)->sidebar()->showBranchSwitcher(); },
                .waitMs = 1200, .atRoot = true});

KESTRO_GALLERY({.name = "shell_branch_sheet",
                .make =
                    [] {
                        startStandInCloud();
                        return framedSample();
                    },
                .sizes = {QSize(840, 720)},
                .prepare =
                    [](QWidget* w) {
                        auto* frame = static_cast<ResponsiveLayout*>(w);
                        // The drawer is opened first, so its switcher is asked for on a drawer
                        // that is already showing.
                        frame->openDrawer();
                        frame->overlayDrawer()->showBranchSwitcher();
                    },
                .waitMs = 1200});

// Chosen from the sidebar, which only a wide window has.
KESTRO_GALLERY({.name = "shell_placeholder",
                .make = [] { return new MainLayout; },
                .sizes = {QSize(1280, 720)},
                .prepare =
                    [](QWidget* w) {
                        // Without a sidebar nothing is chosen and the layout stays as it was
                        // built.
                        if (AppDrawer* sidebar = static_cast<MainLayout*>(w)->sidebar())
                            // A title the catalogue has no screen for.
                            sidebar->nav(QStringLiteral("Stock Journal"));
                    },
                .waitMs = 800, .atRoot = true});
