// At the window's least size every column of a register is in view: text
// columns give up width (eliding) before anything scrolls sideways.

#include "support/narrow_fit.h"
#include "support/screen_stage.h"
#include "support/test_env.h"
#include "tools/gallery/gallery.h"

#include "platform/secret_store.h"
#include "services/preferences.h"
#include "widgets/register_frame.h"
#include "widgets/register_table.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QtTest>

namespace {
const QSize kLeastWindow(1024, 768);

const GalleryEntry* entryNamed(const QString& name)
{
    for (const GalleryEntry& e : galleryEntries()) {
        if (e.name == name)
            return &e;
    }
    return nullptr;
}

// The register shown in the window (a screen may hold hidden ones).
RegisterTable* shownTable(QWidget* window)
{
    for (RegisterTable* t : window->findChildren<RegisterTable*>()) {
        if (t->isVisible())
            return t;
    }
    return nullptr;
}
// The entry's data in `env`, its screen shown over a page at the least
// window and settled as the gallery settles it.
bool showEntry(const GalleryEntry* e, TestEnv& env, RootWindow& root, QString* why)
{
    SecretStore::setUseKeychain(false);
    SecretStore::setKeyFilePathForTests(env.dir() + QStringLiteral("/credentials.key"));
    if (e->seed)
        env.db([e](DatabaseHandle& h) { e->seed(h); });
    root.nav->push(new QWidget);
    root.nav->push(e->make());
    return gallerySettle(&root.window, 20000, why);
}

} // namespace

class RegisterFitTest : public QObject {
    Q_OBJECT
private slots:
    // The registers whose actions or figures once went off screen at this size.
    void everyColumnInViewAtTheLeastWindow_data()
    {
        QTest::addColumn<QString>("entry");
        for (const char* name : {"hr_payroll", "quotations_register", "cheques", "pos_history", "weighbridge", "transfers"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void everyColumnInViewAtTheLeastWindow()
    {
        QFETCH(QString, entry);
        const GalleryEntry* e = entryNamed(entry);
        QVERIFY(e);
        // The gallery pictures it at this size too.
        QVERIFY(e->sizes.contains(kLeastWindow));
        TestEnv env;
        Preferences::setString(QString::fromLatin1(PrefKeys::token), QStringLiteral("standalone_mode_sign_in_tag"));
        Preferences::setString(QString::fromLatin1(PrefKeys::name), QStringLiteral("Admin"));
        Preferences::setString(QString::fromLatin1(PrefKeys::role), QStringLiteral("Administrator"));
        Preferences::setString(QString::fromLatin1(PrefKeys::tenantId), QStringLiteral("1"));
        Preferences::setString(QString::fromLatin1(PrefKeys::userId), QStringLiteral("1"));
        // The program's own type sizes decide the widths.
        const NarrowFit::Themed themed;

        RootWindow root(kLeastWindow);
        QString why;
        QVERIFY2(showEntry(e, env, root, &why), qPrintable(why));

        RegisterTable* table = shownTable(&root.window);
        QVERIFY(table);
        QAbstractItemModel* model = table->model();
        QVERIFY(model->rowCount() > 0);
        const int room = table->viewport()->width();
        const int last = model->columnCount() - 1;
        const int right = table->columnViewportPosition(last) + table->columnWidth(last);
        QVERIFY2(right <= room, qPrintable(QStringLiteral("the last column ends at %1 of %2").arg(right).arg(room)));
        QVERIFY(!table->horizontalScrollBar()->isVisible());
        QCOMPARE(table->horizontalScrollBar()->maximum(), 0);

        // Figures, chips and buttons are whole; only texts elide, and keep
        // room for the start of a name or a whole date.
        auto* registerModel = qobject_cast<RegisterModel*>(model);
        QVERIFY(registerModel);
        const auto* delegate = static_cast<RegisterDelegate*>(table->itemDelegate());
        constexpr int kReadable = 104;
        for (int c = 0; c <= last; ++c) {
            const QString header = model->headerData(c, Qt::Horizontal).toString();
            bool text = !registerModel->columns().at(c).numeric;
            int widestText = 0;
            for (int r = 0; r < model->rowCount(); ++r) {
                const RegisterCell cell = registerModel->cell(r, c);
                const int needed = delegate->naturalWidth(cell, table->font(), 320);
                if (!registerModel->columns().at(c).numeric && !cell.chip && cell.actions.isEmpty()) {
                    widestText = qMax(widestText, needed);
                    continue;
                }
                text = false;
                QVERIFY2(needed <= table->columnWidth(c), qPrintable(QStringLiteral("row %1 of %2 needs %3, has %4")
                                                                         .arg(r)
                                                                         .arg(header)
                                                                         .arg(needed)
                                                                         .arg(table->columnWidth(c))));
            }
            if (text)
                QVERIFY2(table->columnWidth(c) >= qMin(kReadable, widestText),
                         qPrintable(QStringLiteral("%1 is %2 wide").arg(header).arg(table->columnWidth(c))));
        }
        for (int r = 0; r < model->rowCount(); ++r) {
            for (int a = 0;; ++a) {
                const QRect button = table->actionRect(model->index(r, last), a);
                if (button.isNull())
                    break;
                QVERIFY2(button.right() < room, qPrintable(QStringLiteral("row %1, action %2 at %3 of %4")
                                                               .arg(r)
                                                               .arg(a)
                                                               .arg(button.right())
                                                               .arg(room)));
            }
        }
    }

    // With more rows than the window holds, the vertical scroll bar takes its
    // width from the columns' room: still nothing scrolls sideways.
    void noSidewaysScrollOnceTheRowsScroll_data() { everyColumnInViewAtTheLeastWindow_data(); }
    void noSidewaysScrollOnceTheRowsScroll()
    {
        QFETCH(QString, entry);
        const GalleryEntry* e = entryNamed(entry);
        QVERIFY(e);
        TestEnv env;
        const NarrowFit::Themed themed;
        RootWindow root(kLeastWindow);
        QString why;
        QVERIFY2(showEntry(e, env, root, &why), qPrintable(why));
        RegisterTable* table = shownTable(&root.window);
        QVERIFY(table);
        RegisterFrame* frame = nullptr;
        for (QWidget* w = table; w && !frame; w = w->parentWidget())
            frame = qobject_cast<RegisterFrame*>(w);
        QVERIFY(frame);
        // The register's own rows, over and over: its widest cells, in more
        // rows than fit.
        const Rows own = frame->rows().shown();
        QVERIFY(!own.isEmpty());
        Rows many;
        while (many.size() < 40)
            many += own;
        frame->setLoader([many] { return QtFuture::makeReadyFuture(std::optional<Rows>(many)); }, QString());
        frame->reload();
        QTRY_COMPARE(table->model()->rowCount(), int(many.size()));
        QVERIFY2(gallerySettle(&root.window, 20000, &why), qPrintable(why));
        QVERIFY(table->verticalScrollBar()->maximum() > 0);
        QCOMPARE(table->horizontalScrollBar()->maximum(), 0);
        QVERIFY(!table->horizontalScrollBar()->isVisible());
    }
};

QTEST_MAIN(RegisterFitTest)
#include "tst_register_fit.moc"
