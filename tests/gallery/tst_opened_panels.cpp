// Whatever a screen opens (a pick-list, a calendar, a sheet, a question, a
// panel of the till or of job work) goes with the screen, whatever opened it:
// every button of every screen the gallery renders is pressed, and where a
// panel opens, the screen is closed or deleted under it. Nothing may be left
// over the window, and nothing chosen there may reach the screen gone.

#include "gallery_rows.h"
#include "support/screen_stage.h"

#include "ui/keyboard_nav.h"
#include "ui/overlay_host.h"
#include "widgets/app_drawer.h"
#include "widgets/custom_app_bar.h"
#include "widgets/searchable_list_modal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QtTest>

namespace {
// A button is found again on a screen built anew by its name and its place among those of that name.
struct ButtonKey {
    QString name;
    int ordinal = 0;
};

bool pressable(const QAbstractButton* b, const QWidget* screen)
{
    if (!b->isVisible() || !b->isEnabled())
        return false;
    // The ways out and the side menu lead to other screens, not to panels of this one.
    for (const QWidget* p = b; p && p != screen; p = p->parentWidget()) {
        if (qobject_cast<const AppDrawer*>(p) || qobject_cast<const CustomAppBar*>(p))
            return false;
    }
    return true;
}

QList<QAbstractButton*> pressableIn(QWidget* screen)
{
    QList<QAbstractButton*> out;
    for (QAbstractButton* b : screen->findChildren<QAbstractButton*>()) {
        if (pressable(b, screen))
            out << b;
    }
    return out;
}

QList<ButtonKey> keysOf(QWidget* screen)
{
    QList<ButtonKey> out;
    QHash<QString, int> seen;
    for (QAbstractButton* b : pressableIn(screen))
        out.append({b->objectName(), seen[b->objectName()]++});
    return out;
}

QAbstractButton* find(QWidget* screen, const ButtonKey& key)
{
    int n = 0;
    for (QAbstractButton* b : pressableIn(screen)) {
        if (b->objectName() == key.name && n++ == key.ordinal)
            return b;
    }
    return nullptr;
}

QList<OverlayHost*> shownPanels(QWidget* window)
{
    QList<OverlayHost*> out;
    for (OverlayHost* host : window->findChildren<OverlayHost*>()) {
        if (host->isVisible())
            out << host;
    }
    return out;
}

} // namespace

class OpenedPanelsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        KeyboardNav::install(*qApp);
        // A window of the toolkit's own (a file dialog) would wait for a
        // person: it is turned down, as nothing here is a panel of ours.
        auto* guard = new QTimer(this);
        connect(guard, &QTimer::timeout, this, [] {
            if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isWindow()
                                                                    && !qobject_cast<OverlayHost*>(modal)) {
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->reject();
                else
                    modal->close();
            }
        });
        guard->start(50);
    }

    void panelsGoWithTheirScreen_data()
    {
        QTest::addColumn<int>("entry");
        const QList<GalleryEntry>& entries = galleryEntries();
        for (int i = 0; i < entries.size(); ++i) {
            // A screen at the root is the shell itself, which nothing closes.
            if (inGalleryShard(i, "KESTRO_PANELS_SHARD") && !entries.at(i).atRoot)
                QTest::newRow(qPrintable(entries.at(i).name)) << i;
        }
    }

    void panelsGoWithTheirScreen()
    {
        QFETCH(int, entry);
        const GalleryEntry& e = galleryEntries().at(entry);
        TestEnv env;
        openGalleryBook(env, e);

        RootWindow root(e.sizes.first());
        root.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&root.window));
        root.nav->push(new QWidget);
        QPointer<QWidget> screen;
        const auto build = [&] {
            screen = e.make();
            root.nav->push(screen);
            galleryPump(e.waitMs);
            gallerySettle(&root.window, 20000);
            if (e.prepare && screen) {
                e.prepare(screen);
                gallerySettle(&root.window, 20000);
            }
        };
        build();
        QVERIFY(screen);
        // A screen whose preparation opens its own panel shows it already: that panel is its subject.
        const QList<ButtonKey> keys = shownPanels(&root.window).isEmpty() ? keysOf(screen) : QList<ButtonKey>{};
        int opened = 0;
        for (qsizetype k = 0; k < keys.size(); ++k) {
            const ButtonKey& key = keys.at(k);
            if (!screen || root.nav->top() != screen || !shownPanels(&root.window).isEmpty()) {
                // What a press before left behind: the stack back to the blank screen, and the screen anew.
                while (root.nav->count() > 1)
                    root.nav->pop();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                settle();
                QCOMPARE(shownPanels(&root.window), QList<OverlayHost*>());
                build();
                if (!screen)
                    return;
            }
            QAbstractButton* button = find(screen, key);
            if (!button)
                continue;
            const QString what = QStringLiteral("%1 #%2").arg(key.name).arg(key.ordinal);
            button->click();
            settle();
            const QList<OverlayHost*> panels = shownPanels(&root.window);
            if (panels.isEmpty() || !screen || root.nav->top() != screen)
                continue;
            ++opened;
            QList<QPointer<OverlayHost>> kept;
            QList<QPointer<SearchableListModal>> lists;
            for (OverlayHost* p : panels) {
                kept << p;
                for (SearchableListModal* list : p->findChildren<SearchableListModal*>())
                    lists << list;
            }
            // Closed as the stack closes it, or deleted outright, by turns.
            if (k % 2 == 0)
                QVERIFY(root.nav->pop());
            else
                delete screen.data();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            settle();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY2(shownPanels(&root.window).isEmpty(), qPrintable(what + QStringLiteral(" left a panel open")));
            for (const QPointer<OverlayHost>& p : std::as_const(kept))
                QVERIFY2(p.isNull(), qPrintable(what + QStringLiteral(" left its panel alive")));
            // Nothing is left to choose from, so no choice reaches the screen gone.
            for (const QPointer<SearchableListModal>& list : std::as_const(lists))
                QVERIFY2(list.isNull(), qPrintable(what + QStringLiteral(" left its list alive")));
            QCOMPARE(root.nav->count(), 1);
        }
        qDebug() << e.name << "buttons" << keys.size() << "opened panels" << opened;
    }
};

QTEST_MAIN(OpenedPanelsTest)
#include "tst_opened_panels.moc"
