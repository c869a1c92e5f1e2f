/*
 * Runs a document form screen as a stack that starts with a loading page at index 0 and gains the
 * form at index 1. The order is beginForm, filling the returned column, endForm, then showForm,
 * because beginForm leaves its half-built widgets in members that endForm assembles and clears.
 * Showing the form also records its entries, which hasChangedEntries later compares against. A
 * save ends in finishSave, which reports the outcome and closes the screen on success.
 */
#include "widgets/document_pages.h"

#include "ui/keyboard_nav.h"
#include "ui/navigator.h"
#include "ui/notice.h"
#include "widgets/custom_app_bar.h"
#include "widgets/responsive_layout.h"
#include "widgets/save_ending.h"
#include "widgets/spinner.h"
#include "widgets/typed_entries.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr int formWidth = 900;

// Centres `inner` at most maxWidth wide.
QWidget* centred(QWidget* inner, int maxWidth)
{
    // With no alignment set, the layout centres a widget that has reached its maximum width: in
    // 1000 pixels, a 900 wide form leaves 50 on each side.
    auto* outer = new QWidget;
    auto* lay = new QHBoxLayout(outer);
    lay->setContentsMargins(0, 0, 0, 0);
    inner->setMaximumWidth(maxWidth);
    lay->addWidget(inner, 1);
    return outer;
}
} // namespace

DocumentPages::DocumentPages(QWidget* screen, const std::optional<QString>& drawerRoute)
    : QStackedWidget(screen), m_screen(screen), m_drawerRoute(drawerRoute)
{
    auto* lay = new QVBoxLayout(screen);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(this, 1);
    addWidget(framed(new CustomAppBar(QStringLiteral("Loading..."), {}, !m_drawerRoute), centredSpinner()));
}

QWidget* DocumentPages::framed(CustomAppBar* appBar, QWidget* body) const
{
    if (m_drawerRoute)
        return new ResponsiveLayout(body, *m_drawerRoute, appBar, nullptr);
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(appBar);
    l->addWidget(body, 1);
    return w;
}

// The widgets made here have no parent until endForm puts them together, so each beginForm needs
// its endForm.
QVBoxLayout* DocumentPages::beginForm(const QString& scrollName)
{
    m_body = new QWidget;
    auto* bodyLay = new QVBoxLayout(m_body);
    bodyLay->setContentsMargins(0, 0, 0, 0);
    bodyLay->setSpacing(0);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(scrollName);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_content = new QWidget;
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(20, 16, 20, 24);
    m_column->setSpacing(14);
    return m_column;
}

CustomAppBar* DocumentPages::endForm(QWidget* footer, const QString& title)
{
    // Keeps the cards at the top when the form is shorter than the scroll area.
    m_column->addStretch();
    m_scroll->setWidget(centred(m_content, formWidth));
    auto* bodyLay = static_cast<QVBoxLayout*>(m_body->layout());
    bodyLay->addWidget(m_scroll, 1);
    bodyLay->addWidget(centred(footer, formWidth));

    auto* appBar = new CustomAppBar(title, {}, !m_drawerRoute);
    addWidget(framed(appBar, m_body));
    // The column is remembered in a QPointer, which turns null if the form is deleted;
    // hasChangedEntries then answers false.
    m_formColumn = m_content;
    m_body = nullptr;
    m_scroll = nullptr;
    m_content = nullptr;
    m_column = nullptr;
    return appBar;
}

// Call once, after endForm: page 0 must still be the loading page and page 1 the form. Removing
// the loading page moves the form to index 0.
void DocumentPages::showForm()
{
    QWidget* loadingPage = widget(0);
    setCurrentIndex(1);
    // removeWidget only takes the page out of the stack, so it has to be deleted separately.
    removeWidget(loadingPage);
    delete loadingPage;
    // The keyboard starts in the form's first field.
    if (auto* scroll = currentWidget()->findChild<QScrollArea*>())
        KeyboardNav::focusFirstIn(scroll->widget());
    keepOpeningEntries();
}

void DocumentPages::keepOpeningEntries()
{
    // The form as shown, for the ways out to compare against.
    if (m_formColumn)
        TypedEntries::watch(m_formColumn);
}

bool DocumentPages::hasChangedEntries() const
{
    return m_formColumn && TypedEntries::changed(m_formColumn);
}

void DocumentPages::showRefusal(const QString& message) const
{
    const bool red = m_redRefusal && m_redRefusal(message);
    Notice::show(m_screen, message, red ? NoticeKind::Error : NoticeKind::Info);
}

void DocumentPages::finishSave(const QFuture<Outcome>& saved, const QString& successText, std::function<void()> ended,
                               const QVariant& closeResult, const QString& failureLog)
{
    whenFinished(m_screen, saved,
                 [this, successText, ended = std::move(ended), closeResult, failureLog](QFuture<Outcome> done) {
                     const Outcome outcome = outcomeOf(done, failureLog);
                     // Runs before the outcome is looked at, so the saving state clears after a
                     // refusal or failure too. It is called unchecked and must not be empty.
                     ended();
                     if (SaveEnding::report(m_screen, outcome, successText,
                                            [this](const QString& refusal) { showRefusal(refusal); })) {
                         if (Navigator* nav = Navigator::of(m_screen))
                             nav->pop(outcome.id > 0 ? Navigator::savedResult(outcome.id) : closeResult);
                     }
                 });
}
