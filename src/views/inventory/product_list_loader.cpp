/*
 * Fetches the product list for a stock form from one of two sources. Both paths end in the same
 * finish step, which hands over the list if there is one and then stops the form's spinner.
 */
#include "views/inventory/product_list_loader.h"

#include "services/api_service.h"
#include "services/async.h"
#include "services/local_db_service.h"
#include "services/manufacturing_service.h"
#include "widgets/form_frame.h"

#include <QDebug>

#include <optional>

namespace ProductListLoader {

void load(FormFrame* frame, Source source, const QString& failureLog, std::function<void(Rows)> take)
{
    // No value means the read failed and take is not called; an empty list is still handed over.
    // The spinner stops after take, so the form already has its choices by then.
    const auto finish = [frame, take = std::move(take)](std::optional<Rows> products) {
        if (products)
            take(std::move(*products));
        frame->setLoading(false);
    };
    if (source == Source::Facade) {
        whenFinished(frame, ApiService().getApi(QStringLiteral("products")), [finish, failureLog](QFuture<QVariantMap> f) {
            const std::optional<QVariantMap> answer = valueOf(f, failureLog);
            // Covers both a call that gave no answer and an answer that reports failure.
            if (!answer || !isOk(*answer))
                return finish(std::nullopt);
            finish(ApiService::parseSafeList(answer->value(QStringLiteral("data")), QStringLiteral("products")));
        });
        return;
    }
    auto future =
        LocalDatabaseService::instance().run([](DatabaseHandle& db) { return Manufacturing::loadProductChoices(db); });
    whenFinished(frame, future, [finish, failureLog](QFuture<Rows> f) { finish(valueOf(f, failureLog)); });
}

} // namespace ProductListLoader
