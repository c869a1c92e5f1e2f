#pragma once

#include "services/run_load.h"
#include "services/row_table.h"
#include "widgets/figure_card.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <functional>

class QComboBox;
class QStackedWidget;
class QVBoxLayout;
class RegisterFrame;

// The frame of the month screens: title bar, the Month and Year pickers,
// then a spinner in place of the content while a load runs. A change of
// either picker starts a new load at once.
class TaxPeriodScreen : public QWidget {
    Q_OBJECT
public:
    bool isLoading() const { return m_loading > 0; }
    // Chooses a period as the pickers do (and loads it).
    void choosePeriod(int month, int year);
    QComboBox* monthPicker() const { return m_monthPicker; }
    QComboBox* yearPicker() const { return m_yearPicker; }

signals:
    void loadFinished();

protected:
    enum class MonthStyle { ShortName, Numbered };
    TaxPeriodScreen(const QString& title, MonthStyle style, QWidget* parent);
    // Sets the content under the pickers and starts the first load.
    void start(QWidget* content);
    virtual void fetch() = 0;

    // Runs work(db, month, year) on the database thread; apply(result) on
    // this screen when it ends; a failure writes failurePrefix and the error
    // to the console and keeps what is shown.
    template <typename Work, typename Apply>
    void runLoad(Work work, Apply apply, const QString& failurePrefix)
    {
        beginLoad();
        const int month = m_month;
        const int year = m_year;
        ::runLoad(
            this, [work, month, year](DatabaseHandle& db) { return work(db, month, year); }, std::move(apply),
            failurePrefix, [this] { endLoad(); });
    }

    // A register table without its search line, showing rows it is handed.
    static RegisterFrame* tableFrame();
    static void showRows(RegisterFrame* frame, const Rows& rows);
    static void showRows(RegisterFrame* frame, const RowTable& rows);
    // A section heading of the content.
    static QWidget* heading(const QString& text);

private:
    void beginLoad();
    void endLoad();

    int m_month;
    int m_year;
    int m_loading = 0;
    QComboBox* m_monthPicker = nullptr;
    QComboBox* m_yearPicker = nullptr;
    QStackedWidget* m_stack = nullptr;
    QVBoxLayout* m_column = nullptr;
};
