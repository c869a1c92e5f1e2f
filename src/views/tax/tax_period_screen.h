#pragma once

#include "services/async.h"
#include "services/database_handle.h"
#include "services/local_db_service.h"

#include <QColor>
#include <QDebug>
#include <QList>
#include <QWidget>

#include <functional>
#include <type_traits>

class QComboBox;
class QStackedWidget;
class QVBoxLayout;
class RegisterFrame;

// One piece of text of a painted card; "\n" breaks it into lines.
struct CardText {
    QString text;
    QColor color; // invalid: the theme's text colour
    int pixelSize = 13;
    bool bold = false;
    Qt::Alignment align = Qt::AlignLeft;
};

// A line of a card: its texts share the width equally; or a divider.
struct CardLine {
    QList<CardText> cells;
    bool divider = false;
};

// A card of figures painted in one go: a tinted or plain rounded box with
// lines of text, so a summary costs no widget per figure.
class FigureCard : public QWidget {
    Q_OBJECT
public:
    explicit FigureCard(QWidget* parent = nullptr);
    // fill invalid: the theme's surface; border invalid: the theme's border.
    void setColors(const QColor& fill, const QColor& border);
    void setLines(const QList<CardLine>& lines);
    // Every text of the card, lines joined by "|" (for tests).
    QString readable() const;
    const QList<CardLine>& lines() const { return m_lines; }
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize minimumSizeHint() const override { return {120, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    int lineHeight(const CardLine& line, int width) const;
    QColor m_fill;
    QColor m_border;
    QList<CardLine> m_lines;
};

// The frame of the month screens: title bar, the Month and Year pickers,
// then a spinner in place of the content while a load runs. A change of
// either picker starts a new load at once.
class TaxPeriodScreen : public QWidget {
    Q_OBJECT
public:
    int selectedMonth() const { return m_month; }
    int selectedYear() const { return m_year; }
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
        using Result = std::invoke_result_t<Work, DatabaseHandle&, int, int>;
        beginLoad();
        const int month = m_month;
        const int year = m_year;
        auto future = LocalDatabaseService::instance().run(
            [work, month, year](DatabaseHandle& db) { return work(db, month, year); });
        whenFinished(this, future, [this, apply, failurePrefix](QFuture<Result> f) {
            try {
                apply(f.result());
            } catch (const std::exception& e) {
                qDebug().noquote() << failurePrefix + QString::fromUtf8(e.what());
            }
            endLoad();
        });
    }

    // A register table without its search line, showing rows it is handed.
    static RegisterFrame* tableFrame();
    static void showRows(RegisterFrame* frame, const Rows& rows);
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
