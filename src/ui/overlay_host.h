#pragma once

#include <QDialog>
#include <QEvent>
#include <QPointer>

#include <functional>

class QFrame;

// The one way a dialog or pick-list is presented: drawn inside the window of
// its opener, over a dimmed backdrop, with a framed and shadowed panel either
// centred (a dialog) or along the bottom edge (a sheet). No native window and
// so no native title bar; it needs no compositor.
//
// It is a QDialog so that open(), accept(), reject(), finished() and Escape
// behave as for any dialog; it is a child widget of the window, not a window.
// While it shows, Tab stays inside it and the shortcuts of the screen beneath
// do not fire.
class OverlayHost : public QDialog {
    Q_OBJECT
public:
    enum class Placement { Centre, Sheet };

    struct Options {
        Placement placement = Placement::Centre;
        // Centre: the panel's width at most this, its height at most maxHeight
        // (0: the panel's own height). Sheet: full width, sheetFraction of the
        // height (0: the panel's own height).
        int maxWidth = 420;
        int minWidth = 0;
        int maxHeight = 0;
        double sheetFraction = 0.0;
        // A click on the backdrop closes it as "Cancel" does.
        bool closeOnBackdrop = true;
    };

    // Opens over the window of `anchor` (or, without one, as a frameless
    // window of its own). Deleted when it closes.
    OverlayHost(QWidget* anchor, Options options);
    ~OverlayHost() override;

    const Options& options() const { return m_options; }
    // The framed card to fill; its layout is the caller's.
    QWidget* panel() const { return m_panel; }
    // Puts a panel of the caller's own (which paints its own shape) in place
    // of the card; the host takes it.
    void setPanel(QWidget* panel);
    // Where the panel sits now, in the host's coordinates.
    QRect panelGeometry() const;
    // Places the panel again (after its content changed size).
    void place();

    // The backdrop's colour over the window.
    static QColor backdropColor();
    // Sent to the window when a panel shows, moves or hides there, so that
    // what floats over the window (a notice) can place itself again.
    static QEvent::Type panelChangedEvent();

    // Escape, the backdrop, ✕ and Cancel close through here: a sheet holding
    // changed entries (Navigator::setEntriesCheck) asks "Discard changes?"
    // first, and stays open on "Keep editing".
    void reject() override;
    // Every close ends here; what this opened closes with it.
    void done(int result) override;

    // Whether it closed because what opened it went away.
    bool isDropped() const { return m_dropped; }
    // Closes every panel opened from `area` or from inside it (a screen
    // leaving the stack), and the panels opened from those, without a word:
    // their answers (finished, accepted, rejected) reach nobody, since they
    // were for what is going away.
    static void closeOpenedFrom(QWidget* area);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    bool focusNextPrevChild(bool next) override;

private:
    void drop();
    void tellWindow();
    int hiddenContentHeight() const;
    void growToContent(int height, int most, const std::function<QRect(int)>& at);

    Options m_options;
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_anchor;
    QWidget* m_panel = nullptr;
    QPointer<QWidget> m_focusBefore;
    bool m_discardAgreed = false;
    bool m_dropped = false;
    bool m_windowGoing = false;
};
