#include "views/admin/financial_years_screen.h"

#include "app/theme.h"
#include "services/admin/financial_years.h"
#include "services/async.h"
#include "services/clock.h"
#include "services/local_db_service.h"
#include "widgets/catalogue_widgets.h"
#include "widgets/dialogs.h"
#include "widgets/form_frame.h"
#include "widgets/notice.h"
#include "widgets/register_frame.h"

#include <QDateEdit>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

QDateEdit* dateEntry(const QDate& date, const QString& name, QWidget* parent)
{
    auto* edit = new QDateEdit(date, parent);
    edit->setObjectName(name);
    edit->setDisplayFormat(kDateFormat);
    edit->setCalendarPopup(true);
    edit->setMinimumDate(QDate(2000, 1, 1));
    edit->setMaximumDate(QDate(2050, 1, 1));
    edit->setMinimumHeight(40);
    return edit;
}

// Notice and reload after a service answer; failures keep the list.
void report(QWidget* screen, const Outcome& outcome, const std::function<void()>& reload)
{
    if (outcome.isDone()) {
        Notice::show(screen, outcome.message, NoticeKind::Success, 4000);
        reload();
        return;
    }
    Notice::show(screen, outcome.message.isEmpty() ? QStringLiteral("Failed") : outcome.message, NoticeKind::Error);
}

} // namespace

AddFinancialYearDialog::AddFinancialYearDialog(const QDate& today, OnSave onSave, QWidget* parent)
    : OverlayHost(parent, {.maxWidth = 450, .minWidth = 400}), m_onSave(std::move(onSave))
{
    setObjectName(QStringLiteral("addFinancialYearDialog"));
    const QString title = QStringLiteral("Add Financial Year");
    setWindowTitle(title);
    const FinancialYears::Defaults defaults = FinancialYears::defaultsFor(today);

    QWidget* card = panel();
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(24, 20, 24, 16);
    col->setSpacing(12);
    auto* head = new QHBoxLayout;
    auto* heading = new QLabel(title, card);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    auto* close = new QPushButton(QStringLiteral("✕"), card);
    close->setObjectName(QStringLiteral("close"));
    close->setProperty("variant", QStringLiteral("text"));
    close->setAutoDefault(false);
    head->addWidget(heading, 1);
    head->addWidget(close);
    col->addLayout(head);

    auto* name = new QLineEdit(defaults.name, card);
    name->setObjectName(QStringLiteral("nameController"));
    name->setMinimumHeight(40);
    m_name = new FormField(QStringLiteral("FY Name (e.g. 2026-2027) *"), name, card);
    col->addWidget(m_name);
    m_start = dateEntry(defaults.start, QStringLiteral("startDate"), card);
    m_end = dateEntry(defaults.end, QStringLiteral("endDate"), card);
    col->addWidget(new FormField(QStringLiteral("Start Date"), m_start, card));
    col->addWidget(new FormField(QStringLiteral("End Date"), m_end, card));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), card);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    cancel->setAutoDefault(false);
    auto* save = new QPushButton(QStringLiteral("SAVE"), card);
    save->setObjectName(QStringLiteral("save"));
    save->setAutoDefault(false);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    col->addLayout(buttons);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &AddFinancialYearDialog::submit);
    place();
}

QString AddFinancialYearDialog::nameError(const QString& typed)
{
    return typed.isEmpty() ? QStringLiteral("Required") : QString();
}

void AddFinancialYearDialog::submit()
{
    const QString typed = m_name->lineEdit()->text();
    const QString error = nameError(typed);
    m_name->setError(error);
    if (!error.isEmpty())
        return;
    const QString start = m_start->date().toString(kDateFormat);
    const QString end = m_end->date().toString(kDateFormat);
    auto onSave = m_onSave;
    accept();
    if (onSave)
        onSave(typed.trimmed(), start, end);
}

QString FinancialYearsScreen::periodText(const Row& year)
{
    return year.value(QStringLiteral("start_date")).toString() + QStringLiteral("  to  ") +
           year.value(QStringLiteral("end_date")).toString();
}

FinancialYearsScreen::FinancialYearsScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("financialYearsScreen"));
    m_frame = new RegisterFrame;
    m_frame->setEmptyText(QStringLiteral("No Financial Years found. Add one to start."), QStringLiteral("calendar_month"));
    m_frame->setColumns(
        {{QStringLiteral("Financial Year")}, {QStringLiteral("Period")}, {QStringLiteral("Status")},
         {QStringLiteral("Actions")}},
        [this](const Row& row, int column) -> RegisterCell {
            const bool active = FinancialYears::isActive(row);
            switch (column) {
            case 0:
                return RegisterCell::iconText(QStringLiteral("calendar_month"), active ? Brand::emerald : Brand::muted,
                                              row.value(QStringLiteral("name")).toString(), true);
            case 1:
                return RegisterCell::mutedText(periodText(row));
            case 2:
                return active ? RegisterCell::chipOf(QStringLiteral("CURRENT FY"), Brand::emerald) : RegisterCell::plain({});
            default:
                if (active)
                    return RegisterCell::plain({});
                return RegisterCell::buttons({RegisterAction::worded(
                    QStringLiteral("check_circle"), QStringLiteral("ACTIVATE"), Brand::green,
                    [this, row] { confirmActivation(row); }, true)});
            }
        });
    m_frame->setLoader(RegisterFrame::databaseLoader(&FinancialYears::list),
                       QStringLiteral("Error fetching Financial Years locally: "));
    RegisterFrame::mount(this, CatalogueWidgets::centred(m_frame, 900), QStringLiteral("Financial Years"),
                         QStringLiteral("Financial Years"),
                         RegisterFrame::floatingButton(QStringLiteral("Add FY"), [this] { showAddFYDialog(); }));
    fetchFYs();
}

void FinancialYearsScreen::fetchFYs()
{
    m_frame->reload();
}

AddFinancialYearDialog* FinancialYearsScreen::showAddFYDialog()
{
    auto* dialog = new AddFinancialYearDialog(
        Clock::now().date(),
        [this](const QString& name, const QString& start, const QString& end) { saveFY(name, start, end); }, this);
    dialog->open();
    return dialog;
}

void FinancialYearsScreen::saveFY(const QString& name, const QString& start, const QString& end)
{
    auto future = LocalDatabaseService::instance().run(
        [name, start, end](DatabaseHandle& db) { return FinancialYears::add(db, name, start, end); });
    whenFinished(this, future, [this](QFuture<Outcome> done) {
        try {
            report(this, done.result(), [this] { fetchFYs(); });
        } catch (const std::exception& e) {
            Notice::show(this, QStringLiteral("Error: ") + QString::fromUtf8(e.what()), NoticeKind::Error);
        }
    });
}

void FinancialYearsScreen::confirmActivation(const Row& year)
{
    const qint64 id = year.value(QStringLiteral("id")).toString().toLongLong();
    Dialogs::confirm(this, QStringLiteral("Switch Financial Year?"),
                     QStringLiteral("Are you sure you want to set '") + year.value(QStringLiteral("name")).toString() +
                         QStringLiteral("' as the active Financial Year? All new transactions and ledgers will be "
                                        "recorded under this period."),
                     QStringLiteral("Activate"), false, [this, id](bool yes) {
                         if (yes)
                             activateFY(id);
                     });
}

void FinancialYearsScreen::activateFY(qint64 yearId)
{
    const AdminAccess::Actor actor = AdminAccess::Actor::signedIn();
    auto future = LocalDatabaseService::instance().run(
        [yearId, actor](DatabaseHandle& db) { return FinancialYears::activate(db, yearId, actor); });
    whenFinished(this, future, [this](QFuture<Outcome> done) {
        try {
            report(this, done.result(), [this] { fetchFYs(); });
        } catch (const std::exception& e) {
            Notice::show(this, QStringLiteral("Error: ") + QString::fromUtf8(e.what()), NoticeKind::Error);
        }
    });
}
