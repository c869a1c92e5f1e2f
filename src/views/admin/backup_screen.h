#pragma once

#include <QWidget>

class QPushButton;

// Makes a checked, private copy of the books and hands it to the share layer;
// the copy is removed from the private folder once the share closes.
class BackupScreen : public QWidget {
    Q_OBJECT
public:
    explicit BackupScreen(QWidget* parent = nullptr);

    bool isBusy() const { return m_busy; }
    void generateAndDownloadBackup();

private:
    void setBusy(bool busy);

    bool m_busy = false;
    QPushButton* m_button;
};
