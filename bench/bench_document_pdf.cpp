// A 100-line invoice rendered to PDF bytes (target: within 500 ms), beside
// the bare work of writing the same texts onto PDF pages at fixed places.
#include "platform/document_page.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>

#include <memory>

namespace {

// Fonts and the PDF writer need a GUI application; the benchmarks run headless.
void ensureApp()
{
    static std::unique_ptr<QGuiApplication> app;
    if (QGuiApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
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
    DocumentPage::pageFamilies();
    for (auto _ : state) {
        const QByteArray bytes =
            DocumentPage::pdf(PrintDocument::printable(data, PrintDocument::Kind::Sale), QStringLiteral("Document_INV-00001.pdf"));
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_InvoicePdf100Lines)->Unit(benchmark::kMillisecond);

// The same line texts drawn at fixed places, 30 lines a page, no layout.
void BM_BarePdf100Lines(benchmark::State& state)
{
    ensureApp();
    const PrintDocument::Printable doc = PrintDocument::printable(invoice(100), PrintDocument::Kind::Sale);
    for (auto _ : state) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter p(&writer);
        QFont f;
        f.setFamilies(DocumentPage::pageFamilies());
        f.setPixelSize(10 * writer.resolution() / 72);
        p.setFont(f);
        int row = 0;
        for (const PrintDocument::Printable::Line& l : doc.lines) {
            if (row == 30) {
                writer.newPage();
                row = 0;
            }
            const int y = (60 + 24 * row++) * writer.resolution() / 72;
            p.drawText(QPoint(40 * writer.resolution() / 72, y), l.sn + QLatin1Char(' ') + l.description + QLatin1Char(' ') + l.hsn
                                                                    + QLatin1Char(' ') + l.qty + QLatin1Char(' ') + l.rate
                                                                    + QLatin1Char(' ') + l.amount + QStringLiteral(" ₹"));
        }
        p.end();
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_BarePdf100Lines)->Unit(benchmark::kMillisecond);

} // namespace
