/*
 * Paints a summary card by hand: lines of text cells and dividers inside a rounded box, with no
 * child widgets. setLines stores the content and fixes the widget's height from heightForWidth,
 * and resizeEvent does so again when a new width changes the wrapping. Measuring and painting both
 * go through spanAt for a cell's place and fittedFont for its type size, so the height reserved is
 * the height drawn. A change to either helper therefore moves both at once.
 */
#include "widgets/figure_card.h"

#include "ui/icons.h"
#include "ui/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kPad = 16;
constexpr int kFigureCardGap = 8;

QFont fontOf(const QFont& base, const CardText& t)
{
    QFont f = base;
    f.setPixelSize(t.pixelSize);
    f.setBold(t.bold);
    return f;
}

// The type a cell is painted in at `width`: a caption over its figure, or a
// figure alone, gets smaller (to half its size) where a line of it would
// otherwise wrap or be cut on a narrow card; a sentence wraps.
QFont fittedFont(const QFont& base, const CardText& t, int width)
{
    QFont f = fontOf(base, t);
    // A space without a line break marks a sentence, which keeps its full size and wraps.
    if (!t.text.contains(QLatin1Char('\n')) && t.text.contains(QLatin1Char(' ')))
        return f;
    const QStringList lines = t.text.split(QLatin1Char('\n'));
    // Never below 10 pixels: 28 may shrink to 14, but 13 stops at 10 rather than 6. A text set
    // smaller than 10 keeps its size, as the loop below does not run.
    const int smallest = std::max(10, t.pixelSize / 2);
    auto widest = [&lines](const QFont& font) {
        const QFontMetrics fm(font);
        int w = 0;
        for (const QString& l : lines)
            w = std::max(w, fm.horizontalAdvance(l));
        return w;
    };
    // A text still too wide at the smallest size is left to wrap.
    while (f.pixelSize() > smallest && widest(f) > width)
        f.setPixelSize(f.pixelSize() - 1);
    return f;
}

// An icon before a text is a little larger than its letters.
int iconSize(const CardText& t)
{
    return t.icon.isEmpty() ? 0 : t.pixelSize + 6;
}

// The room the icon takes from the text, with its gap.
int iconRoom(const CardText& t)
{
    // For 13 pixel text the icon is 19 pixels and takes 27 with the gap.
    return t.icon.isEmpty() ? 0 : iconSize(t) + 8;
}
} // namespace

FigureCard::FigureCard(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void FigureCard::setColors(const QColor& fill, const QColor& border)
{
    m_fill = fill;
    m_border = border;
    update();
}

void FigureCard::setJoined(bool top, bool bottom)
{
    m_joinedTop = top;
    m_joinedBottom = bottom;
    update();
}

void FigureCard::resizeEvent(QResizeEvent*)
{
    // Wrapped texts need more height on a narrow card.
    if (height() != heightForWidth(width()))
        setFixedHeight(heightForWidth(width()));
}

void FigureCard::setLines(const QList<CardLine>& lines)
{
    m_lines = lines;
    // Without a width yet, 320 stands in; resizeEvent corrects the height later.
    setFixedHeight(heightForWidth(width() > 0 ? width() : 320));
    updateGeometry();
    update();
}

void FigureCard::setCellRights(const QList<int>& rights)
{
    if (rights == m_rights)
        return;
    m_rights = rights;
    update();
}

std::pair<int, int> FigureCard::spanAt(const CardLine& line, int cell, int width) const
{
    const int cells = int(line.cells.size());
    // The given ends, in order: the cells stay under their table's columns,
    // also where the table scrolls sideways and some lie beyond the card
    // (clipped there, as the columns are). Else the shares.
    bool given = m_rights.size() == cells && cells > 0;
    // Ends must strictly rise: {100, 180, 180} is refused and the shares are used.
    for (int i = 1; given && i < cells; ++i)
        given = m_rights.at(i) > m_rights.at(i - 1);
    if (given) {
        // With ends {120, 200} the first cell is 16 to 120 and the second 120 to 200. A first end
        // at or inside the padding pulls the left edge in, so the width stays at least 1.
        const int left = cell == 0 ? std::min(kPad, m_rights.at(0) - 1) : m_rights.at(cell - 1);
        return {left, std::max(1, m_rights.at(cell) - left)};
    }
    int total = 0;
    int before = 0;
    for (int i = 0; i < cells; ++i) {
        const int share = std::max(1, line.cells.at(i).share);
        total += share;
        if (i < cell)
            before += share;
    }
    // Shares count as at least 1, so a zero total means a line without cells.
    if (total == 0)
        return {kPad, width};
    // Both edges come from running sums, so rounding leaves no gap between cells: width 100 with
    // three equal shares gives 33, 33 and 34.
    const int left = width * before / total;
    const int right = width * (before + std::max(1, line.cells.at(cell).share)) / total;
    return {kPad + left, std::max(1, right - left)};
}

QRect FigureCard::cellSpan(const CardLine& line, int cell) const
{
    const auto [left, w] = spanAt(line, cell, width() - 2 * kPad);
    return QRect(left, 0, w, height());
}

QString FigureCard::readable() const
{
    QStringList parts;
    for (const CardLine& line : m_lines)
        for (const CardText& t : line.cells)
            if (!t.text.isEmpty())
                parts << t.text;
    return parts.join(QLatin1Char('|'));
}

int FigureCard::lineHeight(const CardLine& line, int width) const
{
    if (line.divider)
        return 1;
    int h = 0;
    for (int i = 0; i < line.cells.size(); ++i) {
        const CardText& t = line.cells.at(i);
        const int cellWidth = std::max(1, spanAt(line, i, width).second - iconRoom(t));
        const QFontMetrics fm(fittedFont(font(), t, cellWidth));
        // The tall rectangle puts no limit on the height, so the result is that of the wrapped
        // text.
        h = std::max(h, fm.boundingRect(QRect(0, 0, cellWidth, 100000), int(Qt::TextWordWrap | t.align), t.text).height());
    }
    return h;
}

int FigureCard::heightForWidth(int w) const
{
    int h = 2 * kPad;
    // The gap goes before each line but the first: two lines of 17 give 32 + 17 + 8 + 17 = 74.
    for (int i = 0; i < m_lines.size(); ++i)
        h += lineHeight(m_lines[i], w - 2 * kPad) + (i ? kFigureCardGap : 0);
    return h;
}

QSize FigureCard::sizeHint() const
{
    return {320, heightForWidth(width() > 0 ? width() : 320)};
}

void FigureCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, so the one pixel border falls on whole pixels.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, 12, 12);
    const qreal corner = std::min<qreal>(12, box.height() / 2);
    if (m_joinedTop) {
        QPainterPath square;
        square.addRect(QRectF(box.left(), box.top(), box.width(), corner));
        // United into one outline; drawn separately, the square's inner edge would show as a line
        // across the card.
        path = path.united(square);
    }
    if (m_joinedBottom) {
        QPainterPath square;
        square.addRect(QRectF(box.left(), box.bottom() - corner, box.width(), corner));
        path = path.united(square);
    }
    p.fillPath(path, m_fill.isValid() ? m_fill : Theme::surface());
    p.setPen(QPen(m_border.isValid() ? m_border : Theme::border(), 1));
    p.drawPath(path);
    int y = kPad;
    const int width = this->width() - 2 * kPad;
    for (const CardLine& line : m_lines) {
        const int h = lineHeight(line, width);
        if (line.divider) {
            p.setPen(Theme::divider());
            p.drawLine(kPad, y, kPad + width, y);
        } else if (!line.cells.isEmpty()) {
            for (int i = 0; i < line.cells.size(); ++i) {
                const CardText& t = line.cells[i];
                auto [left, w] = spanAt(line, i, width);
                // Fitted to the width less the icon, as in lineHeight, before left and w are moved
                // past the icon below.
                p.setFont(fittedFont(font(), t, std::max(1, w - iconRoom(t))));
                p.setPen(t.color.isValid() ? t.color : Theme::textColor());
                if (!t.icon.isEmpty()) {
                    const int s = iconSize(t);
                    p.drawPixmap(left, y + (h - s) / 2, Icons::pixmap(t.icon, p.pen().color(), s));
                    left += iconRoom(t);
                    w = std::max(1, w - iconRoom(t));
                }
                p.drawText(QRect(left, y, w, h), int(t.align | Qt::AlignVCenter | Qt::TextWordWrap), t.text);
            }
        }
        y += h + kFigureCardGap;
    }
}
