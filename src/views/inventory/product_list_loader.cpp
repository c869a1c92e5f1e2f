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
    const auto finish = [frame, failureLog, take = std::move(take)](const std::function<std::optional<Rows>()>& read) {
        try {
            if (std::optional<Rows> products = read())
                take(std::move(*products));
        } catch (const std::exception& e) {
            qDebug().noquote() << failureLog + QString::fromUtf8(e.what());
        }
        frame->setLoading(false);
    };
    if (source == Source::Facade) {
        whenFinished(frame, ApiService().getApi(QStringLiteral("products")), [finish](QFuture<QVariantMap> f) {
            finish([&f]() -> std::optional<Rows> {
                const QVariantMap answer = f.result();
                if (!isOk(answer))
                    return std::nullopt;
                return ApiService::parseSafeList(answer.value(QStringLiteral("data")), QStringLiteral("products"));
            });
        });
        return;
    }
    auto future =
        LocalDatabaseService::instance().run([](DatabaseHandle& db) { return Manufacturing::loadProductChoices(db); });
    whenFinished(frame, future, [finish](QFuture<Rows> f) { finish([&f] { return std::optional<Rows>(f.result()); }); });
}

} // namespace ProductListLoader
