#pragma once

#include "services/async.h"
#include "services/database_handle.h"
#include "services/local_db_service.h"
#include "services/outcome.h"

#include <QDebug>
#include <QFuture>
#include <QPointer>
#include <QStackedWidget>
#include <QString>
#include <QVariant>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

class CustomAppBar;
class QScrollArea;
class QVBoxLayout;

// The pages of a document form screen (sale, purchase, note, quotation,
// order, challan): "Loading..." with a spinner while the masters and the
// stored document are read on the database thread, then the form, a
// frameless scrolling column centred at most 900 wide over the totals footer,
// and the end of its save.
class DocumentPages : public QStackedWidget {
    Q_OBJECT
public:
    // Fills `screen` edge to edge, showing the loading page. With a drawer
    // route the pages sit in the responsive frame with that drawer item lit;
    // without one, under a title bar with a back button and no drawer.
    DocumentPages(QWidget* screen, const std::optional<QString>& drawerRoute);

    // Runs `read(db)` on the database thread, then hands `built` what it read,
    // on the screen and only while the screen exists. A thrown failure lands
    // in the result's `error`; any error is logged after `logText`.
    template <typename Read, typename Built>
    void load(Read read, const QString& logText, Built built)
    {
        using Loaded = std::invoke_result_t<Read&, DatabaseHandle&>;
        auto loaded = LocalDatabaseService::instance().run(std::move(read));
        whenFinished(m_screen, loaded, [logText, built = std::move(built)](QFuture<Loaded> done) mutable {
            QString error;
            Loaded l = valueOf(done, QString(), &error).value_or(Loaded{});
            if (l.error.isEmpty())
                l.error = error;
            if (!l.error.isEmpty())
                qDebug().noquote() << logText + l.error;
            built(l);
        });
    }

    // Starts the form: a scroll area named `scrollName`; the answer is the
    // column to fill with the form's cards.
    QVBoxLayout* beginForm(const QString& scrollName);
    // Closes the column, puts `footer` under the scroll area and adds the form
    // page (not shown yet) under a title bar reading `title`, which it answers.
    CustomAppBar* endForm(QWidget* footer, const QString& title);
    // Shows the form and drops the loading page.
    void showForm();
    // Whether the form's entries differ from what it showed when it opened;
    // a way out asks before it leaves such a form.
    bool hasChangedEntries() const;

    // Which refusals (and failed checks before a save) show red; the rest show plain.
    void setRedRefusal(std::function<bool(const QString&)> isRed) { m_redRefusal = std::move(isRed); }
    // A failed check or a refused save, shown over the screen.
    void showRefusal(const QString& message) const;
    // Ends a save once `saved` finishes, only while the screen exists: `ended`
    // runs first (the screen's saving state clears); done shows the green
    // `successText` and closes the screen with the saved row's id
    // (Navigator::savedResult), or `closeResult` where the save named none; a refusal shows
    // as showRefusal; a failure red after "Error: " (a thrown one first writes
    // the debug line `failureLog` + the error, when given).
    void finishSave(const QFuture<Outcome>& saved, const QString& successText, std::function<void()> ended,
                    const QVariant& closeResult = {}, const QString& failureLog = {});

private:
    QWidget* framed(CustomAppBar* appBar, QWidget* body) const;
    void keepOpeningEntries();

    QWidget* m_screen;
    std::optional<QString> m_drawerRoute;
    std::function<bool(const QString&)> m_redRefusal;
    QWidget* m_body = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_column = nullptr;
    // The form's fields, once built: what a way out compares.
    QPointer<QWidget> m_formColumn;
};
