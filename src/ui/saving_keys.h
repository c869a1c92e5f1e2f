#pragma once

#include <QKeyEvent>
#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class Navigator;
class QWidget;

// Keys typed while a save runs. The save's button goes grey and Qt would hand
// its focus to the next field, where a second Enter opens that field's list;
// so the focus waits on the saving form itself, and what is typed waits too,
// as for an opening. When the save has ended, the keys go on in order to what
// the save left in front of the clerk: the form again after a refusal (the
// focus back where it was), else the screen beneath once it is ready. A key
// that would press the save button again (Enter, or Space off a text entry)
// is dropped: a second press saves nothing and opens nothing, nor does an
// Enter held down that goes on repeating after the save has ended.
class SavingKeys : public QObject {
    Q_OBJECT
public:
    // Starts holding the keys of the window of `area`, the form that saves.
    // The hold ends by release(); when `area` is gone first, its keys reach nothing.
    static SavingKeys* hold(QWidget* area);
    // The save has ended and its answer is shown: the keys go on once the
    // current turn of the event loop is over (a done save has closed its form by then).
    void release();

    // How long a save may hold the keys at most; then they go on as they are.
    static constexpr int kLimitMs = 15000;
    // How long an Enter held down after the save may go on repeating unheard.
    static constexpr int kRepeatMs = 3000;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit SavingKeys(QWidget* area);
    bool pressesAgain(const QKeyEvent* key) const;
    bool dropsRepeat(const QKeyEvent* key);
    void handOn();
    void stop();

    QPointer<QWidget> m_area;
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_focusBefore;
    QPointer<Navigator> m_navigator;
    bool m_typingBefore = false;
    std::vector<std::unique_ptr<QKeyEvent>> m_keys;
    bool m_holding = true;
    bool m_releasing = false;
    // An Enter dropped here is still held down: its repeats are dropped too.
    bool m_enterDown = false;
};
