#pragma once

#include <QHash>
#include <QPointer>
#include <QStackedWidget>
#include <QVariant>

#include <functional>
#include <optional>

// The stack of screens in the root window. A pushed screen can close with a
// result, which reaches the callback given at push; closing by the back
// arrow gives an empty result. The focus then goes back to what had it when
// the screen was pushed (a register's row or its New button). A screen that
// leaves the stack is deleted, so answers bound to it (whenFinished(screen,
// ...)) are dropped.
class Navigator : public QStackedWidget {
    Q_OBJECT
public:
    using ResultHandler = std::function<void(const QVariant&)>;

    explicit Navigator(QWidget* parent = nullptr);

    // The navigator holding `w`, or the application's root navigator.
    static Navigator* of(const QWidget* w);
    static Navigator* root();
    static void setRoot(Navigator* n);

    void push(QWidget* screen, ResultHandler onResult = {});
    // What a form hands back once it saved: the saved row's id, so that the
    // register it came from can make that row its current one (true where
    // the save named no row: either reads as true).
    static QVariant savedResult(qint64 id);
    // The saved row's id in such a result; none for any other result.
    static std::optional<qint64> savedId(const QVariant& result);
    // Closes the top screen; false when it is the only one.
    bool pop(const QVariant& result = {});
    // Replaces the top screen; fadeMs > 0 fades the new one in.
    void replace(QWidget* screen, int fadeMs = 0);
    // Makes `screen` the only entry of the stack.
    void pushAndClear(QWidget* screen);

    // The screens behind the named destinations, given by the app at start:
    // the shared widgets ask for a destination and never build a screen.
    struct Routes {
        std::function<QWidget*()> dashboard;
        std::function<QWidget*()> signIn;
        std::function<QWidget*(const QString& title)> titled;
    };
    static void setRoutes(Routes routes);

    // The shell's destinations, for pieces that must not build screens
    // themselves (the drawer): a fresh dashboard alone on the stack, the
    // sign-in screen alone, or the screen of a catalogue title pushed (the
    // placeholder page for a title without one; "Dashboard" is the dashboard).
    void openDashboard();
    void openSignIn();
    void openTitle(const QString& title);

    // The ways out of a form or sheet. A widget holding typed entries (a
    // form's column, a sheet's panel) tells whether they differ from what it
    // opened with; every way out asks the navigator before it leaves, and
    // while anything it would close holds changed entries, "Discard changes?"
    // is asked first ("Keep editing" holds the focus, so Enter keeps the
    // work). Nothing is asked where nothing typed would be lost, and `go`
    // then runs at once.
    static void setEntriesCheck(QWidget* holder, std::function<bool()> changed);
    // Whether a widget at or under `area` holds entries that differ from what they opened with.
    static bool holdsChangedEntries(const QWidget* area);
    // What a way out closes: the top screen (the back arrow, a form's CANCEL),
    // the forms on top (a drawer row: they close, then the row's screen
    // opens) or everything in the window (the dashboard, signing out, closing
    // the window).
    enum class Leaving { Top, Forms, All };
    // Runs `go` once leaving is agreed: at once when nothing changed would be
    // lost, else on "Discard". Forms on top are closed before `go`.
    void leave(Leaving what, std::function<void()> go);
    // Asks as `leave` does about what `area` holds, for ways out that are
    // not the navigator's own (the window's close, a sheet's).
    static void leaveArea(QWidget* area, std::function<void()> go);
    // The back arrow's way out: asks, then closes the top screen.
    void popAsking();
    // A drawer row's way out: asks, closes the forms on top, then opens `title`.
    void openTitleAsking(const QString& title);

    bool canPop() const { return count() > 1; }
    QWidget* top() const { return count() ? widget(count() - 1) : nullptr; }
    QList<QWidget*> screens() const;

signals:
    void stackChanged();

private:
    void showScreen(QWidget* screen, int fadeMs); // not show(): that would hide QWidget::show()
    void dispose(QWidget* screen, const QVariant& result, bool notify);
    // The screens on top that hold typed entries: a drawer row closes them.
    QList<QWidget*> formsOnTop() const;

    QHash<QWidget*, ResultHandler> m_handlers;
    // What had the focus when each screen was pushed: it has it again when the screen closes.
    QHash<QWidget*, QPointer<QWidget>> m_openers;
};
