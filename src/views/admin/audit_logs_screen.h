/*
 * Declares a day view built around one selected date and time: a day can be set directly or
 * reached by a signed step, and callers read the selection without changing it.
 */
#pragma once

#include <QDateTime>
#include <QWidget>

class QDateEdit;
class QToolButton;
class RegisterFrame;

// The security log, one calendar day at a time, read-only.
class AuditLogsScreen : public QWidget {
    Q_OBJECT
public:
    explicit AuditLogsScreen(QWidget* parent = nullptr);

    RegisterFrame* frame() const { return m_frame; }
    QDateTime selected() const { return m_selected; }
    void fetchLogs();
    void changeDateBy(int days);
    void selectDay(const QDate& day);

private:
    void showSelected();

    RegisterFrame* m_frame;
    QDateTime m_selected;
    QDateEdit* m_day;
    QToolButton* m_next;
};
