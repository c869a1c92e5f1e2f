#pragma once

#include "services/attendance_service.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QFrame>
#include <QList>
#include <QWidget>

class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class Spinner;

// One of a card's four status chips: painted in its status's colour when chosen.
class AttendanceChip : public QAbstractButton {
    Q_OBJECT
public:
    AttendanceChip(const QString& label, const QString& value, QWidget* parent = nullptr);
    const QString& value() const { return m_value; }
    QSize sizeHint() const override;
    // The colour of a status ("Present" green, "Absent" red, "Half Day" amber, "Leave" blue).
    static QColor colorOf(const QString& status);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_value;
};

// One employee's card of the day: avatar, name, designation and the chips.
class AttendanceCard : public QFrame {
    Q_OBJECT
public:
    AttendanceCard(const AttendanceService::DayRow& row, QWidget* parent = nullptr);
    void setStatus(const QString& status);
    QString chosenStatus() const;

signals:
    void statusChosen(const QString& status);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QList<AttendanceChip*> m_chips;
};

// The day's attendance of every active employee: move between days, set each
// card's status, save the whole day at once.
class AttendanceScreen : public QWidget {
    Q_OBJECT
public:
    explicit AttendanceScreen(QWidget* parent = nullptr);

    void fetchAttendance();
    void saveAttendance();
    void markAll();
    void changeDateBy(int days);
    void pickDate();
    void setSelected(const QDateTime& moment);

    const QDateTime& selected() const { return m_selected; }
    const QList<AttendanceService::DayRow>& dayRows() const { return m_rows; }
    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    // Columns of the card grid for the width available to it.
    static int gridColumns(int width);
    int shownColumns() const { return m_columns; }

signals:
    void loadFinished();
    void saveFinished(bool done);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    QWidget* buildTopBar();
    void buildStack();
    void buildCards();
    void layoutCards();

    QDateTime m_selected;
    QList<AttendanceService::DayRow> m_rows;
    bool m_loading = true;
    bool m_saving = false;
    int m_loadSerial = 0;
    int m_columns = 0;

    QToolButton* m_previous;
    QToolButton* m_next;
    QPushButton* m_dateChip;
    QPushButton* m_markAll;
    QStackedWidget* m_stack;
    QScrollArea* m_scroll;
    QWidget* m_grid;
    QGridLayout* m_gridLayout;
    QList<AttendanceCard*> m_cards;
    QPushButton* m_save;
    Spinner* m_saveSpinner;
};
