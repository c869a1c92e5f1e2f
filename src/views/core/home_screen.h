#pragma once

#include "services/dashboard.h"

#include <QColor>
#include <QFuture>
#include <QLabel>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include <optional>

class QFontMetrics;
class QHBoxLayout;
class QScrollArea;
class QStackedLayout;

// The dashboard's state: the loading flag, the figures of the last
// successful load and the signed-in user's name. Free of widgets.
class HomeScreenState : public QObject {
    Q_OBJECT
public:
    explicit HomeScreenState(QObject* parent = nullptr);

    // Starts the first load without waiting for it.
    void initState();
    // Computes the figures from the five tables on the database thread and
    // stores them; a failure keeps the previous figures.
    void loadDashboard();

    bool isLoading() const { return m_loading; }
    // The chip's year after another year was activated; the figures stay.
    void setFinancialYear(const QString& name);
    const std::optional<QVariantMap>& dashboard() const { return m_dashboard; }
    QString userName() const { return m_userName; }

    // "₹" and two decimals of any value; absent or not a number is ₹0.00.
    static QString fmt(const QVariant& value);
    // The tallest bar's value: the greatest of both series, at least 0, and 1
    // when everything is 0.
    static double chartPeak(const QVariantMap& charts);
    // A bar's height in its 200-high band; negative values draw nothing.
    static double barHeight(const QVariant& value, double peak);
    static constexpr double kBarMaxHeight = 160.0;
    // Two columns only when the dashboard itself is wider than 900.
    static constexpr bool isTwoColumn(double width) { return width > 900.0; }

signals:
    void changed();

private:
    void finishLoad(int generation, const QFuture<QVariantMap>& done);
    void fail(int generation, const QString& error);

    bool m_loading = true;
    std::optional<QVariantMap> m_dashboard;
    QString m_userName = QStringLiteral("Admin");
    int m_generation = 0;
};

// A card's title: whole on one line where it fits, else broken at word
// boundaries onto further lines, up to `maxLines` (0: as many as it takes);
// only what the last line cannot hold, or a word wider than a line, is cut
// with an ellipsis. Its height follows its width; it asks for the width of
// its widest word at least.
class CardTitle : public QLabel {
    Q_OBJECT
public:
    explicit CardTitle(const QString& text, QWidget* parent = nullptr, int maxLines = 2);

    // The lines `text` shows in `width` px of the given type.
    static QStringList linesFor(const QString& text, const QFontMetrics& metrics, int width, int maxLines = 2);
    // Whether `text` shows every word whole in `width` px.
    static bool readsWhole(const QString& text, const QFontMetrics& metrics, int width, int maxLines = 2);
    // The lines painted at the present width.
    QStringList shownLines() const;
    // Whether the title reads whole when given `width` px.
    bool readsWholeIn(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    int m_maxLines;
};

// An amount that shrinks its type to fit a narrow place rather than hide
// digits. It asks for its whole width at full size; where a row has less, it
// gives way down to the width it needs at `leastPixelSize`, and a figure
// card's amount (`leastPixelSize` 0) to any width: there, where even the
// least type cannot hold it, it takes further lines, its height following
// its width.
class FitLabel : public QLabel {
    Q_OBJECT
public:
    FitLabel(const QString& text, int pixelSize, int leastPixelSize = 0, int weight = QFont::Bold);

    // The type and lines painted at the present width.
    QFont shownFont() const;
    QStringList shownLines() const;

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return m_leastPx == 0; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    struct Fit {
        int px;
        QStringList lines;
    };
    // The type and lines that show the whole text in `width` px.
    Fit fitIn(int width) const;
    // Its own type whatever a style sheet set: the size is the label's to choose.
    QFont fontAt(int px) const;
    int widthAt(int px) const;
    int heightAt(int px) const;

    int m_px;
    int m_leastPx;
    int m_weight;
};

// The dashboard: the content of the main layout after sign-in. No title bar
// of its own; drawn on a transparent background.
class HomeScreen : public QWidget {
    Q_OBJECT
public:
    explicit HomeScreen(QWidget* parent = nullptr);

    HomeScreenState* state() const { return m_state; }
    // Whether the figures are laid out in two columns now.
    bool isTwoColumnLayout() const { return m_twoColumns; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void rebuild();
    QWidget* buildDashboard(const QVariantMap& dashboard);
    QHBoxLayout* buildDashboardHeader(const QString& year, bool dark);
    QWidget* buildHeroCard(const QVariantMap& kpi);
    QWidget* buildKPIGrid(const QVariantMap& kpi, bool dark);
    QWidget* buildMiniCard(const QString& title, const QString& objectName, const QString& amount,
                           const QString& icon, const QColor& accent, bool dark);
    QWidget* buildGSTSummary(const QVariantMap& gst, bool dark);
    QWidget* buildEwayAlert(qint64 pending, bool dark);
    QWidget* buildChartSection(const QVariantMap& charts, bool dark);
    QWidget* buildRecentTransactions(const QVariantList& recent, bool dark);

    HomeScreenState* m_state;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_page = nullptr;
    // The button that held the focus when its page was replaced (refresh,
    // retry): the focus waits on the screen and goes back to it on the new page.
    QString m_refocus;
    bool m_twoColumns = true;
};
