#include "services/preferences.h"
#include "ui/notice.h"
#include "ui/overlay_host.h"
#include "widgets/document_widgets.h"
#include "widgets/form_frame.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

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
};

QTEST_MAIN(TestNotice)
#include "tst_notice.moc"
