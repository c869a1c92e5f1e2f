/*
 * Checks how button texts become object names, and how the confirmation dialog answers and looks.
 * The dialog tests find the buttons by those derived names, "Delete" as "delete" and "Close Shift"
 * as "closeShift", so a change to the naming rule breaks them too. Each case opens a dialog inside
 * a shown parent and then inspects or closes it.
 */
#include "ui/dialogs.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

class TestDialogs : public QObject {
    Q_OBJECT
private slots:
    // Punctuation and spaces vanish, the first word goes to lower case, and a later word keeps
    // only its first letter as a capital: "Save & Close" gives "saveClose". Capitals inside a word
    // are lowered as well, so "POS Register" gives "posRegister" and the "3B" of "GSTR-3B Summary"
    // comes out as "3b".
    void objectNameFor_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::newRow("two words") << "Secure Login" << "secureLogin";
        QTest::newRow("one word") << "Delete" << "delete";
        QTest::newRow("punctuation") << "Save & Close" << "saveClose";
        QTest::newRow("upper case") << "POS Register" << "posRegister";
        QTest::newRow("slash") << "Returns (Dr/Cr Notes)" << "returnsDrCrNotes";
        QTest::newRow("digits") << "GSTR-3B Summary" << "gstr3bSummary";
        QTest::newRow("empty") << "" << "";
    }
    void objectNameFor()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QCOMPARE(Dialogs::objectNameFor(text), name);
    }

    // Each way of ending the dialog must reach the callback, with true for the confirm button
    // alone. Escape and a plain close() answer false just as Cancel does, so a caller is told in
    // these cases too.
    void confirmAnswers_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("answer");
        QTest::newRow("cancel") << "cancel" << false;
        QTest::newRow("confirm") << "delete" << true;
        QTest::newRow("escape") << "escape" << false;
        QTest::newRow("closed") << "close" << false;
    }
    void confirmAnswers()
    {
        QFETCH(QString, action);
        QFETCH(bool, answer);
        QWidget parent;
        parent.resize(800, 600);
        // The dialog is a child widget and not a window, so it can become visible only while its
        // parent is shown.
        parent.show();
        // A list and not a bool, so that no answer yet (empty) can be told from an answer of
        // false, and a double answer from a single one.
        QList<bool> answers;
        // The dialog deletes itself after closing; the QPointer turns null then, where a plain
        // pointer would dangle.
        QPointer<QDialog> dlg = Dialogs::confirm(&parent, "Delete Account", "Delete Ravi Traders?", "Delete", true,
                                                 [&answers](bool yes) { answers << yes; });
        QVERIFY(dlg);
        QVERIFY(dlg->isModal());
        QTRY_VERIFY(dlg->isVisible());
        auto* cancel = dlg->findChild<QPushButton*>("cancel");
        auto* confirm = dlg->findChild<QPushButton*>("delete");
        QVERIFY(cancel && confirm);
        QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
        // Shown as "Delete", its D underlined: Alt+D is its own key.
        QCOMPARE(confirm->text(), QStringLiteral("&Delete"));
        QCOMPARE(confirm->property("variant").toString(), QStringLiteral("danger"));
        QVERIFY(!dlg->isWindow()); // drawn inside the opener's window
        if (action == "cancel")
            QTest::mouseClick(cancel, Qt::LeftButton);
        else if (action == "delete")
            QTest::mouseClick(confirm, Qt::LeftButton);
        else if (action == "escape")
            QTest::keyClick(dlg, Qt::Key_Escape);
        else
            dlg->close();
        // Both the answer and the deletion may need the event loop, hence the waiting forms of the
        // checks.
        QTRY_COMPARE(answers, QList<bool>{answer});
        QTRY_VERIFY(dlg.isNull()); // deleted once closed
    }

    // The title's icon and the buttons' colours: no icon, a plain Cancel and a
    // green (or, for a destructive question, red) confirm unless the question
    // names its own.
    void confirmLook_data()
    {
        // "variant" and "cancelVariant" are what the caller asks for, the "shown" columns what the
        // buttons must then carry. With nothing asked, a plain confirm button has an empty variant
        // while Cancel has "text"; a destructive one gets "danger", but an asked "emerald"
        // replaces that.
        QTest::addColumn<bool>("destructive");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("shownVariant");
        QTest::addColumn<QString>("cancelVariant");
        QTest::addColumn<QString>("shownCancel");
        QTest::newRow("plain") << false << "" << "" << "" << "" << "text";
        QTest::newRow("destructive") << true << "" << "" << "danger" << "" << "text";
        QTest::newRow("red warning, destructive") << true << "warning" << "" << "danger" << "" << "text";
        QTest::newRow("orange clock-and-lock") << false << "lock_clock" << "orange" << "orange" << "" << "text";
        QTest::newRow("own colour beats destructive") << true << "" << "emerald" << "emerald" << "" << "text";
        QTest::newRow("grey Cancel, emerald confirm") << false << "" << "emerald" << "emerald" << "muted" << "muted";
    }
    void confirmLook()
    {
        QFETCH(bool, destructive);
        QFETCH(QString, icon);
        QFETCH(QString, variant);
        QFETCH(QString, shownVariant);
        QFETCH(QString, cancelVariant);
        QFETCH(QString, shownCancel);
        QWidget parent;
        parent.resize(800, 600);
        parent.show();
        // No answer handler is passed here, so the reject() at the end also closes a dialog that
        // has nobody to tell.
        QPointer<QDialog> dlg = Dialogs::confirm(&parent, "Close Shift?", "Sure?", "Close Shift", destructive, {},
                                                 {.icon = icon, .iconColour = Qt::red, .confirmVariant = variant,
                                                  .cancelVariant = cancelVariant});
        auto* shownIcon = dlg->findChild<QLabel*>("dialogIcon");
        // With no icon named, the label must not exist at all; an empty label would fail here.
        QCOMPARE(shownIcon != nullptr, !icon.isEmpty());
        if (shownIcon) {
            QCOMPARE(shownIcon->property("icon").toString(), icon);
            QVERIFY(!shownIcon->pixmap().isNull());
            // Before the title, on its line.
            auto* title = dlg->findChild<QLabel*>("dialogTitle");
            // Positions mean something only after the layout has run, so this waits for the title
            // to show before comparing geometry.
            QTRY_VERIFY(title->isVisible());
            QVERIFY(shownIcon->geometry().right() < title->geometry().left());
            // The centres may differ by up to 4 pixels, since icon and text heights need not
            // match.
            QVERIFY(qAbs(shownIcon->geometry().center().y() - title->geometry().center().y()) <= 4);
        }
        QCOMPARE(dlg->findChild<QPushButton*>("closeShift")->property("variant").toString(), shownVariant);
        QCOMPARE(dlg->findChild<QPushButton*>("cancel")->property("variant").toString(), shownCancel);
        dlg->reject();
    }
};

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
