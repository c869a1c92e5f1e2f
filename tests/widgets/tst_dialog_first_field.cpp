#include "support/screen_stage.h"
#include "support/test_env.h"
#include "ui/dialogs.h"
#include "ui/keyboard_nav.h"
#include "ui/overlay_host.h"
#include "views/admin/financial_years_screen.h"
#include "views/hr/payroll_dialogs.h"
#include "views/inventory/job_works_screen.h"
#include "views/tax/eway_tracker_screen.h"
#include "widgets/share_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>

// A dialog or sheet opened as a clerk meets it: the keys typed at once go
// wherever the focus is. They land in its first field, never on the ✕ of
// its heading; a dialog with no field opens on what Enter would do.

namespace {

// What the dialog's first field holds now.
using Holds = std::function<QString()>;
// Opens the dialog over `page`; answers how to read its first field.
using Opener = std::function<Holds(QWidget* page)>;

QString searchTyped(QWidget* page)
{
    const auto* search = visibleIn<QLineEdit>(page, QStringLiteral("searchController"));
    return search ? search->text() : QStringLiteral("(no pick-list open)");
}

const QHash<QString, Opener>& openers()
{
    static const QHash<QString, Opener> o{
        // Its first field holds a name made up for the day: what is typed replaces it.
        {"add financial year",
         [](QWidget* page) {
             auto* d = new AddFinancialYearDialog(QDate(2026, 6, 1), {}, page);
             d->open();
             auto* name = d->findChild<QLineEdit*>(QStringLiteral("nameController"));
             return Holds([name] { return name->text(); });
         }},
        {"update e-way bill",
         [](QWidget* page) {
             auto* d = new EwayUpdateDialog(Row{{"invoice_no", "N-1"}, {"total_amount", 75000.0}}, {}, page);
             d->open();
             QLineEdit* number = d->numberField();
             return Holds([number] { return number->text(); });
         }},
        // The employee's drop-down: a typed letter chooses the name it begins.
        {"generate payslip",
         [](QWidget* page) {
             const Rows employees{{{"id", 1}, {"name", "Anil Kumar"}, {"basic_salary", 12000.0}},
                                  {{"id", 2}, {"name", "Meena Devi"}, {"basic_salary", 15000.0}}};
             auto* d = new GeneratePayslipDialog(employees, 6, 2026, {}, page);
             d->open();
             QComboBox* employee = d->employeeBox();
             // The name, without the basic pay shown after it.
             return Holds([employee] { return employee->currentText().section(QStringLiteral(" ("), 0, 0); });
         }},
        {"pay salary",
         [](QWidget* page) {
             const Rows accounts{{{"id", 1}, {"name", "Cash in Hand"}}, {{"id", 2}, {"name", "State Bank"}}};
             auto* d = new PaySalaryDialog(Row{{"id", 1}, {"name", "Anil Kumar"}, {"net_salary", 12000.0}}, accounts,
                                           {}, page);
             d->open();
             QComboBox* account = d->accountBox();
             return Holds([account] { return account->currentText(); });
         }},
        // The vendor's pick box: a typed character opens its list and starts the search.
        {"send goods to vendor",
         [](QWidget* page) {
             (new SendGoodsSheet(page, true, Rows{{{"id", 1}, {"name", "Sharma Dyeing"}}}, Rows{}, {}))->open();
             return Holds([page] { return searchTyped(page); });
         }},
    };
    return o;
}

// A question headed by a ✕, whose answers are neither of them the default
// (a text-look "Keep" and a red "Remove").
QDialog* choiceWithoutDefault(QWidget* page)
{
    auto* d = new OverlayHost(page, {});
    auto* col = new QVBoxLayout(d->panel());
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("Remove the line?")), 1);
    auto* close = new QPushButton(QStringLiteral("✕"));
    close->setObjectName(QStringLiteral("close"));
    head->addWidget(close);
    col->addLayout(head);
    auto* keep = new QPushButton(QStringLiteral("Keep"));
    keep->setObjectName(QStringLiteral("keep"));
    keep->setProperty("variant", QStringLiteral("text"));
    auto* remove = new QPushButton(QStringLiteral("Remove"));
    remove->setObjectName(QStringLiteral("remove"));
    remove->setProperty("variant", QStringLiteral("danger"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(keep);
    buttons->addWidget(remove);
    col->addLayout(buttons);
    d->open();
    return d;
}

} // namespace

class TestDialogFirstField : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { KeyboardNav::install(*qApp); }

    // Opens, keys typed on whatever holds the focus: they are in the first field.
    void typedLandsInFirstField_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("holds");
        const QSize wide(1280, 800);
        QTest::newRow("add financial year") << "add financial year" << wide << "FY-A" << "FY-A";
        QTest::newRow("update e-way bill") << "update e-way bill" << wide << "123456" << "123456";
        QTest::newRow("generate payslip") << "generate payslip" << wide << "M" << "Meena Devi";
        // A narrow window shows it as a sheet, without the ✕.
        QTest::newRow("generate payslip as a sheet") << "generate payslip" << QSize(420, 800) << "M"
                                                     << "Meena Devi";
        QTest::newRow("pay salary") << "pay salary" << wide << "S" << "State Bank";
        QTest::newRow("send goods to vendor") << "send goods to vendor" << wide << "Sha" << "Sha";
    }
    void typedLandsInFirstField()
    {
        QFETCH(QString, dialog);
        QFETCH(QSize, window);
        QFETCH(QString, typed);
        QFETCH(QString, holds);
        TestEnv env;
        ScreenStage stage(ScreenStage::BlankBase, window);
        stage.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&stage.window));
        auto* page = new QWidget;
        stage.nav->push(page);
        settle();
        const Holds field = openers().value(dialog)(page);
        settle();
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QVERIFY2(focus->objectName() != QLatin1String("close"), "opened on its ✕");
        for (const QChar c : typed) {
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
            settle(1);
        }
        QCOMPARE(field(), holds);
    }

    // With no field to type in, it opens on the button Enter would press,
    // else on its first answer: never on the ✕.
    void withoutFieldOpensOnAction_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("focused");
        QTest::newRow("share: its default") << "share" << "open";
        QTest::newRow("question: its confirm") << "question" << "activate";
        QTest::newRow("destructive question: cancel") << "destructive question" << "cancel";
        QTest::newRow("no default: first answer after the ✕") << "no default" << "keep";
    }
    void withoutFieldOpensOnAction()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, focused);
        TestEnv env;
        ScreenStage stage;
        stage.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&stage.window));
        auto* page = new QWidget;
        stage.nav->push(page);
        settle();
        if (dialog == QLatin1String("share"))
            (new ShareDialog({env.dir() + QStringLiteral("/bill.pdf")}, QStringLiteral("Bill N-1"), page))->open();
        else if (dialog == QLatin1String("question"))
            Dialogs::confirm(page, QStringLiteral("Activate"), QStringLiteral("Make it the current year?"),
                             QStringLiteral("Activate"), false, {});
        else if (dialog == QLatin1String("destructive question"))
            Dialogs::confirm(page, QStringLiteral("Delete"), QStringLiteral("Delete the bill?"), QStringLiteral("Delete"),
                             true, {});
        else
            choiceWithoutDefault(page);
        settle();
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QCOMPARE(focus->objectName(), focused);
    }
};

QTEST_MAIN(TestDialogFirstField)
#include "tst_dialog_first_field.moc"
