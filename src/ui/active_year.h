#pragma once

#include <QObject>
#include <QString>

// Tells open screens that another financial year became the active one, so
// what shows its name (the dashboard's chip) follows without a reload.
class ActiveYear : public QObject {
    Q_OBJECT
public:
    static ActiveYear& instance();
    void announce(const QString& name) { emit activated(name); }

signals:
    void activated(const QString& name);

private:
    ActiveYear() = default;
};
