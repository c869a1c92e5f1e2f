#include "services/preferences.h"
#include "ui/notice.h"
#include "ui/overlay_host.h"
#include "ui/theme.h"
#include "widgets/document_widgets.h"
#include "widgets/form_frame.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <cmath>

namespace {
// WCAG 2: the relative luminance of a colour, and the contrast of two.
double luminance(const QColor& c)
{
    const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// The pixel of `area` that stands out most from `ground`: where a glyph or an
// icon is drawn whole, not blended into the ground at its edge.
QColor inkIn(const QImage& picture, const QRect& area, const QColor& ground)
{
    QColor ink = ground;
    double most = 1.0;
    const QRect inside = area & picture.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor at = picture.pixelColor(x, y);
            if (const double c = contrast(at, ground); c > most) {
                most = c;
                ink = at;
            }
        }
    }
    return ink;
}
} // namespace

// A notice never covers a full-page form's save button or a document's
// totals footer: it rises above them while they are in sight at the foot.
class TestNotice : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    static QRect inWindow(const QWidget* w) { return QRect(w->mapTo(w->window(), QPoint()), w->size()); }

    // A window of `size` whose page fills it edge to edge.
    static QVBoxLayout* page(QWidget& window, QSize size)
    {
        window.resize(size);
        auto* lay = new QVBoxLayout(&window);
        lay->setContentsMargins(0, 0, 0, 0);
        return lay;
    }

    // A long master form: twenty fields and its save button below them.
    static FormFrame* longForm(QWidget& window, QPushButton** save, int* saves)
    {
        QVBoxLayout* lay = page(window, QSize(900, 560));
        auto* frame = new FormFrame("Add Ledger", false);
        lay->addWidget(frame);
        for (int i = 0; i < 20; ++i)
            frame->addWidget(frame->lineEdit(QStringLiteral("field%1").arg(i), QStringLiteral("Field %1").arg(i)));
        *save = frame->saveButton("SAVE LEDGER", [saves] { ++*saves; });
        frame->addButtonRight(*save);
        frame->setLoading(false);
        return frame;
    }

    static QScrollBar* scrollOf(FormFrame* frame)
    {
        return frame->findChild<QScrollArea*>("formScroll")->verticalScrollBar();
    }

private slots:
    void init() { Preferences::setFilePath(m_dir.filePath("prefs.ini")); }

    // Scrolled to the foot, the save button sits where the notice would: the
    // notice shows above it, whether the scroll came before it or after, and
    // a click on the button saves.
    void noticeRisesAboveTheSaveButtonOfALongForm_data()
    {
        QTest::addColumn<bool>("scrollFirst");
        QTest::newRow("scrolled, then notice") << true;
        QTest::newRow("notice, then scrolled") << false;
    }
    void noticeRisesAboveTheSaveButtonOfALongForm()
    {
        QFETCH(bool, scrollFirst);
        QWidget window;
        QPushButton* save = nullptr;
        int saves = 0;
        FormFrame* frame = longForm(window, &save, &saves);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QScrollBar* bar = scrollOf(frame);
        QVERIFY(bar->maximum() > 0);
        if (scrollFirst)
            bar->setValue(bar->maximum());
        Notice::show(&window, "Please enter a name", NoticeKind::Info, 4000);
        if (!scrollFirst) {
            QCOMPARE(window.height() - 1 - Notice::shownGeometry(&window)->bottom(), 24); // button out of sight
            bar->setValue(bar->maximum());
        }
        const QRect button = inWindow(save);
        QVERIFY(button.bottom() > window.height() - 24 - 48); // the foot, where a notice shows
        QTRY_VERIFY(!Notice::shownGeometry(&window)->intersects(button));
        QVERIFY(Notice::shownGeometry(&window)->bottom() < button.top());
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(saves, 1);

        // Scrolled back up, the button leaves the foot and so does the notice's care.
        bar->setValue(0);
        QTRY_COMPARE(window.height() - 1 - Notice::shownGeometry(&window)->bottom(), 24);
    }

    // A short form's button in the middle of the page does not move the notice.
    void noticeStaysAtTheFootWhenTheButtonIsHigher()
    {
        QWidget window;
        QVBoxLayout* lay = page(window, QSize(900, 700));
        auto* frame = new FormFrame("Add Category", false);
        lay->addWidget(frame);
        frame->addWidget(frame->lineEdit("name", "Category Name"));
        frame->addButtonRight(frame->saveButton("SAVE CATEGORY", [] {}));
        frame->setLoading(false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Notice::show(&window, "Category saved", NoticeKind::Success, 4000);
        QCOMPARE(window.height() - 1 - Notice::shownGeometry(&window)->bottom(), 24);
    }

    // The sticky totals footer of a document form: the notice sits above all
    // of it (totals and save button), and a click on the save button lands.
    void noticeRisesAboveATotalsFooter()
    {
        QWidget window;
        QVBoxLayout* lay = page(window, QSize(1000, 640));
        lay->addWidget(new QLineEdit);
        lay->addStretch(1);
        auto* footer = new TotalsFooter("SAVE INVOICE");
        lay->addWidget(footer);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Notice::show(&window, "Please add items", NoticeKind::Info, 4000);
        const QRect shown = *Notice::shownGeometry(&window);
        QVERIFY(!shown.intersects(inWindow(footer)));
        QVERIFY(shown.top() >= 0);
        QSignalSpy clicked(footer, &TotalsFooter::saveClicked);
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, inWindow(footer->saveButton()).center());
        QCOMPARE(clicked.count(), 1);
    }

    // Under an open sheet the page's footer is behind the backdrop: the notice
    // keeps clear of the sheet alone, and of the page footer again once it closes.
    void aFooterUnderAnOpenSheetDoesNotCount()
    {
        QWidget window;
        QVBoxLayout* lay = page(window, QSize(900, 600));
        lay->addStretch();
        auto* footer = new TotalsFooter("SAVE BILL");
        lay->addWidget(footer);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        OverlayHost::Options options;
        options.maxWidth = 400;
        options.maxHeight = 200;
        auto* host = new OverlayHost(&window, options);
        new QVBoxLayout(host->panel());
        host->open();
        Notice::show(&window, "Payment saved", NoticeKind::Success, 4000);
        QCOMPARE(window.height() - 1 - Notice::shownGeometry(&window)->bottom(), 24); // the small dialog is centred
        host->reject();
        QTRY_VERIFY(!Notice::shownGeometry(&window)->intersects(inWindow(footer)));
    }

    // Every kind of notice reads at 4.5:1 or more (text of its size, WCAG
    // AA), its icons at 3:1, in either theme. Measured on the notice as it is
    // drawn: its ground from the picture, its text in the colour its label is
    // given and in the ink its glyphs are drawn with.
    void noticeReadsOnItsGround_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("dark");
        const QList<QPair<const char*, NoticeKind>> kinds = {
            {"info", NoticeKind::Info},       {"success", NoticeKind::Success}, {"emerald", NoticeKind::Emerald},
            {"warning", NoticeKind::Warning}, {"orange", NoticeKind::Orange},   {"error", NoticeKind::Error},
        };
        for (const bool dark : {false, true}) {
            for (const auto& [name, kind] : kinds)
                QTest::addRow("%s, %s", name, dark ? "dark" : "light") << int(kind) << dark;
        }
    }
    void noticeReadsOnItsGround()
    {
        QFETCH(int, kind);
        QFETCH(bool, dark);
        ThemeManager::instance().setThemeMode(dark ? ThemeMode::Dark : ThemeMode::Light);
        Theme::apply();
        const auto backToLight = qScopeGuard([] {
            ThemeManager::instance().setThemeMode(ThemeMode::Light);
            Theme::apply();
        });
        QWidget window;
        page(window, QSize(700, 300));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // One that lasts, so that its close button is drawn too.
        Notice::show(&window, "Saved, but the disk reported an error: back up now", NoticeKind(kind),
                     Notice::kUntilDismissed);
        auto* bar = window.findChild<QWidget*>("notice", Qt::FindDirectChildrenOnly);
        QVERIFY(bar && bar->isVisible());
        auto* text = bar->findChild<QLabel*>("noticeText");
        QVERIFY(text);
        const QImage picture = bar->grab().toImage();
        QCOMPARE(picture.size(), bar->size());
        // In the top margin, clear of the text and of the rounded corners.
        const QColor ground = picture.pixelColor(bar->width() / 2, 4);
        QCOMPARE(ground.rgb(), Notice::colorOf(NoticeKind(kind)).rgb());

        const QColor given = text->palette().color(text->foregroundRole());
        QVERIFY2(contrast(given, ground) >= 4.5, qPrintable(QStringLiteral("%1 on %2: %3:1")
                                                                .arg(given.name(), ground.name())
                                                                .arg(contrast(given, ground), 0, 'f', 2)));
        const QColor drawn = inkIn(picture, text->geometry(), ground);
        QVERIFY2(contrast(drawn, ground) >= 4.5, qPrintable(QStringLiteral("text drawn %1 on %2: %3:1")
                                                                .arg(drawn.name(), ground.name())
                                                                .arg(contrast(drawn, ground), 0, 'f', 2)));

        QList<QWidget*> icons;
        if (auto* close = bar->findChild<QToolButton*>("dismissNotice"))
            icons << close;
        for (QLabel* label : bar->findChildren<QLabel*>()) {
            if (label != text)
                icons << label;
        }
        QVERIFY(!icons.isEmpty());
        for (const QWidget* icon : std::as_const(icons)) {
            const QColor mark = inkIn(picture, icon->geometry(), ground);
            QVERIFY2(contrast(mark, ground) >= 3.0, qPrintable(QStringLiteral("%1 drawn %2 on %3: %4:1")
                                                                  .arg(icon->objectName(), mark.name(), ground.name())
                                                                  .arg(contrast(mark, ground), 0, 'f', 2)));
        }
    }
};

QTEST_MAIN(TestNotice)
#include "tst_notice.moc"
