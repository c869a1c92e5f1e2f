#pragma once

#include "services/database_handle.h"

#include <QString>

#include <functional>

class FormFrame;

// The one loader of the product list that a stock form picks from: read off
// the UI thread, handed to the form, a failure logged after the form's own
// text, and the form's spinner stopped either way.
namespace ProductListLoader {

enum class Source {
    Facade,    // the request facade's "products" list (a failed answer hands nothing)
    Catalogue, // Manufacturing::loadProductChoices
};

void load(FormFrame* frame, Source source, const QString& failureLog, std::function<void(Rows)> take);

} // namespace ProductListLoader
