#pragma once

#include "services/print_document.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QPainter;
class QPrinter;

// The printed page of a document, drawn by one routine on any paint device:
// the PDF file, the printer and the on-screen preview. The page works in
// points on A4 with margins of 32; a document longer than one page goes on
// over further pages, where the items table repeats its header and the
// totals, words and footer follow the last line.
namespace DocumentPage {

inline constexpr double kPageWidth = 595.28;
inline constexpr double kPageHeight = 841.89;
inline constexpr double kMargin = 32;

// Paints the pages onto `p`, whose coordinates are points with the page's
// top-left corner at 0,0. `newPage` starts the next page. Returns the number
// of pages painted.
int paintPages(QPainter& p, const PrintDocument::Printable& doc, const std::function<void()>& newPage);

// The preview: the same blocks as one sheet of content `width`, with the
// preview's sizes. previewHeight gives the height paintPreview uses.
double previewHeight(const PrintDocument::Printable& doc, double width);
void paintPreview(QPainter& p, const PrintDocument::Printable& doc, double width);

// The PDF bytes of the document, titled `title`. Throws std::runtime_error
// when the PDF cannot be produced. `pages` receives the page count.
QByteArray pdf(const PrintDocument::Printable& doc, const QString& title, int* pages = nullptr);

// Paints the document onto a printer set up for A4.
void print(QPrinter& printer, const PrintDocument::Printable& doc);

// The font families of the page: Nimbus Sans (Helvetica's metrics), with
// DejaVu Sans for the rupee sign. Loaded from the system's font files once.
QStringList pageFamilies();

} // namespace DocumentPage
