#pragma once

#include "services/local_db_service.h"
#include "services/outcome.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <utility>

class QApplication;
class QFutureWatcherBase;
class QWidget;

// A save in flight over `area` (a form, a sheet, a dialog): from begin() to
// end() its window takes no click but on a way out, and no key: what is typed
// waits in the one holder of typed keys (HeldKeys) and goes on once the save's
// answer is shown. A way out asked meanwhile (the back arrow, a drawer row,
// closing the window, signing out) waits for the end too: it goes on without
// a question where the save was done and asks as ever where it was refused.
// The hold lasts as long as the save does, however long that is.
//
// A form's save shell begins and ends one itself (FormFrame, the document
// forms); every other write a screen waits for goes through HeldWrite below.
// A dialog or sheet whose button goes grey while the database answers its
// click gets one without a line of its own, but no write relies on that.
class SaveHold : public QObject {
    Q_OBJECT
public:
    // Begins the hold over `area`; none where no keyboard handling is installed.
    static SaveHold* begin(QWidget* area);
    // The answer is shown: the held keys and ways out go on once this turn of
    // the event loop is over (a done save has closed its form by then).
    void end();

    QWidget* area() const { return m_area; }
    QWidget* window() const { return m_window; }
    // Where the focus goes back after a refusal: where the save found it,
    // else the button that began it.
    QWidget* focusBefore() const { return m_focusBefore; }
    QWidget* button() const { return m_button; }
    // Whether the save was pressed from a text entry (Space then types, not presses).
    bool typingBefore() const { return m_typingBefore; }
    // Begun by a press of `button` from `focus`: the focus had moved off the
    // greyed button before the hold began.
    void setPressed(QWidget* button, QWidget* focus);
    bool isEnding() const { return m_ending; }
    // Where the focus waited once the hold began: the form, or what the form hands it to.
    QWidget* heldFocus() const { return m_heldFocus; }

private:
    explicit SaveHold(QWidget* area);

    QPointer<QWidget> m_area;
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_focusBefore;
    QPointer<QWidget> m_heldFocus;
    // The button whose press began it (greyed while it runs): the focus goes
    // back to it after a refusal, so Enter tries again.
    QPointer<QWidget> m_button;
    bool m_typingBefore = false;
    bool m_ending = false;
};

// The one home of keys typed ahead. It holds them for one of two reasons:
// - an opening (a screen, form, sheet or dialog) that is not ready yet: the
//   keys wait for its loads and its first field (KeyboardNav::holdTypedKeys);
// - a save in flight (SaveHold): the keys wait for its answer; a key that
//   would press the save again (Enter, Space off a text entry) is dropped.
// Either way an input method's text waits among the keys, and they go on in
// order, each to the focus of its moment; a key that starts another hold
// hands the rest to it. An Enter held down on a save belongs to that press:
// its repeats reach nothing until it is let go, during the save or after.
namespace HeldKeys {
void install(QApplication& app);
// Holds the keys for `area` opening; `waitTurn` also waits for the event
// loop's turn (a menu's action run after the menu closed).
void forOpening(QWidget* area, bool waitTurn);
// The save in flight in the window of `w`, if any.
SaveHold* saveIn(const QWidget* w);
// Runs `then` once the save in flight in the window of `w` has ended and true;
// false (and nothing runs) when none is in flight.
bool afterSave(const QWidget* w, std::function<void()> then);
// Marks `w` as a way out (a back arrow, a drawer's row or sign-out): a click
// on it reaches it during a save, and what it asks waits for the save's end.
void setWayOut(QWidget* w);
// Heard from every whenFinished and runLoad on the UI thread.
void loadStarted(QObject* context, QFutureWatcherBase* watcher);
} // namespace HeldKeys

// The road of every write that a screen, sheet or dialog waits for, outside
// the form shells: `area` is held (SaveHold) from the moment the write is
// asked until `answered` has shown its outcome, however the write began (a
// button, a question's answer, a key) and whether or not a button went grey.
// `answered` runs from the event loop and only while `area` lives; a work
// that threw answers Saving::failure, logged after `failureLog`.
namespace HeldWrite {
using Answered = std::function<void(const Outcome&)>;
namespace Detail {
// `written`'s answer to `answered` over `area`, then `hold` ends.
void answer(SaveHold* hold, QWidget* area, const QFuture<Outcome>& written, Answered answered,
            const QString& failureLog);
} // namespace Detail

// Holds `area` while `written` runs (a write already started, such as a
// facade save's).
inline void whenDone(QWidget* area, const QFuture<Outcome>& written, Answered answered, const QString& failureLog = {})
{
    Detail::answer(SaveHold::begin(area), area, written, std::move(answered), failureLog);
}

// Starts `write` (Outcome(DatabaseHandle&)) on the database thread, `area`
// held before it is asked.
template <typename Write>
void run(QWidget* area, Write&& write, Answered answered, const QString& failureLog = {})
{
    SaveHold* hold = SaveHold::begin(area);
    const QFuture<Outcome> written = LocalDatabaseService::instance().run(std::forward<Write>(write));
    Detail::answer(hold, area, written, std::move(answered), failureLog);
}
} // namespace HeldWrite
