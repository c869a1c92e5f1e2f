/*
 * Builds invoices and slips in memory, renders them through DocumentPage to PDF, printer or
 * preview, and reads the result back with the poppler tools or by looking at pixels. Most PDF
 * checks take the same path: invoice() or a hand-made PrintData, then writePdf(), then poppler()
 * and a search in its text. The later tests cover Share and ShareDialog: file names, the private
 * folder, and the save and open steps, with test hooks in place of the user's choices. All tests
 * share one temporary folder, which goes away with the test object.
 */
#include "platform/document_page.h"
#include "platform/share.h"
#include "services/sale_service.h"
#include "support/test_env.h"
#include "widgets/share_dialog.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace PrintDocument;

namespace {

PrintData invoice(int lines)
{
    PrintData d;
    d.title = QStringLiteral("TAX INVOICE");
    d.tenant = {{"business_name", "Shree Ganesh Traders"}, {"address", "12 Mandi Road, Karnal"}, {"phone", "9812345678"},
                {"gst_no", "06ABCDE1234F1Z5"}};
    d.doc = {{"invoice_no", "INV-00001"}, {"date", "2026-01-05"}, {"party_name", "Ramesh Kumar"}, {"party_phone", "9876543210"},
             {"subtotal", 1000.0}, {"cgst_amount", 45.0}, {"sgst_amount", 45.0}, {"total_amount", 1180.0}};
    // The number is padded to three digits, so 7 becomes "Item 007". Without padding, a search for
    // "Item 1" would also find "Item 10", and the exact counts in longDocument would fail.
    for (int i = 1; i <= lines; ++i)
        d.items.append({{"product_name", QStringLiteral("Item %1").arg(i, 3, 10, QLatin1Char('0'))}, {"hsn_code", "1006"},
                        {"unit", "Kg"}, {"quantity", 2.0}, {"rate", 500.0}, {"amount", 1000.0}});
    d.charges = {{{"charge_name", "Freight"}, {"type", "Addition"}, {"amount", 50.0}}};
    return d;
}

// Runs a poppler tool on a file and answers its standard output.
QString poppler(const QString& tool, const QStringList& args)
{
    // Failure is answered as text rather than thrown: a tool that does not start, runs past 30
    // seconds or exits with an error yields "<pdfinfo failed: ...>". The caller's comparison then
    // fails, and where it prints the text, the tool's own error is shown.
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(tool, QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestDocumentPage : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // Renders, writes the bytes under a fresh numbered name and answers the path. An empty path
    // means the file could not be opened or was written short. The page count is passed on through
    // the pointer, which callers may leave null.
    QString writePdf(const PrintData& data, Kind kind, int* pages = nullptr)
    {
        const QByteArray bytes = DocumentPage::pdf(printable(data, kind), QStringLiteral("Document_INV-00001.pdf"), pages);
        const QString path = dir.filePath(QStringLiteral("doc_%1.pdf").arg(++m_files));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return {};
        // Closing flushes the buffered bytes; before that, the copy below or an outside tool could
        // see an incomplete file.
        f.close();
        // KESTRO_KEEP_PDF=folder keeps the files for a look with pdftoppm.
        const QString keep = qEnvironmentVariable("KESTRO_KEEP_PDF");
        // QFile::copy does not overwrite, so a doc_1.pdf already in the folder stays as it is.
        if (!keep.isEmpty())
            QFile::copy(path, QDir(keep).filePath(QFileInfo(path).fileName()));
        return path;
    }
    // Raised before each use, so the first file is doc_1.pdf and no later test replaces an earlier
    // one's file.
    int m_files = 0;

private slots:
    void initTestCase()
    {
        // Test mode moves the standard paths away from the user's own, so the files written by the
        // Share tests do not land in the real cache folder.
        QStandardPaths::setTestModeEnabled(true);
        // A skip in initTestCase skips the whole class, including tests that never call poppler.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("poppler-utils is not installed");
    }

    // The text of the page reads back, rupee signs included.
    void pdfText()
    {
        int pages = 0;
        const QString path = writePdf(invoice(2), Kind::Sale, &pages);
        QCOMPARE(pages, 1);
        // The -layout option keeps text of one printed row together, and the final "-" sends the
        // result to standard output, where poppler() reads it.
        const QString text = poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
        // Several expected texts differ from the input on purpose: the business name is in
        // capitals, 2026-01-05 reads 05 Jan 2026, the quantity carries its unit, and 1180.0 is
        // also spelled out in words.
        for (const char* expected : {"SHREE GANESH TRADERS", "12 Mandi Road, Karnal", "Mob: 9812345678", "GSTIN: 06ABCDE1234F1Z5",
                                     "TAX INVOICE", "Billed To / Party:", "Ramesh Kumar", "Phone: 9876543210", "INV-00001",
                                     "05 Jan 2026", "Description of Goods", "Amount ₹", "Item 001", "2.0 Kg", "500.0",
                                     "1000.0", "Freight (+)", "CGST", "SGST", "Grand Total", "₹1180.0",
                                     "One Thousand One Hundred Eighty Rupees Only", "Terms & Conditions:",
                                     "For Shree Ganesh Traders", "Authorized Signatory"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        // The invoice holds only CGST and SGST amounts, so no IGST row may be printed.
        QVERIFY(!text.contains(QStringLiteral("IGST")));
    }

    // A 60-line GST invoice saved by the program prints every figure to the
    // paisa: no binary fraction of a sum reaches the page.
    void savedInvoicePrintsNoFigureBeyondThePaisa()
    {
        // Unlike the other tests, this one goes through the database: the sale is saved, then
        // loaded by the id in the outcome, so the figures printed are those the services worked
        // out and stored.
        TestEnv env;
        const qint64 party = env.insert("accounts", Row{{"name", "Ramesh Kumar"}, {"type", "Customer"}});
        const qint64 rice = env.insert("products", Row{{"name", "Rice"}, {"unit", "Kg"}});
        SaleService::SaleEntry sale;
        sale.accountId = party;
        sale.date = QDate(2026, 1, 5);
        sale.invoiceNo = QStringLiteral("INV-60");
        sale.isGstBill = true;
        const double gst[] = {5, 12, 18};
        // Rounding to two decimals and parsing back gives the double a typed figure would give,
        // 10.38 for i = 1. A quantity of 1.5 makes amounts that need rounding: 1.5 × 10.01 is
        // 15.015. The three tax rates take turns, 20 lines each.
        for (int i = 0; i < 60; ++i)
            sale.items.append(SaleService::SaleItem{rice, 1.5, QString::number(10.01 + 0.37 * i, 'f', 2).toDouble(), gst[i % 3]}); // as typed
        const Outcome saved = env.db([&](DatabaseHandle& db) { return SaleService::saveSale(db, sale, 1); });
        QVERIFY2(saved.isDone(), qPrintable(saved.message));
        const std::optional<PrintData> data =
            env.db([&](DatabaseHandle& db) { return PrintDocument::load(db, QStringLiteral("sale"), saved.id, 1); });
        QVERIFY(data);
        const QString path = writePdf(*data, Kind::Sale);
        const QString text = poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
        QVERIFY(text.contains(QStringLiteral("Grand Total")));
        // Matches a digit, a point and at least three decimals: 15.015 is caught, 15.02 is not.
        // The matched figure becomes the failure message.
        const QRegularExpressionMatch long_ = QRegularExpression(QStringLiteral("\\d\\.\\d{3,}")).match(text);
        QVERIFY2(!long_.hasMatch(), qPrintable(long_.captured()));
    }

    // Every font is embedded as a subset: Nimbus Sans for the text, DejaVu Sans for ₹.
    void pdfFonts()
    {
        const QString path = writePdf(invoice(1), Kind::Sale);
        const QString fonts = poppler(QStringLiteral("pdffonts"), {path});
        // The first two rows of pdffonts are the column titles and a line of dashes. With no font
        // at all nothing would remain, so the emptiness check keeps the loop from passing without
        // having tested a row.
        const QStringList rows = fonts.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
        QVERIFY2(!rows.isEmpty(), qPrintable(fonts));
        bool nimbus = false;
        bool dejavu = false;
        for (const QString& row : rows) {
            // A type such as "CID TrueType" holds a blank itself, so positions counted from the
            // front would shift from font to font. The object ID takes two columns, which is why
            // counting from the end works.
            const QStringList cols = row.simplified().split(QLatin1Char(' '));
            // name type [encoding] emb sub uni object ID: the emb column is fifth from the end.
            QVERIFY2(cols.size() >= 6 && cols.at(cols.size() - 5) == QLatin1String("yes"), qPrintable(row));
            nimbus = nimbus || row.contains(QLatin1String("NimbusSans"));
            dejavu = dejavu || row.contains(QLatin1String("DejaVuSans"));
        }
        QVERIFY2(nimbus, qPrintable(fonts));
        QVERIFY2(dejavu, qPrintable(fonts));
        // Type 3 fonts describe glyphs as drawing procedures; finding none shows the text was set
        // in real font programs.
        QVERIFY(!fonts.contains(QLatin1String("Type 3")));
    }

    // A long document goes on over further pages: the table header repeats,
    // every line is there once, and the totals and footer follow the last line.
    void longDocument_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("pages");
        // The line counts sit on different sides of the page breaks: 12 lines fit with the totals,
        // 20 fit but push the totals to page two, and 40 break the table itself. A change of row
        // height or margins can move these limits.
        QTest::newRow("fits one page") << 12 << 1;
        QTest::newRow("totals move to a page of their own") << 20 << 2;
        QTest::newRow("lines go on to a second page") << 40 << 2;
        QTest::newRow("hundred lines") << 100 << 4;
    }
    void longDocument()
    {
        QFETCH(int, lines);
        QFETCH(int, pages);
        int painted = 0;
        const QString path = writePdf(invoice(lines), Kind::Sale, &painted);
        QCOMPARE(painted, pages);
        // The count reported by the painter is checked against the one in the file, so neither can
        // be wrong alone. The line break in the pattern keeps 1 from matching 10.
        QVERIFY(poppler(QStringLiteral("pdfinfo"), {path}).contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages))));
        const QString all = poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
        // Exactly one hit per line catches both a line lost at a page break and one printed again
        // on the next page.
        for (int i = 1; i <= lines; ++i)
            QCOMPARE(all.count(QStringLiteral("Item %1").arg(i, 3, 10, QLatin1Char('0'))), 1);
        // The options -f and -l with the same number limit the text to one page, so each part can
        // be tied to its place.
        for (int page = 1; page <= pages; ++page) {
            const QString n = QString::number(page);
            const QString text = poppler(QStringLiteral("pdftotext"), {QStringLiteral("-f"), n, QStringLiteral("-l"), n, path,
                                                                       QStringLiteral("-")});
            // Every page that carries lines repeats the table's header.
            QCOMPARE(text.contains(QStringLiteral("Description of Goods")), text.contains(QStringLiteral("Item ")));
            // Totals and signature belong to the last page and the business name to the first. On
            // a one-page document all three are therefore expected together.
            QCOMPARE(text.contains(QStringLiteral("Grand Total")), page == pages);
            QCOMPARE(text.contains(QStringLiteral("Authorized Signatory")), page == pages);
            QCOMPARE(text.contains(QStringLiteral("SHREE GANESH TRADERS")), page == 1);
        }
    }

    // No tenant is given, so the slip must fall back to "COMPANY NAME" and "For Company". The
    // absent texts belong to the invoice layout and must not leak into this kind.
    void weighbridgePdf()
    {
        PrintData d;
        d.title = QStringLiteral("WEIGHBRIDGE SLIP");
        d.doc = {{"slip_no", "WB-42"}, {"vehicle_no", "HR05CD5678"}, {"gross_weight", 120.5}, {"tare_weight", 20.0},
                 {"net_weight", 100.5}};
        const QString text =
            poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), writePdf(d, Kind::Weighbridge), QStringLiteral("-")});
        for (const char* expected : {"COMPANY NAME", "WEIGHBRIDGE SLIP", "Slip Number:", "WB-42", "Net Weight:", "100.5 Qtl",
                                     "For Company", "Terms & Conditions:"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        for (const char* absent : {"Billed To", "Grand Total", "Amount Chargeable", "Description of Goods"})
            QVERIFY2(!text.contains(QString::fromUtf8(absent)), absent);
    }

    // The printer gets the same pages as the file.
    void printerPages()
    {
        QPrinter printer(QPrinter::HighResolution);
        // With PDF output the QPrinter writes to a file, so no real printer is needed. The file
        // name, format and page size must be set before print() starts painting.
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString path = dir.filePath(QStringLiteral("printed.pdf"));
        printer.setOutputFileName(path);
        printer.setPageSize(QPageSize(QPageSize::A4));
        DocumentPage::print(printer, printable(invoice(40), Kind::Sale));
        const QString info = poppler(QStringLiteral("pdfinfo"), {path});
        // Two pages is also what longDocument expects for 40 lines.
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))), qPrintable(info));
        QVERIFY2(info.contains(QStringLiteral("(A4)")), qPrintable(info));
        QVERIFY(poppler(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}).contains(QStringLiteral("₹1180.0")));
    }

    // The preview measures what it paints.
    void previewHeight()
    {
        const Printable shortDoc = printable(invoice(1), Kind::Sale);
        const Printable longDoc = printable(invoice(30), Kind::Sale);
        const double h1 = DocumentPage::previewHeight(shortDoc, 636);
        const double h30 = DocumentPage::previewHeight(longDoc, 636);
        QVERIFY(h1 > 300);
        // The two documents differ by 29 lines, and each must add more than 20 units on average,
        // so the taller one gains over 580.
        QVERIFY(h30 > h1 + 29 * 20);
        // One row is added because the height may be fractional: 512.4 needs 513 rows.
        QImage img(636, int(h1) + 1, QImage::Format_ARGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        DocumentPage::paintPreview(p, shortDoc, 636);
        p.end();
        // The signatory line sits in the last rows of the sheet.
        bool inked = false;
        // Looks for any pixel that is not white in the bottom 30 rows, right of x = 400, and stops
        // at the first. If the measured height were well beyond what is painted, this strip would
        // be blank.
        for (int y = int(h1) - 30; y < int(h1) && !inked; ++y)
            for (int x = 400; x < 636 && !inked; ++x)
                inked = img.pixelColor(x, y) != QColor(Qt::white);
        QVERIFY(inked);
    }

    // A description longer than its cell wraps inside it, word or no word.
    void longTextsWrap_data()
    {
        QTest::addColumn<QString>("description");
        QTest::newRow("words") << QString("Basmati Rice ").repeated(20);
        QTest::newRow("one long word") << QString(200, QLatin1Char('W'));
    }
    void longTextsWrap()
    {
        QFETCH(QString, description);
        PrintData shortLine = invoice(1);
        PrintData longLine = invoice(1);
        longLine.items[0]["product_name"] = description;
        // Both documents are the same except for the product name, so the difference in height is
        // what wrapping adds to that single row.
        const double extra = DocumentPage::previewHeight(printable(longLine, Kind::Sale), 636)
                             - DocumentPage::previewHeight(printable(shortLine, Kind::Sale), 636);
        QVERIFY2(extra > 3 * 11, qPrintable(QString::number(extra)));
        // Wrapping puts line breaks where the description has blanks, or inside the long word, so
        // white space is removed from both sides before comparing. The text must then be there
        // whole, with nothing cut off.
        const QString text =
            poppler(QStringLiteral("pdftotext"), {writePdf(longLine, Kind::Sale), QStringLiteral("-")}).remove(QRegularExpression("\\s"));
        QVERIFY(text.contains(QString(description).remove(QLatin1Char(' '))));
    }

    void shareFileNames_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("file");
        // Expected names show the rules: separators, blanks and other unusual characters become
        // underscores, leading dots go, and the number is cut at 80 characters. "../../x" turns
        // into ".._.._x", then "_.._x" after the prefix. If nothing is left, the underscore goes
        // too, giving "Document.pdf".
        QTest::newRow("plain") << "INV-12345678" << "Document_INV-12345678.pdf";
        QTest::newRow("parent folders") << "../../x" << "Document__.._x.pdf";
        QTest::newRow("slash") << "a/b" << "Document_a_b.pdf";
        QTest::newRow("hidden") << ".hidden" << "Document_hidden.pdf";
        QTest::newRow("only dots") << "..." << "Document.pdf";
        QTest::newRow("empty") << "" << "Document.pdf";
        QTest::newRow("blanks and unicode") << "INV 1/₹" << "Document_INV_1__.pdf";
        QTest::newRow("backslash and colon") << "C:\\x" << "Document_C__x.pdf";
        QTest::newRow("300 characters") << QString(300, QLatin1Char('7')) << QStringLiteral("Document_%1.pdf").arg(QString(80, QLatin1Char('7')));
    }
    void shareFileNames()
    {
        QFETCH(QString, number);
        QFETCH(QString, file);
        QCOMPARE(Share::fileNameFor(number), file);
    }

    // Save a copy offers the shared file's own kind: a backup is no PDF.
    void shareSaveFilter_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("filter");
        QTest::newRow("pdf") << "/x/Document_INV-1.pdf" << "PDF files (*.pdf)";
        QTest::newRow("backup") << "/x/Kestro_Offline_Backup_1.db" << "DB files (*.db)";
        QTest::newRow("no suffix") << "/x/README" << "All files (*)";
    }
    void shareSaveFilter()
    {
        QFETCH(QString, path);
        QFETCH(QString, filter);
        QCOMPARE(Share::saveFilterFor(path), filter);
    }

    // The shared file lands in a 0700 folder of ours and replaces an earlier one.
    void shareWrite()
    {
        // Both calls use the same hostile-looking number, so they must give one path inside the
        // folder, and the later bytes must win.
        const QString first = Share::writeFile(Share::fileNameFor(QStringLiteral("../../x")), "first");
        const QString second = Share::writeFile(Share::fileNameFor(QStringLiteral("../../x")), "second");
        QCOMPARE(first, second);
        const QFileInfo folder(QFileInfo(first).absolutePath());
        QCOMPARE(folder.absoluteFilePath(), Share::folder());
        QVERIFY(folder.absoluteFilePath().startsWith(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)));
        // On a machine whose cache location itself lies under the temporary folder, the first
        // condition cannot hold, so the second one lets it pass.
        QVERIFY(!folder.absoluteFilePath().startsWith(QDir::tempPath() + QLatin1Char('/')) ||
                QStandardPaths::writableLocation(QStandardPaths::CacheLocation).startsWith(QDir::tempPath()));
        // The mask keeps only the bits for group and others; an empty result means that nobody but
        // the owner has access.
        QCOMPARE(folder.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                         QFile::WriteOther | QFile::ExeOther),
                 QFile::Permissions());
        QFile f(second);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("second"));
        // writeFile itself must refuse a name that leads out of the folder, even when the caller
        // did not go through fileNameFor.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, Share::writeFile(QStringLiteral("../escape.pdf"), "x"));
    }

    // "Save a copy…" copies the file where the user chose; "Open" hands it to the viewer.
    void shareDialog()
    {
        const QString file = Share::writeFile(QStringLiteral("Document_S-1.pdf"), "pdf bytes");
        ShareDialog dialog({file}, QStringLiteral("Please find the attached document."));
        const QString target = dir.filePath(QStringLiteral("copy.pdf"));
        QString suggested;
        // The hook answers in place of the user and records the suggested path. It holds
        // references to local variables, so it must be removed before this function returns.
        Share::setSaveTargetForTests([&](const QString& s) {
            suggested = s;
            return target;
        });
        QCOMPARE(dialog.saveCopy(), target);
        QVERIFY(suggested.endsWith(QStringLiteral("/Document_S-1.pdf")));
        QFile copy(target);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), QByteArray("pdf bytes"));
        // An empty answer stands for a user who chose no target; saveCopy must then answer an
        // empty path too.
        Share::setSaveTargetForTests([](const QString&) { return QString(); });
        QCOMPARE(dialog.saveCopy(), QString());
        QString opened;
        Share::setOpenerForTests([&](const QString& path) {
            opened = path;
            return true;
        });
        QVERIFY(dialog.openFile());
        QCOMPARE(opened, file);
        QVERIFY(dialog.findChild<QWidget*>(QStringLiteral("saveACopy")));
        QVERIFY(dialog.findChild<QWidget*>(QStringLiteral("open")));
        // The hooks belong to Share and not to the dialog, so they would outlive this test with
        // references to locals that are gone.
        Share::setSaveTargetForTests({});
        Share::setOpenerForTests({});
    }
};

QTEST_MAIN(TestDocumentPage)
#include "tst_document_page.moc"
