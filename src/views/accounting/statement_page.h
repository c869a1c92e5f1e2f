#pragma once

#include "services/run_load.h"

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

class QStackedWidget;

// A painted pill button: a calendar icon and a short text (the as-of date of a
// statement). `fill` is its background, `ink` its icon and text.
class DateChip : public QAbstractButton {
    Q_OBJECT
public:
    DateChip(const QString& objectName, const QColor& fill, const QColor& ink, QWidget* parent = nullptr);
    void setColors(const QColor& fill, const QColor& ink);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor m_fill;
    QColor m_ink;
};

// The banner across a statement: tallied (green, check) or not (red,
// warning), a heading and an optional second line.
class StatusBanner : public QWidget {
    Q_OBJECT
public:
    explicit StatusBanner(QWidget* parent = nullptr);
    void setStatus(bool ok, const QString& heading, const QString& second = {});
    bool isOk() const { return m_ok; }
    QString heading() const { return m_heading; }
    QString second() const { return m_second; }
    QColor fill() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {120, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool m_ok = false;
    QString m_heading;
    QString m_second;
};

// The frame of the statement screens: the content, or a spinner in its
// place while a load runs. A load runs on the database thread; its answer
// is applied only while the screen lives, and a failure writes the
// screen's console line and keeps the figures shown.
class StatementScreen : public QWidget {
    Q_OBJECT
public:
    bool isLoading() const { return m_loading; }

signals:
    // A load ended, whatever its outcome.
    void loadFinished();

protected:
    explicit StatementScreen(QWidget* parent);
    // A widget holding the spinner and `content`, for the screen's layout.
    QWidget* loadingStack(QWidget* content);

    template <typename Work, typename Apply>
    void runLoad(Work work, Apply apply, const QString& failurePrefix)
    {
        beginLoad();
        ::runLoad(this, std::move(work), std::move(apply), failurePrefix, [this] { endLoad(); });
    }

private:
    void beginLoad();
    void endLoad();

    bool m_loading = false;
    QStackedWidget* m_stack = nullptr;
};
