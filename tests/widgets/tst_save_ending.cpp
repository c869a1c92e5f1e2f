/*
 * Runs a table of done, refused and failed outcomes through SaveEnding::report and checks what
 * each leaves behind: the returned bool, the last notice and the text handed to an optional
 * refusal callback. A refusal goes to the callback when there is one and to a red notice
 * otherwise, while the failed row stays a notice even though the callback is given. The last
 * notice is state shared between rows, so it is reset before each one.
 */
#include "services/outcome.h"
#include "services/saving.h"
#include "ui/notice.h"
#include "widgets/save_ending.h"

#include <QWidget>
#include <QtTest>

// The outcome column and QFETCH carry the value as a QVariant, which needs the type registered.
Q_DECLARE_METATYPE(Outcome)

// The one way a save's outcome reaches the user, shared by every form.
class TestSaveEnding : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before every data row, so no row can read the notice its predecessor left.
    void init() { Notice::resetLast(); }

    void reportsEachOutcomeOnce_data()
    {
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<bool>("withRefusalPage");
        QTest::addColumn<bool>("done");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<int>("noticeKind");
        QTest::addColumn<QString>("refusal");
        Outcome made = Outcome::done(5);
        made.notice = QStringLiteral("Ledger made.");
        QTest::newRow("done") << Outcome::done(5) << false << true << "Saved!" << int(NoticeKind::Success) << "";
        QTest::newRow("done with a notice") << made << false << true << "Saved! Ledger made." << int(NoticeKind::Success)
                                            << "";
        QTest::newRow("refused, shown red") << Outcome::refused("In use") << false << false << "In use"
                                            << int(NoticeKind::Error) << "";
        // With the callback given, the last notice keeps its empty text; -1 skips the kind check,
        // as there is no notice to compare.
        QTest::newRow("refused, to the screen") << Outcome::refused("In use") << true << false << "" << -1 << "In use";
        QTest::newRow("refused without words") << Outcome::refused({}) << false << false << "Failed to save"
                                               << int(NoticeKind::Error) << "";
        // A failure's message already holds the one wording: never a second "Error: ".
        QTest::newRow("failed") << Saving::failure("disk I/O error", {}) << true << false << "Error: disk I/O error"
                                << int(NoticeKind::Error) << "";
    }
    void reportsEachOutcomeOnce()
    {
        QFETCH(Outcome, outcome);
        QFETCH(bool, withRefusalPage);
        QFETCH(int, noticeKind);
        QWidget screen;
        screen.show();
        QString refused;
        // Left empty unless the row asks for it, which is all that sets the two "In use" rows
        // apart.
        std::function<void(const QString&)> showRefusal;
        if (withRefusalPage)
            showRefusal = [&refused](const QString& m) { refused = m; };
        QTEST(SaveEnding::report(&screen, outcome, QStringLiteral("Saved!"), showRefusal), "done");
        QTEST(Notice::last().text, "notice");
        if (noticeKind >= 0)
            QCOMPARE(int(Notice::last().kind), noticeKind);
        QTEST(refused, "refusal");
    }
};

QTEST_MAIN(TestSaveEnding)
#include "tst_save_ending.moc"
