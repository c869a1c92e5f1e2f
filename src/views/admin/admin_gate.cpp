/*
 * Hides a screen's body, checks on the database worker whether the signed-in user is an
 * administrator, and then either reveals the body or shows a refusal text.
 */
#include "views/admin/admin_gate.h"

#include "services/admin/admin_access.h"
#include "services/async.h"
#include "services/local_db_service.h"

#include <QLabel>
#include <QLayout>

namespace AdminGate {

void guard(QWidget* screen, QWidget* body, std::function<void()> allowed)
{
    // Hidden before the check is queued, so the body does not show while the answer is pending.
    body->setVisible(false);
    const AdminAccess::Actor actor = AdminAccess::Actor::signedIn();
    auto check = LocalDatabaseService::instance().run(
        [actor](DatabaseHandle& db) { return AdminAccess::isAdministrator(db, actor); });
    whenFinished(screen, check, [screen, body, allowed = std::move(allowed)](QFuture<bool> done) {
        // A check that fails to finish has no value and counts as a refusal.
        const bool ok = valueOf(done).value_or(false);
        if (ok) {
            body->setVisible(true);
            if (allowed)
                allowed();
            return;
        }
        auto* text = new QLabel(AdminAccess::kAdminOnly, body->parentWidget());
        text->setObjectName(QStringLiteral("adminOnlyText"));
        text->setAlignment(Qt::AlignCenter);
        if (QLayout* layout = body->parentWidget() ? body->parentWidget()->layout() : nullptr)
            layout->replaceWidget(body, text);
        text->show();
    });
}

} // namespace AdminGate
