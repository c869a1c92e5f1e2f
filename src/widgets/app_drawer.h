#pragma once

#include <QWidget>

// The navigation drawer: profile header, branch chip and the menu sections.
// Used as the 260-wide sidebar or as the overlay drawer of a page.
class AppDrawer : public QWidget {
    Q_OBJECT
public:
    explicit AppDrawer(const QString& currentRoute, QWidget* parent = nullptr);
    QString currentRoute() const { return m_currentRoute; }

signals:
    // The drawer chose a destination; an overlay closes itself on this.
    void itemChosen();

private:
    QString m_currentRoute;
};
