/*
 * Lays out a printable document as a stack of blocks and draws it on A4 pages or on one preview
 * sheet. Each block method of Renderer takes a top y and returns the height it used, so callers
 * place the next block by adding that result to y. The same method measures when its painter is
 * null and draws when it is set, which keeps both results equal. paintPages adds page breaks and
 * pins the footer to the page bottom; pdf and print only prepare a painter scaled to points and
 * supply the page turn. previewHeight and paintPreview walk the same blocks without breaks and
 * must stay in step.
 */
#include "platform/document_page.h"

#include <QBuffer>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTextLayout>

#include <algorithm>
#include <stdexcept>

using PrintDocument::Printable;

namespace DocumentPage {

QStringList pageFamilies()
{
    // The static is filled by the first call only, so the fonts are registered once per process.
    // QFontDatabase needs the application object, so that call must come after it has been
    // created.
    static const QStringList families = [] {
        // Loading the OpenType files themselves keeps Qt from picking the
        // Type 1 copies of the same family, which it cannot embed.
        const char* files[] = {
            "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf",
            "/usr/share/fonts/opentype/urw-base35/NimbusSans-Bold.otf",
            "/usr/share/fonts/opentype/urw-base35/NimbusSans-Italic.otf",
            "/usr/share/fonts/opentype/urw-base35/NimbusSans-BoldItalic.otf",
            "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
            "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
        };
        // A font file that is absent is skipped without an error. The family names are returned
        // all the same, and Qt then substitutes whatever font it finds for them.
        for (const char* f : files) {
            if (QFile::exists(QLatin1String(f)))
                QFontDatabase::addApplicationFont(QLatin1String(f));
        }
        return QStringList{QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans")};
    }();
    return families;
}

namespace {

// Thickness of the lines, in the units of the target. Blocks reserve this much room for a line, so
// it counts in the layout as well as in the pen.
constexpr double kRule = 1.5;
// Relative widths of the six table columns. They add up to 13, the divisor written out in
// cellWidth, so changing a weight means changing that number too.
const double kFlex[] = {1, 4, 2, 1.5, 2, 2.5};

// One renderer for both targets: the page (points) and the preview (pixels
// of the sheet). Every block answers its height; with no painter it only
// measures.
class Renderer {
public:
    Renderer(const Printable& doc, bool preview, double x, double width)
        : d(doc), m_preview(preview), m_x(x), m_w(width)
    {
        // The page always uses the fixed families, while the preview follows the application's
        // font and falls back to DejaVu Sans for glyphs that font lacks.
        m_families = preview ? QStringList{QGuiApplication::font().family(), QStringLiteral("DejaVu Sans")} : pageFamilies();
        m_pale = preview ? QColor(0xF1, 0xF5, 0xF9) : QColor(0xEE, 0xEE, 0xEE);
        m_caption = preview ? QColor(0, 0, 0, 138) : QColor(0x61, 0x61, 0x61);
        m_red = preview ? QColor(0xF4, 0x43, 0x36) : QColor(0xD3, 0x2F, 0x2F);
    }

    // Null means measure only. party, wordsTotals and footer swap this for a moment to measure a
    // column and then put it back.
    QPainter* p = nullptr;

    double top() const { return m_x; }

    // h runs down the block as the offset from y, starting with the inset, and optional lines add
    // to it only when they are present. The result includes the closing rule.
    double sellerHeader(double y)
    {
        const double inset = 12;
        const double w = m_w - 2 * inset;
        double h = inset;
        QFont name = font(22, m_preview ? QFont::Black : QFont::Bold);
        if (m_preview)
            name.setLetterSpacing(QFont::AbsoluteSpacing, 1);
        h += text(name, y + h, m_x + inset, w, Qt::AlignHCenter, d.sellerName);
        if (d.sellerAddress)
            h += text(font(12), y + h, m_x + inset, w, Qt::AlignHCenter, *d.sellerAddress);
        if (d.sellerPhone || d.sellerGst) {
            if (m_preview)
                h += 4;
            const QFont a = font(12);
            const QFont b = font(12, QFont::Bold);
            const QString pa = d.sellerPhone ? QStringLiteral("Mob: ") + *d.sellerPhone + QStringLiteral("   ") : QString();
            const QString pb = d.sellerGst ? QStringLiteral("GSTIN: ") + *d.sellerGst : QString();
            const double wa = QFontMetricsF(a).horizontalAdvance(pa);
            const double wb = QFontMetricsF(b).horizontalAdvance(pb);
            const double lh = std::max(QFontMetricsF(a).height(), QFontMetricsF(b).height());
            if (p) {
                // Phone and GSTIN are centred as one unit although they use two fonts. When the
                // pair is wider than the block, the start is held at the left inset instead of
                // moving out past the edge.
                double x = m_x + m_w / 2 - (wa + wb) / 2;
                x = std::max(x, m_x + inset);
                // The extra 1 of width keeps a rounding difference between the measured advance
                // and the layout from wrapping the last word.
                drawText(a, QRectF(x, y + h, wa + 1, lh), Qt::AlignLeft | Qt::AlignVCenter, pa, Qt::black);
                drawText(b, QRectF(x + wa, y + h, wb + 1, lh), Qt::AlignLeft | Qt::AlignVCenter, pb, Qt::black);
            }
            h += lh;
        }
        h += inset;
        return ruleBelow(y, h);
    }

    double titleBand(double y)
    {
        QFont f = font(16, m_preview ? QFont::Black : QFont::Bold);
        if (m_preview)
            f.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
        double h = 6;
        h += text(f, y + h, m_x + 6, m_w - 12, Qt::AlignHCenter, d.title);
        h += 6;
        return ruleBelow(y, h);
    }

    // Two columns share the width 5 to 4: of 528.28 points the left gets about 293.49 and the
    // right 234.79. The taller column sets the height of both, so each is measured before anything
    // is drawn.
    double party(double y)
    {
        const double lw = m_w * 5 / 9;
        const double rw = m_w - lw;
        const double inset = 8;
        // The painter passed in replaces p until the end of the lambda. An early return added here
        // would leave the renderer in the wrong mode, so p must be restored on every way out.
        auto left = [&](QPainter* painter) {
            QPainter* keep = p;
            p = painter;
            double h = inset;
            const double x = m_x + inset;
            // The divider takes the last kRule of the left column, so the text width gives that up
            // besides both insets.
            const double w = lw - 2 * inset - kRule;
            h += text(font(10), y + h, x, w, Qt::AlignLeft, QStringLiteral("Billed To / Party:"), m_caption);
            h += text(font(14, QFont::Bold), y + h, x, w, Qt::AlignLeft, d.partyName);
            if (d.partyPhone)
                h += text(font(12), y + h, x, w, Qt::AlignLeft, QStringLiteral("Phone: ") + *d.partyPhone);
            if (d.partyGst)
                h += text(font(12, QFont::Bold), y + h, x, w, Qt::AlignLeft, QStringLiteral("GSTIN: ") + *d.partyGst);
            p = keep;
            return h + inset;
        };
        auto right = [&](QPainter* painter) {
            QPainter* keep = p;
            p = painter;
            double h = inset;
            const double x = m_x + lw + inset;
            const double w = rw - 2 * inset;
            h += pairLine(y + h, x, w, font(12), d.numberLabel, font(12, QFont::Bold), d.number, Qt::black);
            h += 4;
            h += pairLine(y + h, x, w, font(12), QStringLiteral("Date:"), font(12, QFont::Bold), d.date, Qt::black);
            if (d.validUntil) {
                h += 4;
                h += pairLine(y + h, x, w, font(12), QStringLiteral("Valid Until:"), font(12, QFont::Bold), *d.validUntil, m_red);
            }
            p = keep;
            return h + inset;
        };
        const double h = std::max(left(nullptr), right(nullptr));
        if (p) {
            left(p);
            right(p);
            // The pen is centred on its coordinate; half a rule to the left puts the whole stroke
            // inside the left column.
            vline(m_x + lw - kRule / 2, y, y + h);
        }
        return ruleBelow(y, h);
    }

    // Stacks label and value rows in two equal halves. The last row stands out: bold, shaded and 2
    // larger, so 14 instead of 12 on the page and 16 instead of 14 in the preview. No rows give a
    // height of 0, and no rule closes the block.
    double slip(double y)
    {
        const double inset = 8;
        const double cw = m_w / 2;
        double h = 0;
        for (int i = 0; i < d.slipRows.size(); ++i) {
            const bool last = i == d.slipRows.size() - 1;
            const int size = (m_preview ? 14 : 12) + (last ? 2 : 0);
            const QFont label = font(size, QFont::Bold);
            const QFont value = font(size, last ? QFont::Bold : QFont::Normal);
            const double rh = 2 * inset + std::max(textHeight(label, d.slipRows[i].label, cw - 2 * inset),
                                                   textHeight(value, d.slipRows[i].value, cw - 2 * inset));
            if (p) {
                // The shading goes down before the texts, which it would otherwise cover.
                if (last)
                    p->fillRect(QRectF(m_x, y + h, m_w, rh), m_pale);
                text(label, y + h + inset, m_x + inset, cw - 2 * inset, Qt::AlignLeft, d.slipRows[i].label);
                text(value, y + h + inset, m_x + cw + inset, cw - 2 * inset, Qt::AlignLeft, d.slipRows[i].value);
            }
            h += rh;
        }
        return h;
    }

    // A table row's six cells, each laid out once: measured to place the
    // row, then drawn from the same layouts.
    struct RowLayout {
        // QTextLayout cannot be copied, so rows are passed by reference. One row may be reused for
        // many lines, because layRow sets every cell and the height anew.
        QTextLayout cells[6];
        double height = 0;
        bool header = false;
    };

    void layHeader(RowLayout& row) const
    {
        static const QString labels[] = {QStringLiteral("S.N."), QStringLiteral("Description of Goods"), QStringLiteral("HSN"),
                                         QStringLiteral("Qty"),  QStringLiteral("Rate"),                 QStringLiteral("Amount ₹")};
        Qt::Alignment align[6];
        // The preview centres every heading; the page centres the first, sets the last at the
        // right and the others at the left, matching the cells that layLine places below them.
        for (int c = 0; c < 6; ++c)
            align[c] = m_preview ? Qt::AlignHCenter : (c == 0 ? Qt::AlignHCenter : c == 5 ? Qt::AlignRight : Qt::AlignLeft);
        layRow(row, labels, align, font(m_preview ? 11 : 10, QFont::Bold), true);
    }

    // Lays out item i without drawing it, so that the caller can check the height against the page
    // first. The index must lie within d.lines; it is not checked here.
    void layLine(RowLayout& row, int i) const
    {
        const Printable::Line& l = d.lines[i];
        const QString cells[] = {l.sn, l.description, l.hsn, l.qty, l.rate, l.amount};
        const Qt::Alignment align[] = {Qt::AlignHCenter, Qt::AlignLeft, Qt::AlignLeft, Qt::AlignLeft, Qt::AlignLeft, Qt::AlignRight};
        layRow(row, cells, align, font(m_preview ? 11 : 10), false);
    }

    // The row's height with its rule below.
    double rowHeight(const RowLayout& row) const { return row.height + 2 * cellInset() + kRule; }

    double tableHeader(double y)
    {
        RowLayout row;
        layHeader(row);
        return drawRow(y, row);
    }

    // Lays out and draws in one step for the preview, which has no page end to test against.
    // paintPages takes the two steps apart instead.
    double lineRow(int i, double y)
    {
        RowLayout row;
        layLine(row, i);
        return drawRow(y, row);
    }

    // The words get six tenths of the width and the totals four tenths. As in party, both columns
    // are measured first so that the divider and closing rule fit the taller one.
    double wordsTotals(double y)
    {
        const double lw = m_w * 6 / 10;
        const double rw = m_w - lw;
        const int size = m_preview ? 12 : 10;
        auto left = [&](QPainter* painter) {
            QPainter* keep = p;
            p = painter;
            const double inset = 8;
            const double w = lw - 2 * inset - kRule;
            double h = inset;
            h += text(font(10), y + h, m_x + inset, w, Qt::AlignLeft, QStringLiteral("Amount Chargeable (in words):"), m_caption);
            QFont words = font(12, QFont::Bold);
            words.setItalic(true);
            h += text(words, y + h, m_x + inset, w, Qt::AlignLeft, d.amountInWords);
            p = keep;
            return h + inset;
        };
        auto right = [&](QPainter* painter) {
            QPainter* keep = p;
            p = painter;
            const double x = m_x + lw;
            double h = 0;
            // Each total has 4 of space above and 4 below, which is why the text starts at 4 and 8
            // is added to its height.
            for (const Printable::Pair& row : d.totals)
                h += pairLine(y + h + 4, x + 8, rw - 16, font(size), row.label, font(size, QFont::Bold), row.value, Qt::black) + 8;
            if (p)
                hline(x, x + rw, y + h + kRule / 2);
            // The space of the rule is added whether or not it was drawn, so that measuring and
            // drawing come to the same height.
            h += kRule;
            const QFont band = font(m_preview ? 14 : 12, m_preview ? QFont::Black : QFont::Bold);
            // The 16 is 8 of padding above and 8 below the grand total, matching the offset at
            // which its text is drawn.
            const double bh = 16 + std::max(QFontMetricsF(band).height(), textHeight(band, d.grandTotal, rw - 16));
            if (p) {
                p->fillRect(QRectF(x, y + h, rw, bh), m_pale);
                pairLine(y + h + 8, x + 8, rw - 16, band, QStringLiteral("Grand Total"), band, d.grandTotal, Qt::black);
            }
            h += bh;
            p = keep;
            return h;
        };
        const double h = std::max(left(nullptr), right(nullptr));
        if (p) {
            left(p);
            right(p);
            vline(m_x + lw - kRule / 2, y, y + h);
        }
        // The page closes the block with a rule; the preview does not.
        return m_preview ? h : ruleBelow(y, h);
    }

    double footer(double y)
    {
        const double lw = m_w * 6 / 10;
        const double rw = m_w - lw;
        const double inset = 8;
        // On the page the footer brings its own rule along its top edge, and this offset keeps the
        // contents below it. The preview has no such rule, so nothing is reserved.
        const double top = m_preview ? 0 : kRule;
        auto left = [&](QPainter* painter) {
            QPainter* keep = p;
            p = painter;
            QFont heading = font(m_preview ? 10 : 9, QFont::Bold);
            heading.setUnderline(m_preview);
            const double w = lw - 2 * inset - kRule;
            double h = inset;
            h += text(heading, y + top + h, m_x + inset, w, Qt::AlignLeft, QStringLiteral("Terms & Conditions:"));
            for (const QString& line : d.terms)
                h += text(font(m_preview ? 9 : 8), y + top + h, m_x + inset, w, Qt::AlignLeft, line);
            p = keep;
            return h + inset;
        };
        const QFont forFont = font(m_preview ? 10 : 9, QFont::Bold);
        const QFont signFont = font(m_preview ? 10 : 9);
        const double w = rw - 2 * inset;
        const double forH = textHeight(forFont, d.signatory, w);
        const double signH = textHeight(signFont, QStringLiteral("Authorized Signatory"), w);
        // The tallest of three wins: the terms, a minimum of 80, or the two signature texts with
        // their insets. If those texts are 12 high each they need 16 + 24 = 40, so the minimum
        // decides unless the terms are longer.
        const double h = std::max({left(nullptr), 80.0, 2 * inset + forH + signH});
        if (p) {
            if (!m_preview)
                hline(m_x, m_x + m_w, y + kRule / 2);
            left(p);
            if (m_preview)
                vline(m_x + lw + kRule / 2, y + top, y + top + h);
            else
                vline(m_x + lw - kRule / 2, y + top, y + top + h);
            text(forFont, y + top + inset, m_x + lw + inset, w, Qt::AlignRight, d.signatory);
            // Placed upward from the bottom edge while the signatory's name hangs from the top, so
            // extra height opens up between them as room to sign.
            text(signFont, y + top + h - inset - signH, m_x + lw + inset, w, Qt::AlignRight, QStringLiteral("Authorized Signatory"));
        }
        return top + h;
    }

    // Outlines the given rectangle. The path is moved in by half a rule, 0.75, so the stroke stays
    // inside the rectangle and the content of paintPages can begin exactly one rule in. Pen and
    // brush are restored afterwards.
    void frame(double x, double y, double w, double h)
    {
        if (!p)
            return;
        p->save();
        p->setPen(QPen(Qt::black, kRule));
        p->setBrush(Qt::NoBrush);
        p->drawRect(QRectF(x + kRule / 2, y + kRule / 2, w - kRule, h - kRule));
        p->restore();
    }

private:
    // Made once per size and weight: a page sets thousands of texts in a few fonts.
    const QFont& font(int size, QFont::Weight weight = QFont::Normal) const
    {
        // Size and weight share one number: 12 in bold, weight 700, gives 12700. The weights used
        // here go no higher than 900, so they cannot run into the next size.
        const int key = size * 1000 + int(weight);
        auto it = m_fonts.constFind(key);
        if (it == m_fonts.constEnd())
            it = m_fonts.insert(key, makeFont(size, weight));
        return *it;
    }

    QFont makeFont(int size, QFont::Weight weight) const
    {
        QFont f;
        f.setFamilies(m_families);
        // A pixel size counts in the painter's own units, which the callers scale to points. A
        // point size would be converted by the device's resolution and then scaled a second time.
        f.setPixelSize(size);
        f.setWeight(weight);
        // Unhinted outlines keep fractional advances, so text set at a few
        // pixels scales to print without uneven spacing.
        f.setHintingPreference(QFont::PreferNoHinting);
        f.setStyleStrategy(QFont::PreferOutline);
        return f;
    }

    // Wraps at word boundaries, and inside a word too long for the width,
    // so no text runs over into its neighbour.
    static double lay(QTextLayout& layout, const QFont& f, Qt::Alignment a, double w)
    {
        // Only the horizontal part of the alignment means anything to the layout; drawText deals
        // with vertical centring itself.
        QTextOption option(a & Qt::AlignHorizontal_Mask);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setFont(f);
        layout.setTextOption(option);
        layout.beginLayout();
        double y = 0;
        // createLine takes up the remaining text line by line and returns an invalid line when
        // none is left. Each line is placed under the previous one, so the final y is the height
        // of the text.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // A narrow sheet can leave a width of zero or less after the insets; the floor of 1
            // keeps the width positive.
            line.setLineWidth(std::max(w, 1.0));
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout.endLayout();
        return y;
    }

    // Alignment does not change where lines wrap, so measuring with left alignment holds for every
    // alignment used when drawing.
    static double textHeight(const QFont& f, const QString& s, double w)
    {
        QTextLayout layout(s);
        return lay(layout, f, Qt::AlignLeft, w);
    }

    // Draws at once and needs p to be set, unlike text, which also measures. With vertical
    // centring, a text 14 high in a box of 20 starts 3 below its top.
    void drawText(const QFont& f, const QRectF& r, Qt::Alignment a, const QString& s, const QColor& c)
    {
        QTextLayout layout(s);
        const double h = lay(layout, f, a, r.width());
        double top = r.top();
        if (a & Qt::AlignVCenter)
            top += (r.height() - h) / 2;
        p->setPen(c);
        layout.draw(p, QPointF(r.left(), top));
    }

    // Text wrapped into the width at x, laid out once; answers its height.
    double text(const QFont& f, double y, double x, double w, Qt::Alignment a, const QString& s, const QColor& c = Qt::black)
    {
        QTextLayout layout(s);
        const double h = lay(layout, f, a, w);
        if (p) {
            p->setPen(c);
            layout.draw(p, QPointF(x, y));
        }
        return h;
    }

    // A label at the left and a value at the right of one line.
    double pairLine(double y, double x, double w, const QFont& lf, const QString& label, const QFont& vf, const QString& value,
                    const QColor& valueColor)
    {
        // The value takes its natural width plus 1, up to 60 percent, and the label gets the rest
        // after a gap of 6. With w = 200, a value 50 wide leaves 143 for the label; one 150 wide
        // is held to 120, wraps, and leaves 74.
        const double vw = std::min(QFontMetricsF(vf).horizontalAdvance(value) + 1, w * 0.6);
        const double lw = std::max(w - vw - 6, 1.0);
        const double h = std::max(textHeight(lf, label, lw), textHeight(vf, value, vw));
        if (p) {
            drawText(lf, QRectF(x, y, lw, h), Qt::AlignLeft | Qt::AlignTop, label, Qt::black);
            drawText(vf, QRectF(x + w - vw, y, vw, h), Qt::AlignRight | Qt::AlignTop, value, valueColor);
        }
        return h;
    }

public:
    double cellInset() const { return m_preview ? 6 : 4; }

    // Expects six entries in both cells and align. Each text is wrapped to its column less two
    // insets and the divider, and the tallest cell gives the row its height.
    void layRow(RowLayout& row, const QString* cells, const Qt::Alignment* align, const QFont& f, bool header) const
    {
        row.header = header;
        row.height = 0;
        for (int c = 0; c < 6; ++c) {
            row.cells[c].setText(cells[c]);
            row.height = std::max(row.height, lay(row.cells[c], f, align[c], cellWidth(c) - 2 * cellInset() - kRule));
        }
    }

    // The row must have been laid out before. The returned height equals rowHeight, which
    // paintPages relies on when it tests whether a row still fits.
    double drawRow(double y, RowLayout& row)
    {
        const double h = row.height + 2 * cellInset();
        if (p) {
            if (row.header)
                p->fillRect(QRectF(m_x, y, m_w, h), m_pale);
            double x = m_x;
            for (int c = 0; c < 6; ++c) {
                p->setPen(Qt::black);
                row.cells[c].draw(p, QPointF(x + cellInset(), y + cellInset()));
                x += cellWidth(c);
                // Five dividers separate six columns; the outer edges are left to the frame. Each
                // runs on through the rule below, so the lines of successive rows join without a
                // gap.
                if (c < 5)
                    vline(x - kRule / 2, y, y + h + kRule);
            }
        }
        return ruleBelow(y, h);
    }

private:
    // A column's share of the width: the description, with weight 4 of 13, gets about 162.55 of
    // the page's 528.28 points.
    double cellWidth(int c) const { return m_w * kFlex[c] / 13.0; }

    // Closes a block of height h with a rule and returns the height including it. The rule's room
    // is counted without a painter too.
    double ruleBelow(double y, double h)
    {
        if (p)
            hline(m_x, m_x + m_w, y + h + kRule / 2);
        return h + kRule;
    }

    void hline(double x1, double x2, double y)
    {
        // The pen is set on every call because drawing text changes it. Flat caps end the line
        // exactly at the given points.
        p->setPen(QPen(Qt::black, kRule, Qt::SolidLine, Qt::FlatCap));
        p->drawLine(QPointF(x1, y), QPointF(x2, y));
    }

    void vline(double x, double y1, double y2)
    {
        p->setPen(QPen(Qt::black, kRule, Qt::SolidLine, Qt::FlatCap));
        p->drawLine(QPointF(x, y1), QPointF(x, y2));
    }

    // Held by reference, so the document must outlive the renderer.
    const Printable& d;
    bool m_preview;
    double m_x;
    double m_w;
    QStringList m_families;
    QColor m_pale;
    QColor m_caption;
    QColor m_red;
    // Mutable because const methods such as layLine also ask for fonts and may fill the cache.
    mutable QHash<int, QFont> m_fonts;
};

} // namespace

// The painter must already be scaled to points and stand on a started first page; newPage is
// called only for the pages after it.
int paintPages(QPainter& painter, const Printable& doc, const std::function<void()>& newPage)
{
    // Inside the frame's rule.
    const double x = kMargin + kRule;
    // 595.28 less two margins of 32 and two rules of 1.5 leaves 528.28. Downwards the content runs
    // from 33.5 to 808.39.
    const double w = kPageWidth - 2 * kMargin - 2 * kRule;
    const double top = kMargin + kRule;
    const double bottom = kPageHeight - kMargin - kRule;
    Renderer r(doc, false, x, w);
    r.p = &painter;
    int pages = 1;
    auto startPage = [&] {
        r.frame(kMargin, kMargin, kPageWidth - 2 * kMargin, kPageHeight - 2 * kMargin);
    };
    startPage();

    double y = top;
    y += r.sellerHeader(y);
    y += r.titleBand(y);

    // Measured without a painter.
    Renderer m(doc, false, x, w);
    // The footer hangs from the bottom of the page, so its height must be known before it can be
    // placed. m never receives a painter and serves for such measuring while r draws.
    const double footerH = m.footer(0);

    // A weighbridge slip has no item table or totals and stays on one page.
    if (doc.weighbridge) {
        y += r.slip(y);
        r.footer(bottom - footerH);
        return pages;
    }
    y += r.party(y);
    y += r.tableHeader(y);
    // newPage must come first, or the frame would land on the page just finished. Seller header
    // and title are not repeated, so y returns to the top of the content.
    auto nextPage = [&] {
        newPage();
        ++pages;
        startPage();
        y = top;
    };
    Renderer::RowLayout row;
    for (int i = 0; i < doc.lines.size(); ++i) {
        r.layLine(row, i);
        // Tested before drawing, so a row is not split: at y = 790 a row of 20 would end at 810,
        // beyond 808.39, and moves on to the next page under a fresh table header.
        if (y + r.rowHeight(row) > bottom) {
            nextPage();
            y += r.tableHeader(y);
        }
        y += r.drawRow(y, row);
    }
    const double totalsH = m.wordsTotals(0);
    // Totals and footer stay on one page. If they need 120 and 90, the rows must end by 598.39;
    // otherwise both go to a new page, without a table header.
    if (y + totalsH + footerH > bottom)
        nextPage();
    r.wordsTotals(y);
    r.footer(bottom - footerH);
    return pages;
}

// Adds up the blocks without a painter; y can be 0 throughout because no height depends on it. Any
// change to the blocks or to the gap of 100 must be made in paintPreview as well.
double previewHeight(const Printable& doc, double width)
{
    Renderer m(doc, true, 0, width);
    double h = m.sellerHeader(0) + m.titleBand(0);
    if (doc.weighbridge)
        return h + m.slip(0) + m.footer(0);
    h += m.party(0) + m.tableHeader(0);
    for (int i = 0; i < doc.lines.size(); ++i)
        h += m.lineRow(i, 0);
    return h + m.wordsTotals(0) + 100 + m.footer(0);
}

// Paints from 0,0 downwards on one sheet. The footer follows the content here, after a gap of 100
// or directly after a slip, instead of being pinned to a page bottom.
void paintPreview(QPainter& painter, const Printable& doc, double width)
{
    Renderer r(doc, true, 0, width);
    r.p = &painter;
    double y = 0;
    y += r.sellerHeader(y);
    y += r.titleBand(y);
    if (doc.weighbridge) {
        y += r.slip(y);
        r.footer(y);
        return;
    }
    y += r.party(y);
    y += r.tableHeader(y);
    for (int i = 0; i < doc.lines.size(); ++i)
        y += r.lineRow(i, y);
    y += r.wordsTotals(y);
    r.footer(y + 100);
}

QByteArray pdf(const Printable& doc, const QString& title, int* pages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // The writer gets no margins of its own because paintPages already keeps kMargin free on all
    // sides.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Kestro ERP"));
    QPainter painter;
    if (!painter.begin(&writer))
        throw std::runtime_error("The PDF could not be started");
    painter.setRenderHint(QPainter::Antialiasing);
    // Maps points to device dots: at 1200 dots per inch one point becomes about 16.67. The scale
    // stays in force across page turns, so it is set once.
    const double k = writer.resolution() / 72.0;
    painter.scale(k, k);
    const int n = paintPages(painter, doc, [&writer] { writer.newPage(); });
    // Ending the painter makes the writer complete the PDF, so this must happen before the buffer
    // is closed and the bytes are used.
    painter.end();
    buffer.close();
    if (bytes.isEmpty())
        throw std::runtime_error("The PDF came out empty");
    if (pages)
        *pages = n;
    return bytes;
}

void print(QPrinter& printer, const Printable& doc)
{
    // Puts 0,0 at the corner of the paper rather than of the printable area, as the coordinates of
    // paintPages require.
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        throw std::runtime_error("The printer could not be started");
    painter.setRenderHint(QPainter::Antialiasing);
    const double k = printer.resolution() / 72.0;
    painter.scale(k, k);
    paintPages(painter, doc, [&printer] { printer.newPage(); });
    painter.end();
}

} // namespace DocumentPage
