/*
 * Registers the gallery entries for the print preview of a sale, a quotation and a weighbridge
 * slip, for a document that is not there, and for the share and print dialogs opened over a
 * preview. Rows and ids come from the shared document fixture, and the sale entry extends them to
 * make a longer document. The dialog entries build an ordinary preview first and then open the
 * dialog on it in prepare.
 */
#include "tools/gallery/gallery.h"

#include "platform/print_dialog.h"
#include "platform/share.h"
#include "tests/support/document_fixture.h"
#include "views/sales/print_document_screen.h"
#include "widgets/share_dialog.h"

#include <QPrinter>

namespace F = DocumentFixture;

namespace {
// Keep this above the entries that use it: namespace-scope objects in one source file are
// initialised in the order they are defined.
const QList<QSize> kSizes = {QSize(1280, 720), QSize(420, 800)};

// Twelve lines, a discount and both charges, so the totals show every kind of row.
void seedLongSale(DatabaseHandle& db)
{
    F::seed(db);
    // The fixture's sale must already exist, since this only updates its row.
    db.updateRows("transactions", {{"discount_amount", 100.0}}, "id = ?", {F::kSale});
    // Adds eleven lines, even steps for rice and odd ones for urea. Quantities run from 1 to 11,
    // so the amounts go from 250.5 up to 2755.5.
    for (int i = 0; i < 11; ++i)
        db.insertRow("transaction_items", {{"transaction_id", F::kSale}, {"product_id", i % 2 ? F::kUrea : F::kRice},
                                           {"quantity", 1.0 + i}, {"rate", 250.5}, {"amount", 250.5 * (1 + i)}});
}

// The share dialog over the print preview that opens it.
void openShareDialog(QWidget* screen)
{
    // Allocated on the heap because the dialog has to outlive this function.
    auto* dialog = new ShareDialog({QStringLiteral("/home/user/.cache/Kestro/shared/Document_INV-00001.pdf")},
                                   QStringLiteral("Please find the attached document."), screen);
    dialog->open();
}

// The system print dialog over the print preview, as "Print / Save" opens it.
void openPrintDialog(QWidget* screen)
{
    // The callback ignores its printer and draws nothing.
    PrintDialog::open(screen, QStringLiteral("Document_INV-00001.pdf"), [](QPrinter&) {});
}
} // namespace

KESTRO_GALLERY({.name = "print_sale",
                .make = [] { return new PrintDocumentScreen(QStringLiteral("sale"), F::kSale); },
                .sizes = kSizes,
                .seed = seedLongSale});
KESTRO_GALLERY({.name = "print_quotation",
                .make = [] { return new PrintDocumentScreen(QStringLiteral("quotation"), F::kQuotation); },
                .seed = F::seed});
KESTRO_GALLERY({.name = "print_weighbridge",
                .make = [] { return new PrintDocumentScreen(QStringLiteral("weighbridge"), F::kSlip); },
                .seed = F::seed});
// Without a seed, nothing here writes a sale with this id.
KESTRO_GALLERY({.name = "print_not_found", .make = [] { return new PrintDocumentScreen(QStringLiteral("sale"), 424242); }});
KESTRO_GALLERY({.name = "share_dialog",
                .make = [] { return new PrintDocumentScreen(QStringLiteral("quotation"), F::kQuotation); },
                .sizes = kSizes,
                .seed = F::seed,
                .prepare = openShareDialog});
KESTRO_GALLERY({.name = "print_dialog",
                .make = [] { return new PrintDocumentScreen(QStringLiteral("quotation"), F::kQuotation); },
                .sizes = kSizes,
                .seed = F::seed,
                .prepare = openPrintDialog});
