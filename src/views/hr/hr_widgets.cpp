/*
 * Supplies the shared look and behaviour of the staff dialogs and registers. The window's width
 * decides between a centred dialog and a bottom sheet, and the heading follows that decision
 * through the host's options. Buttons made here carry a hidden spinner, which is later switched
 * together with the label and the enabled state. The loader wrapper turns a throwing database read
 * into an empty result plus a flag the screen can look at.
 */
#include "views/hr/hr_widgets.h"

#include "services/local_db_service.h"
#include "ui/dialogs.h"
#include "ui/icons.h"
#include "ui/notice.h"
#include "ui/theme.h"
#include "widgets/breakpoints.h"
#include "widgets/spinner.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace HrWidgets {

// Measures the top-level window and not the anchor itself, so a narrow widget in a wide window
// still gets a dialog. Without an anchor the answer is false, which means a sheet.
bool isDialog(const QWidget* anchor)
{
    const QWidget* window = anchor ? anchor->window() : nullptr;
    return window && Breakpoints::isDesktopPicker(window->width());
}

OverlayHost::Options sheetOptions(const QWidget* anchor, int maxWidth, int maxHeight)
{
    OverlayHost::Options o;
    if (isDialog(anchor)) {
        o.placement = OverlayHost::Placement::Centre;
        o.maxWidth = maxWidth;
        // Keeps the minimum from exceeding the maximum: a limit of 500 gives a minimum of 400, a
        // limit of 300 gives 300.
        o.minWidth = qMin(maxWidth, 400);
        o.maxHeight = maxHeight;
    } else {
        o.placement = OverlayHost::Placement::Sheet;
    }
    return o;
}

// The returned layout has no parent; the caller adds it to its own.
QHBoxLayout* sheetHeading(OverlayHost* host, const QString& title, const QString& icon)
{
    auto* line = new QHBoxLayout;
    line->setSpacing(10);
    if (!icon.isEmpty()) {
        auto* mark = new QLabel;
        mark->setPixmap(Icons::icon(icon, Brand::emerald, 28).pixmap(28, 28));
        line->addWidget(mark);
    }
    auto* heading = new QLabel(title);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    line->addWidget(heading, 1);
    // Reads the placement chosen when the host was made, so the close button does not depend on
    // the window's present width.
    if (host->options().placement == OverlayHost::Placement::Centre) {
        auto* close = new QToolButton;
        close->setObjectName(QStringLiteral("close"));
        close->setIcon(Icons::icon(QStringLiteral("close"), Theme::mutedText(), 22));
        close->setToolTip(QStringLiteral("Close"));
        close->setAutoRaise(true);
        close->setCursor(Qt::PointingHandCursor);
        QObject::connect(close, &QToolButton::clicked, host, &QDialog::reject);
        line->addWidget(close);
    }
    return line;
}

QPushButton* busyButton(const QString& text, int height, Spinner** spinner)
{
    // "&" would be read as a shortcut marker ("Confirm Payment & Post").
    auto* button = new QPushButton(QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")));
    // Named after the plain text, before the ampersand is doubled for display.
    button->setObjectName(Dialogs::objectNameFor(text));
    // Otherwise Enter in a line edit of the dialog could press this button and start a save.
    button->setAutoDefault(false);
    button->setFixedHeight(height);
    button->setCursor(Qt::PointingHandCursor);
    // The layout sits on the button itself, so the spinner is centred over the place of the label.
    auto* lay = new QHBoxLayout(button);
    lay->setContentsMargins(0, 0, 0, 0);
    *spinner = new Spinner(button, Qt::white, 20, 2);
    lay->addWidget(*spinner, 0, Qt::AlignCenter);
    (*spinner)->hide();
    // A save or confirm button: a notice never covers it.
    Notice::keepClear(button);
    return button;
}

// The label is emptied while busy, so the caller passes the text again to restore it. It is the
// plain text: "Confirm Payment & Post" is doubled to "&&" here, and a text already doubled would
// show two signs.
void setBusy(QPushButton* button, Spinner* spinner, const QString& text, bool busy)
{
    button->setText(busy ? QString() : QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")));
    button->setEnabled(!busy);
    spinner->setVisible(busy);
}

RegisterFrame::WholeRows guardedLoader(std::function<Rows(DatabaseHandle&)> load, const QString& debugPrefix,
                                       std::shared_ptr<std::atomic_bool> failed)
{
    // Both closures hold copies of the load function, the prefix and the shared flag, so they stay
    // valid after this function returns and on the other thread.
    return [load, debugPrefix, failed] {
        return LocalDatabaseService::instance().run([load, debugPrefix, failed](DatabaseHandle& db) -> std::optional<Rows> {
            // Around the load itself, on the database thread: the failure is
            // remembered here for the screen, before any future exists.
            try {
                Rows rows = load(db);
                // Reached only when the load did not throw, so the flag describes the latest
                // finished load and an old failure does not linger.
                failed->store(false);
                return rows;
            } catch (const std::exception& e) {
                qDebug().noquote() << debugPrefix + QString::fromUtf8(e.what());
                // Set before the result is returned, so the flag is already up to date when the
                // screen hears that the load has ended.
                failed->store(true);
                return std::nullopt;
            }
        });
    };
}

} // namespace HrWidgets
