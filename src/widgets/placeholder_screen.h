#pragma once

#include <QWidget>

// The page shown for a menu title whose screen is not available yet: a title
// bar with the title (the automatic back arrow once pushed) and, centred, the
// title and "Coming Soon" under a construction sign, so that nobody mistakes
// it for an empty register.
class PlaceholderScreen : public QWidget {
    Q_OBJECT
public:
    explicit PlaceholderScreen(const QString& title, QWidget* parent = nullptr);
    QString title() const { return m_title; }

private:
    QString m_title;
};
