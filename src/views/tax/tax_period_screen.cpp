/*
 * Provides the common frame of the monthly tax screens: month and year pickers over a stack that
 * shows either a spinner or the content. A derived constructor builds its content and passes it to
 * start(), which adds it and calls the first fetch(). From then on a picker change stores the new
 * period and fetches again, with beginLoad() and endLoad() switching the stack. The remaining
 * helpers give the screens a table without search and a heading.
 */
#include "views/tax/tax_period_screen.h"

#include "services/clock.h"
#include "services/format.h"
#include "services/tax_returns.h"
#include "ui/theme.h"
#include "widgets/catalogue_widgets.h"
#include "widgets/register_frame.h"
#include "widgets/spinner.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtConcurrent>

// ---------------------------------------------------------------- screen frame

TaxPeriodScreen::TaxPeriodScreen(const QString& title, MonthStyle style, QWidget* parent)
    : QWidget(parent), m_month(Clock::now().date().month()), m_year(Clock::now().date().year())
{
    auto* body = new QWidget;
    m_column = new QVBoxLayout(body);
    m_column->setContentsMargins(16, 16, 16, 0);
    m_column->setSpacing(12);

    auto* pickers = new QHBoxLayout;
    pickers->setSpacing(12);
    m_monthPicker = new QComboBox(body);
    m_monthPicker->setObjectName(QStringLiteral("selectedMonth"));
    // Each item carries its month number as data, and the items run from 1 to 12 without gaps, so
    // the index is the month less one: May is 5 at index 4.
    for (int m = 1; m <= 12; ++m)
        m_monthPicker->addItem(style == MonthStyle::ShortName ? TaxReturns::monthItemText(m)
                                                              : QStringLiteral("Month %1").arg(m),
                               m);
    m_monthPicker->setCurrentIndex(m_month - 1);
    m_yearPicker = new QComboBox(body);
    m_yearPicker->setObjectName(QStringLiteral("selectedYear"));
    for (int y : TaxReturns::pickerYears(Clock::now().date().year()))
        m_yearPicker->addItem(QString::number(y), y);
    m_yearPicker->setCurrentIndex(m_yearPicker->findData(m_year));
    auto labelled = [body](const QString& label, QComboBox* box) {
        auto* col = new QVBoxLayout;
        col->setSpacing(4);
        auto* l = new QLabel(label, body);
        l->setBuddy(box);
        col->addWidget(l);
        box->setMinimumHeight(40);
        col->addWidget(box);
        return col;
    };
    pickers->addLayout(labelled(QStringLiteral("Month"), m_monthPicker), 1);
    pickers->addLayout(labelled(QStringLiteral("Year"), m_yearPicker), 1);
    m_column->addLayout(pickers);

    m_stack = new QStackedWidget(body);
    // The spinner must be the first page: beginLoad() shows index 0 and endLoad() index 1, which
    // start() fills with the content.
    m_stack->addWidget(centredSpinner());
    m_column->addWidget(m_stack, 1);

    // The activated signal comes only from a choice by the user, so setCurrentIndex() in
    // choosePeriod() starts no load of its own.
    connect(m_monthPicker, &QComboBox::activated, this, [this](int index) {
        m_month = m_monthPicker->itemData(index).toInt();
        fetch();
    });
    connect(m_yearPicker, &QComboBox::activated, this, [this](int index) {
        m_year = m_yearPicker->itemData(index).toInt();
        fetch();
    });
    RegisterFrame::mount(this, CatalogueWidgets::centred(body, 900), title, title, nullptr);
}

void TaxPeriodScreen::start(QWidget* content)
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    m_stack->addWidget(scroll);
    fetch();
}

void TaxPeriodScreen::choosePeriod(int month, int year)
{
    m_month = month;
    m_year = year;
    m_monthPicker->setCurrentIndex(month - 1);
    // A year that the picker does not list is still loaded; the picker then keeps showing its
    // former entry.
    if (const int at = m_yearPicker->findData(year); at >= 0)
        m_yearPicker->setCurrentIndex(at);
    fetch();
}

void TaxPeriodScreen::beginLoad()
{
    ++m_loading;
    m_stack->setCurrentIndex(0);
}

void TaxPeriodScreen::endLoad()
{
    // Each load clears the flag as it ends: the last one to end decides what shows.
    m_loading = 0;
    m_stack->setCurrentIndex(1);
    emit loadFinished();
}

RegisterFrame* TaxPeriodScreen::tableFrame()
{
    auto* frame = new RegisterFrame;
    // Hides the holder of the search field, so the whole search line goes and not just the box.
    frame->searchField()->parentWidget()->hide();
    frame->layout()->setContentsMargins(0, 0, 0, 0);
    frame->setMinimumHeight(320);
    return frame;
}

void TaxPeriodScreen::showRows(RegisterFrame* frame, const Rows& rows)
{
    // The loader keeps its own copy of the rows and answers with a finished future, so any later
    // reload shows the same rows without a query.
    frame->setLoader([rows] { return QtFuture::makeReadyFuture(std::optional<Rows>(rows)); }, QString());
    frame->reload();
}

void TaxPeriodScreen::showRows(RegisterFrame* frame, const RowTable& rows)
{
    frame->setLoader([rows] { return QtFuture::makeReadyFuture(std::optional<RowTable>(rows)); }, QString());
    frame->reload();
}

QWidget* TaxPeriodScreen::heading(const QString& text)
{
    auto* label = new QLabel(text);
    QFont f = label->font();
    f.setPixelSize(18);
    f.setBold(true);
    label->setFont(f);
    return label;
}
