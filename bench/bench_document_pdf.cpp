// A 100-line invoice rendered to PDF bytes (target: within 500 ms), beside
// the bare work of writing the same texts in the same fonts onto PDF pages
// at fixed places.
#include "platform/document_page.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QPageLayout>
#include <QPdfWriter>

#include <memory>

namespace {

// Fonts and the PDF writer need a GUI application; the benchmarks run headless.
void ensureApp()
{
    // The static owner keeps the application alive until the process ends, so a second benchmark
    // finds it still standing.
    static std::unique_ptr<QGuiApplication> app;
    // Qt allows one application object per process, so one that already exists is used as it is.
    if (QGuiApplication::instance())
        return;
    // A platform already set in the environment stays in force. This has to come before the
    // constructor below, which reads the variable to choose its platform plugin.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication holds argc by reference and goes on using argv, so the count, the name and
    // the array must live as long as it does; plain locals would dangle after the return.
    static int argc = 1;
    static char name[] = "kestro_bench";
    static char* argv[] = {name, nullptr};
    app = std::make_unique<QGuiApplication>(argc, argv);
}

PrintDocument::PrintData invoice(int lines)
{
    PrintDocument::PrintData d;
    d.title = QStringLiteral("TAX INVOICE");
    d.tenant = {{"business_name", "Shree Ganesh Traders"}, {"address", "12 Mandi Road, Karnal"}, {"phone", "9812345678"},
                {"gst_no", "06ABCDE1234F1Z5"}};
    // Fixed figures that fit 100 lines: 2 x 500 is 1000 a line, and 100 of them make the subtotal
    // of 100000. Another value of `lines` leaves them unchanged.
    d.doc = {{"invoice_no", "INV-00001"}, {"date", "2026-01-05"}, {"party_name", "Ramesh Kumar"},
             {"subtotal", 100000.0}, {"cgst_amount", 2500.0}, {"sgst_amount", 2500.0}, {"total_amount", 105000.0}};
    for (int i = 1; i <= lines; ++i)
        d.items.append({{"product_name", QStringLiteral("Basmati Rice 1121 lot %1").arg(i)}, {"hsn_code", "1006"},
                        {"unit", "Kg"}, {"quantity", 2.0}, {"rate", 500.0}, {"amount", 1000.0}});
    d.charges = {{{"charge_name", "Freight"}, {"type", "Addition"}, {"amount", 50.0}}};
    return d;
}

void BM_InvoicePdf100Lines(benchmark::State& state)
{
    ensureApp();
    const PrintDocument::PrintData data = invoice(100);
    // The result is dropped: calling it here keeps any work done on a first call out of the timed
    // loop.
    DocumentPage::pageFamilies();
    for (auto _ : state) {
        // Turning the data into its printable form is part of the measured time here, while the
        // bare benchmark does it once before its loop.
        const QByteArray bytes =
            DocumentPage::pdf(PrintDocument::printable(data, PrintDocument::Kind::Sale), QStringLiteral("Document_INV-00001.pdf"));
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_InvoicePdf100Lines)->Unit(benchmark::kMillisecond);

// The same texts in the same fonts (regular, bold, bold italic, with the
// rupee sign's fallback), each drawn once at a fixed place: the seller, the
// title, the party, the table's header and each line's six cells, 30 lines a
// page, the totals, the amount in words, the terms and the signatory. No
// measuring, wrapping or rules.
void BM_BarePdf100Lines(benchmark::State& state)
{
    ensureApp();
    const PrintDocument::Printable doc = PrintDocument::printable(invoice(100), PrintDocument::Kind::Sale);
    const auto font = [](int size, QFont::Weight weight, bool italic = false) {
        QFont f;
        f.setFamilies(DocumentPage::pageFamilies());
        // In pixels, because the painter is scaled below so that one unit is a point: size 10
        // comes out 10 points high. A size in points would be scaled twice.
        f.setPixelSize(size);
        f.setWeight(weight);
        f.setItalic(italic);
        return f;
    };
    const QFont regular = font(10, QFont::Normal), bold = font(10, QFont::Bold), words = font(12, QFont::Bold, true);
    const QFont name = font(22, QFont::Bold), title = font(16, QFont::Bold);
    // Left edges in points, in the order of the header's labels and of each line's cells; the
    // three arrays must keep the same order and length.
    const double columns[] = {40, 80, 300, 360, 420, 480};
    for (auto _ : state) {
        QByteArray bytes;
        // Bytes, buffer, writer and painter are declared in this order so that they are destroyed
        // in reverse, each while the one it writes to still exists.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        // Zero margins put the origin at the corner of the sheet. The layout is set before the
        // painter begins, since a later change would apply only from the next page.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
        QPainter p(&writer);
        // Device dots per point: at 1200 dots an inch this is 16.67, so the coordinates below can
        // be given in points on every page.
        const double k = writer.resolution() / 72.0;
        p.scale(k, k);
        const auto put = [&p](const QFont& f, double x, double y, const QString& text) {
            p.setFont(f);
            p.drawText(QPointF(x, y), text);
        };
        put(name, 200, 50, doc.sellerName);
        put(regular, 200, 70, doc.sellerAddress.value_or(QString()));
        put(regular, 200, 85, QStringLiteral("Mob: ") + doc.sellerPhone.value_or(QString()));
        put(bold, 320, 85, QStringLiteral("GSTIN: ") + doc.sellerGst.value_or(QString()));
        put(title, 240, 110, doc.title);
        put(regular, 40, 135, QStringLiteral("Billed To / Party:"));
        put(bold, 40, 150, doc.partyName);
        put(regular, 360, 135, doc.numberLabel);
        put(bold, 460, 135, doc.number);
        put(regular, 360, 150, QStringLiteral("Date:"));
        put(bold, 460, 150, doc.date);
        int row = 0;
        double y = 180;
        // Captures y by reference and moves it on: a header at 180 leaves the first line at 202.
        const auto header = [&] {
            const QString labels[] = {QStringLiteral("S.N."), QStringLiteral("Description of Goods"), QStringLiteral("HSN"),
                                      QStringLiteral("Qty"),  QStringLiteral("Rate"),                 QStringLiteral("Amount ₹")};
            for (int c = 0; c < 6; ++c)
                put(bold, columns[c], y, labels[c]);
            y += 22;
        };
        header();
        for (const PrintDocument::Printable::Line& l : doc.lines) {
            // Tested before a line is drawn, so a new page starts only when there is a line to put
            // on it. A hundred lines fill pages of 30, 30, 30 and 10.
            if (row == 30) {
                writer.newPage();
                row = 0;
                y = 60;
                header();
            }
            const QString* cells[] = {&l.sn, &l.description, &l.hsn, &l.qty, &l.rate, &l.amount};
            for (int c = 0; c < 6; ++c)
                put(regular, columns[c], y, *cells[c]);
            y += 22;
            ++row;
        }
        // Placed from y before the loop below moves it, so the words start level with the first
        // total.
        put(regular, 40, y + 20, QStringLiteral("Amount Chargeable (in words):"));
        put(words, 40, y + 36, doc.amountInWords);
        // Each total moves y down by 16. From y = 302, two totals land at 322 and 338, and the
        // grand total at 334 + 30 = 364.
        for (const PrintDocument::Printable::Pair& t : doc.totals) {
            put(regular, 360, y + 20, t.label);
            put(bold, 480, y + 20, t.value);
            y += 16;
        }
        put(bold, 360, y + 30, QStringLiteral("Grand Total"));
        put(bold, 480, y + 30, doc.grandTotal);
        put(bold, 40, 760, QStringLiteral("Terms & Conditions:"));
        for (int i = 0; i < doc.terms.size(); ++i)
            put(regular, 40, 775 + 12 * i, doc.terms[i]);
        put(bold, 420, 760, doc.signatory);
        put(regular, 420, 800, QStringLiteral("Authorized Signatory"));
        // Ending the painter completes the PDF, so the bytes are whole before they are handed
        // over.
        p.end();
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_BarePdf100Lines)->Unit(benchmark::kMillisecond);

} // namespace
