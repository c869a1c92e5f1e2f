/*
 * Gives a master's screen its list and its delete: mount sets the loader, places the page and only
 * then starts the first read, while confirmDelete turns a row's id into a task on the database
 * thread.
 */
#include "views/masters/master_list.h"

#include "services/api_service.h"
#include "services/local_db_service.h"
#include "ui/theme.h"
#include "widgets/register_frame.h"

#include <QPushButton>

namespace MasterList {

void mount(QWidget* screen, RegisterFrame* frame, QWidget* body, const Page& page, std::function<void()> onNew)
{
    // The parser keeps its own copy of the endpoint, since it also runs on later reloads, when
    // `page` may be gone.
    const QString endpoint = page.endpoint;
    frame->setLoader(RegisterFrame::apiLoader(endpoint,
                                              [endpoint](const QVariant& data) {
                                                  return ApiService::parseSafeList(data, endpoint);
                                              }),
                     page.failureLog);
    RegisterFrame::mount(screen, body, page.title, page.title, RegisterFrame::floatingButton(page.newText, std::move(onNew)));
    frame->reload();
}

RegisterCell nameCell(const Row& row, const QString& icon, const QString& unknown)
{
    const QVariant name = row.value(QStringLiteral("name"));
    return RegisterCell::iconText(icon, Brand::green, name.isNull() ? unknown : name.toString(), true);
}

void confirmDelete(RegisterFrame* frame, const QString& title, const QString& text, std::optional<qint64> id,
                   std::function<Outcome(DatabaseHandle&, qint64)> remove, const QString& doneText)
{
    frame->confirmDelete(
        title, text,
        [id, remove = std::move(remove)] {
            // The id is checked before it is dereferenced; `remove` is copied into the task, so
            // the action can run more than once.
            if (!id)
                return RegisterFrame::unreadableId();
            return LocalDatabaseService::instance().run(
                [id = *id, remove](DatabaseHandle& db) { return remove(db, id); });
        },
        doneText);
}

} // namespace MasterList
