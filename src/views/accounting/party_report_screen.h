#pragma once

#include "services/statements_service.h"
#include "views/accounting/statement_page.h"
#include "widgets/register_frame.h"

#include <QDate>
#include <QStringList>

#include <functional>
#include <optional>

class DateChip;
class FigureCard;
class QComboBox;
class QToolButton;

// The frame of the receivables and payables lists: the total card, the
// optional date range, the source filter and the newest-first table.
class PartyReportScreen : public StatementScreen {
    Q_OBJECT
public:
    const Statements::PartyReport& report() const { return m_report; }
    std::optional<QDate> startDate() const { return m_start; }
    std::optional<QDate> endDate() const { return m_end; }

    void chooseFilter(const QString& filter);
    // The range picker, from 1 January 2020 to a year from now.
    void selectDateRange();
    void setDateRange(const QDate& start, const QDate& end);
    void clearDates();
    void fetch();

    // "1/4/2024 - 30/6/2024", or the hint when no range is set.
    QString rangeText() const;

    FigureCard* totalCard() const { return m_totalCard; }
    QToolButton* clearButton() const { return m_clear; }
    RegisterFrame* table() const { return m_table; }

    // What each list brings: texts, colour, filters, columns and its load.
    struct Setup {
        QString title;
        QString totalLabel;
        QColor accent;
        QStringList filters;
        QString emptyText;
        QString failurePrefix;
        QList<RegisterColumn> columns;
        std::function<RegisterCell(const Row&, int)> cells;
        std::function<Statements::PartyReport(DatabaseHandle&, const QString& filter,
                                              const std::optional<Statements::DateRange>& range)>
            load;
    };

protected:
    void resizeEvent(QResizeEvent*) override;
    PartyReportScreen(const QString& objectName, Setup setup, QWidget* parent);

private:
    void render();

    Setup m_setup;
    Statements::PartyReport m_report;
    QString m_filter = QStringLiteral("All");
    std::optional<QDate> m_start;
    std::optional<QDate> m_end;
    class QBoxLayout* m_header;
    FigureCard* m_totalCard;
    DateChip* m_rangeTile;
    QToolButton* m_clear;
    QComboBox* m_filterPicker;
    RegisterFrame* m_table;
};
