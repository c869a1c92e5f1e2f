#pragma once

#include <QPointer>
#include <QVariantList>
#include <QWidget>

#include <functional>

// A widget that runs a callback when clicked with the left button and
// released inside it (the drawer's branch chip, the chooser's rows).
class Tappable : public QWidget {
public:
    Tappable(std::function<void()> onTap, QWidget* parent);

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    std::function<void()> m_onTap;
};

// The chooser of the active branch, modal over the whole window: a dialog
// (at most 400 wide, corners of 16) when the window is 850 or wider, else a
// bottom sheet (top corners of 20). Each time its content is built it asks
// the cloud service for the branches; a failed listing leaves the
// head-office row alone.
class BranchSwitcher : public QWidget {
    Q_OBJECT
public:
    using ChooseHandler = std::function<void(qint64 id, const QString& name)>;

    // Opens over the window holding `anchor`. `onChosen` runs after the
    // chooser has closed.
    static BranchSwitcher* open(QWidget* anchor, qint64 activeBranchId, ChooseHandler onChosen);

    bool isDialog() const { return m_dialog; }
    bool isLoading() const { return m_loading; }
    QWidget* panel() const { return m_panel; }
    // Closes without a choice.
    void dismiss();
    // Chooses a row, as a tap on it does.
    void choose(qint64 id, const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    BranchSwitcher(QWidget* window, qint64 activeBranchId, ChooseHandler onChosen);
    void buildContent();
    void showBranches(const QVariantList& rows);
    void place();

    qint64 m_activeId;
    ChooseHandler m_onChosen;
    bool m_dialog;
    bool m_loading = true;
    QWidget* m_panel;
    QWidget* m_content = nullptr;
};
