/*
 * Loads the dashboard figures on the database thread and shows them as a page that is built anew
 * at each change of state. HomeScreenState holds the figures, a loading flag and a generation
 * number by which the result of an overtaken load is dropped. Its changed signal runs
 * HomeScreen::rebuild, which shows a spinner, the dashboard, or an error with a retry button. The
 * build methods turn the figure map into cards, and one of two layout functions places these in
 * one or two columns. The text and card widgets work out their lines, type size and height from
 * the width they are given, because the page has no horizontal scroll bar.
 */
#include "views/core/home_screen.h"

#include "ui/active_year.h"
#include "ui/theme.h"
#include "services/async.h"
#include "services/clock.h"
#include "services/dashboard.h"
#include "services/format.h"
#include "services/local_db_service.h"
#include "services/preferences.h"
#include "ui/icons.h"
#include "ui/theme.h"
#include "widgets/spinner.h"

#include <QApplication>
#include <QDebug>
#include <QFontMetrics>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// ---------------------------------------------------------------- state

HomeScreenState::HomeScreenState(QObject* parent) : QObject(parent)
{
    // A year activated elsewhere only renames the year held with the figures; it starts no new
    // load.
    connect(&ActiveYear::instance(), &ActiveYear::activated, this, &HomeScreenState::setFinancialYear);
}

void HomeScreenState::initState()
{
    loadDashboard();
}

QString HomeScreenState::fmt(const QVariant& value)
{
    return Format::money(Dashboard::amount(value));
}

double HomeScreenState::chartPeak(const QVariantMap& charts)
{
    // Sales and purchases share one peak, so their bars can be compared. Starting from 0 means
    // negative amounts cannot lower it: sales of 100 and 400 with purchases of 250 give 400.
    double peak = 0;
    for (const char* key : {"sales", "purchases"}) {
        for (const QVariant& v : charts.value(QString::fromLatin1(key)).toList())
            peak = std::max(peak, Dashboard::amount(v));
    }
    // With no amount above zero the peak would be 0; 1.0 keeps it usable as a divisor.
    return peak == 0 ? 1.0 : peak;
}

double HomeScreenState::barHeight(const QVariant& value, double peak)
{
    const double v = Dashboard::amount(value);
    // Zero and negative amounts get no bar at all, and the peak test keeps the division below
    // valid for callers that bring their own peak.
    if (v <= 0 || peak <= 0)
        return 0;
    // Linear scale: an amount of 100 against a peak of 400 gets a quarter of kBarMaxHeight.
    return v / peak * kBarMaxHeight;
}

void HomeScreenState::loadDashboard()
{
    // The figures of the last good load stay in m_dashboard while the new one runs, so a load that
    // fails still leaves something to show.
    m_loading = true;
    // The slot runs inside this emit, so the spinner page is in place before any of the work below
    // begins.
    emit changed();
    // Each call takes the next number and thereby makes every load still running stale. The number
    // travels with the job and is compared when its result comes back.
    const int generation = ++m_generation;

    // The preference read may throw here, before any future exists.
    try {
        // Read again at each load, so a changed name shows after a refresh. The fallback serves
        // only when no name is stored; a stored empty name stays empty.
        m_userName = Preferences::getString(QString::fromLatin1(PrefKeys::name)).value_or(QStringLiteral("Admin User"));
    } catch (const std::exception& e) {
        // No other load has started since the number was taken, so fail accepts it and ends the
        // loading state.
        fail(generation, QString::fromUtf8(e.what()));
        return;
    }

    // One pass over the tables on the database thread: a million ledger lines
    // neither freeze the window nor sit in memory as row maps.
    const int year = Clock::now().date().year();
    // Delivered from the event loop even when the load has already ended, so
    // the caller always sees the loading state first.
    whenFinished(this, LocalDatabaseService::instance().run([year](DatabaseHandle& db) { return Dashboard::load(db, year); }),
                 [this, generation](const QFuture<QVariantMap>& done) { finishLoad(generation, done); });
}

void HomeScreenState::finishLoad(int generation, const QFuture<QVariantMap>& done)
{
    QString error;
    // On failure the optional comes back empty and the message is in error.
    std::optional<QVariantMap> figures = valueOf(done, QString(), &error);
    // Failure is handled before the generation test, so that the error of an overtaken load is
    // still logged; fail makes the same test itself before it touches the state.
    if (!figures) {
        fail(generation, error);
        return;
    }
    // If refresh runs twice, the loads are numbered 1 and 2. When the result of 1 arrives,
    // m_generation is already 2, so it is dropped and the loading state lasts until 2 ends.
    if (generation != m_generation)
        return;
    // The new map replaces the old one whole, including a year name that setFinancialYear put in
    // meanwhile.
    m_dashboard = std::move(*figures);
    m_loading = false;
    emit changed();
}

void HomeScreenState::setFinancialYear(const QString& name)
{
    // Before the first good load there is nothing to rename, and an unchanged name would only cost
    // a rebuild of the whole page.
    if (!m_dashboard || m_dashboard->value(QStringLiteral("financial_year")).toString() == name)
        return;
    m_dashboard->insert(QStringLiteral("financial_year"), name);
    // During a load the spinner is on screen and the year chip is not, and the end of the load
    // emits changed in any case.
    if (!m_loading)
        emit changed();
}

void HomeScreenState::fail(int generation, const QString& error)
{
    // Logged ahead of the generation test, so that errors of overtaken loads leave a trace too.
    qDebug().noquote() << QStringLiteral("Offline Dashboard Error: ") + error;
    if (generation != m_generation)
        return;
    // m_dashboard is left alone: after a failed refresh the former figures come back, and the
    // error page appears only if no load has succeeded yet.
    m_loading = false;
    emit changed();
}

// ---------------------------------------------------------------- figure card title

CardTitle::CardTitle(const QString& text, QWidget* parent, int maxLines) : QLabel(text, parent), m_maxLines(maxLines) {}

// Breaks a title into lines by filling each with as many words as fit. Painting, the height and
// the test for a title that reads whole all go through here, so they agree on where the lines
// break. A maxLines of 0 or less sets no limit. With room for "Receivable" but not for "Receivable
// (Market)", the result is two lines, or one cut line if maxLines is 1.
QStringList CardTitle::linesFor(const QString& text, const QFontMetrics& metrics, int width, int maxLines)
{
    // A text that fits is returned untouched, with its repeated spaces; past this point the words
    // are joined again by single spaces.
    if (metrics.horizontalAdvance(text) <= width)
        return {text};
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Reached by a text of nothing but spaces that is wider than the room, or by an empty text
    // when the margins leave a negative width.
    if (words.isEmpty())
        return {};
    // Measured as below: a line judged to fit is never cut.
    const auto fit = [&](const QString& line) {
        return metrics.horizontalAdvance(line) <= width ? line : metrics.elidedText(line, Qt::ElideRight, width);
    };
    // Each line takes as many words as fit (at least one); the last line
    // allowed takes the rest, and whatever a line cannot hold is cut.
    QStringList lines;
    qsizetype next = 0;
    while (next < words.size()) {
        // This is the last line allowed, so all the remaining words go on it and fit cuts what is
        // too long.
        if (maxLines > 0 && lines.size() == maxLines - 1) {
            lines.append(fit(words.mid(next).join(QLatin1Char(' '))));
            break;
        }
        // The first word is taken without measuring. That moves next forward on each pass, so the
        // loop ends even where no word fits.
        QString line = words.at(next++);
        for (; next < words.size(); ++next) {
            const QString longer = line + QLatin1Char(' ') + words.at(next);
            if (metrics.horizontalAdvance(longer) > width)
                break;
            line = longer;
        }
        // Only a line made of one over-long word can still be too wide here; fit shortens it with
        // an ellipsis.
        lines.append(fit(line));
    }
    return lines;
}

bool CardTitle::readsWhole(const QString& text, const QFontMetrics& metrics, int width, int maxLines)
{
    const QStringList lines = linesFor(text, metrics, width, maxLines);
    // Covers a text on one line that has repeated spaces of its own, which the comparison below
    // would see as different.
    if (lines.size() == 1 && lines.first() == text)
        return true;
    // A cut line carries an ellipsis, so the lines joined again differ from the text. The text is
    // reduced to single spaces first, because linesFor drops the extra ones.
    return lines.join(QLatin1Char(' ')) == text.split(QLatin1Char(' '), Qt::SkipEmptyParts).join(QLatin1Char(' '));
}

QStringList CardTitle::shownLines() const
{
    return linesFor(text(), fontMetrics(), contentsRect().width(), m_maxLines);
}

bool CardTitle::readsWholeIn(int width) const
{
    // The type size comes from the style sheet and reaches fontMetrics only when the widget is
    // polished. Measured earlier, the title would be judged by the default font.
    ensurePolished();
    const QMargins m = contentsMargins();
    return readsWhole(text(), fontMetrics(), width - m.left() - m.right(), m_maxLines);
}

int CardTitle::heightForWidth(int width) const
{
    // A layout may ask for the height before the title is first shown, so the style's font has to
    // be in place here too.
    ensurePolished();
    const QMargins m = contentsMargins();
    // At least one line is counted, so a title without words keeps the height of a line. Two lines
    // at a line spacing of 15 and no margins give 30.
    const qsizetype lines =
        std::max<qsizetype>(1, linesFor(text(), fontMetrics(), width - m.left() - m.right(), m_maxLines).size());
    return int(lines) * fontMetrics().lineSpacing() + m.top() + m.bottom();
}

QSize CardTitle::sizeHint() const
{
    ensurePolished();
    const QMargins m = contentsMargins();
    // Asks for the whole text on one line; wrapping comes into play when the layout grants less
    // than that.
    return {fontMetrics().horizontalAdvance(text()) + m.left() + m.right(),
            fontMetrics().lineSpacing() + m.top() + m.bottom()};
}

QSize CardTitle::minimumSizeHint() const
{
    // Its widest word, so that no word is cut where the row has room to
    // share; a word of more than 16 letters or so may be.
    ensurePolished();
    const QFontMetrics metrics = fontMetrics();
    int widest = 0;
    for (const QString& word : text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(word));
    const QMargins m = contentsMargins();
    // The cap stops one very long word from holding the row wide. At an average character of 7
    // pixels it is 112, so a word of 150 may be squeezed to 112 and then cut.
    return {std::min(widest, 16 * metrics.averageCharWidth()) + m.left() + m.right(), sizeHint().height()};
}

void CardTitle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    const QStringList lines = shownLines();
    const QRect r = contentsRect();
    const int step = fontMetrics().lineSpacing();
    // The block of lines is centred as a whole: two lines of 15 in a height of 40 start 5 below
    // the top.
    int y = r.top() + (r.height() - int(lines.size()) * step) / 2;
    for (const QString& line : lines) {
        // Only the horizontal part of the label's alignment counts, since the vertical place is
        // already settled by y.
        p.drawText(QRect(r.left(), y, r.width(), step), int(alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter,
                   line);
        y += step;
    }
}

// ---------------------------------------------------------------- figures

FitLabel::FitLabel(const QString& text, int pixelSize, int leastPixelSize, int weight)
    : QLabel(text), m_px(pixelSize), m_leastPx(leastPixelSize), m_weight(weight)
{
}

QSize FitLabel::minimumSizeHint() const
{
    // With a least size given, the label holds out for its text at that size; without one it asks
    // for just 10 pixels of width. The height is that of the full size either way, so a row does
    // not get lower when its type shrinks.
    return {m_leastPx > 0 ? widthAt(m_leastPx) : 10, heightAt(m_px)};
}

QSize FitLabel::sizeHint() const
{
    return {m_leastPx > 0 ? widthAt(m_px) : 10, heightAt(m_px)};
}

namespace {
// The least type a figure shrinks to before it takes further lines.
constexpr int kLeastFigurePx = 8;
} // namespace

// Finds the type size and lines for a given width. It first tries the whole text on one line from
// m_px downwards, then breaks it up at the least size. Nothing is stored: the height, the painting
// and the shown-text queries each call this, so they agree for equal widths.
FitLabel::Fit FitLabel::fitIn(int width) const
{
    // One pixel over the advance, as widthAt: the last glyph's edge stays in.
    const auto fits = [width](const QFontMetrics& metrics, const QString& line) {
        return metrics.horizontalAdvance(line) + 1 <= width;
    };
    const QString all = text();
    // Stops one above the least size, because the loop further down tries that size on a single
    // line when count is 1.
    for (int px = m_px; px > kLeastFigurePx; --px) {
        if (fits(QFontMetrics(fontAt(px)), all))
            return {px, {all}};
    }
    // Too narrow for the least type: as few lines of like length as hold it,
    // so no digit is hidden.
    const QFontMetrics metrics(fontAt(kLeastFigurePx));
    // Counting an empty text as length 1 keeps the loop below from running and leads straight to
    // the fallback.
    const qsizetype length = std::max<qsizetype>(1, all.size());
    // Tries ever more lines and takes the first count at which every piece fits. It stops short of
    // one character a line, which is the fallback after the loop.
    for (qsizetype count = 1; count < length; ++count) {
        // Rounded up, so that no characters are left over: 10 characters on 3 lines give (10 + 3 -
        // 1) / 3 = 4, that is pieces of 4, 4 and 2.
        const qsizetype each = (length + count - 1) / count;
        QStringList lines;
        for (qsizetype at = 0; at < all.size(); at += each)
            lines.append(all.mid(at, each));
        if (std::all_of(lines.begin(), lines.end(), [&](const QString& line) { return fits(metrics, line); }))
            return {kLeastFigurePx, lines};
    }
    // Last resort: one character a line, whether or not it fits. An empty text still yields one
    // empty line, so callers can count on at least one.
    QStringList chars;
    for (const QChar c : all)
        chars.append(QString(c));
    return {kLeastFigurePx, chars.isEmpty() ? QStringList{all} : chars};
}

QFont FitLabel::shownFont() const
{
    return fontAt(fitIn(contentsRect().width()).px);
}

QStringList FitLabel::shownLines() const
{
    return fitIn(contentsRect().width()).lines;
}

int FitLabel::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    const Fit fit = fitIn(width - m.left() - m.right());
    const int lines = int(fit.lines.size()) * QFontMetrics(fontAt(fit.px)).height() + m.top() + m.bottom();
    // One line of shrunken type still takes the full-size height, which keeps neighbouring amounts
    // level. If the full size needs 24 and three small lines need 30, the answer is 30; for a
    // single small line of 10 it is 24.
    return std::max(heightAt(m_px), lines);
}

void FitLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRect box = contentsRect();
    // The same fit as in heightForWidth, taken here at the width really granted, so the lines
    // drawn are those the height was reckoned for.
    const Fit fit = fitIn(box.width());
    const QFont f = fontAt(fit.px);
    p.setFont(f);
    p.setPen(palette().color(QPalette::WindowText));
    const int lineHeight = QFontMetrics(f).height();
    // Centres the lines as a block; a shrunken single line therefore sits midway in the full-size
    // height.
    int top = box.top() + (box.height() - int(fit.lines.size()) * lineHeight) / 2;
    for (const QString& line : fit.lines) {
        p.drawText(QRect(box.left(), top, box.width(), lineHeight),
                   int(alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, line);
        top += lineHeight;
    }
}

QFont FitLabel::fontAt(int px) const
{
    // Starts from the label's own font, so the family is kept. Size and weight are then set from
    // the members, which means a font-size in the style sheet would not change what is drawn.
    QFont f = font();
    f.setPixelSize(px);
    f.setWeight(QFont::Weight(m_weight));
    return f;
}

int FitLabel::widthAt(int px) const
{
    const QMargins m = contentsMargins();
    // One pixel over the advance: a text measured to the pixel may still lose its last glyph's edge.
    return QFontMetrics(fontAt(px)).horizontalAdvance(text()) + 1 + m.left() + m.right();
}

int FitLabel::heightAt(int px) const
{
    const QMargins m = contentsMargins();
    return QFontMetrics(fontAt(px)).height() + m.top() + m.bottom();
}

// ---------------------------------------------------------------- view helpers

namespace {
QColor text(bool dark) { return dark ? QColor(Qt::white) : Brand::text; }
QColor muted(bool dark) { return dark ? Theme::withAlpha(Qt::white, 0.6) : Brand::muted; }
QColor cardSurface(bool dark) { return dark ? Brand::darkCard : QColor(Qt::white); }
QColor cardBorder(bool dark) { return dark ? Theme::withAlpha(Qt::white, 0.10) : Brand::lightBorder; }
const QColor paleSlate = Brand::paleSlate;
// Pale slate alone hardly shows on a white card: its bars and swatch get a slate edge.
const QColor slateEdge = Brand::faint;

QLabel* makeLabel(const QString& content, int px, int weight, const QColor& color, QWidget* parent = nullptr)
{
    auto* l = new QLabel(content, parent);
    l->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: %3; background: transparent;")
                         .arg(Theme::rgba(color))
                         .arg(px)
                         .arg(weight));
    return l;
}

// A text that takes further lines, broken between words, where its place is
// narrower than it: it never holds its row wider than the view.
CardTitle* makeTitle(const QString& content, int px, int weight, const QColor& color, int maxLines = 0)
{
    // The default limit of 0 lets linesFor use as many lines as the words need.
    auto* l = new CardTitle(content, nullptr, maxLines);
    l->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: %3; background: transparent; border: none;")
                         .arg(Theme::rgba(color))
                         .arg(px)
                         .arg(weight));
    return l;
}

// A figure card's icon and title, side by side. Where a card is too narrow
// for a title of its row to read whole beside the icon (beside the sidebar,
// just past the width that makes two columns), every title of the row goes
// under its icon and takes the card's whole width.
class HomeCardHead : public QWidget {
public:
    static constexpr int kGap = 6;

    HomeCardHead(QWidget* icon, CardTitle* title) : m_icon(icon), m_title(title)
    {
        // stacked finds the other heads of the row by this name and casts what it finds to
        // HomeCardHead, so no other kind of widget in the row may bear it.
        setObjectName(QStringLiteral("cardHead"));
        // The head owns both widgets as their parent and places them by hand in place, without a
        // layout.
        icon->setParent(this);
        title->setParent(this);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    // The title gets what the icon and gap leave: for a width of 120 and an icon of 28, that is
    // 120 - 28 - 6 = 86.
    bool fitsBeside(int width) const { return m_title->readsWholeIn(width - m_icon->width() - kGap); }
    // The heads of one row stand alike: the cards' row holds them all.
    bool stacked(int width) const
    {
        // Two steps up, from head to card to grid. A head that is not yet in a row is judged on
        // its own.
        const QWidget* card = parentWidget();
        const QWidget* row = card ? card->parentWidget() : nullptr;
        if (!row)
            return !fitsBeside(width);
        // Every head, this one included, is tested at this head's width. The answers agree because
        // the grid keeps its cards within a pixel of the same width. One title that does not fit
        // is enough to stack them all.
        for (const QWidget* peer : row->findChildren<QWidget*>(objectName())) {
            if (!static_cast<const HomeCardHead*>(peer)->fitsBeside(width))
                return true;
        }
        return false;
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // With an icon of 28 and a title 30 high, the head needs 28 + 6 + 30 = 64 when stacked,
        // but only 30 when the two stand side by side.
        const int box = m_icon->height();
        if (stacked(width))
            return box + kGap + m_title->heightForWidth(width);
        return std::max(box, m_title->heightForWidth(width - m_icon->width() - kGap));
    }
    QSize sizeHint() const override
    {
        const QSize title = m_title->sizeHint();
        return {m_icon->width() + kGap + title.width(), std::max(m_icon->height(), title.height())};
    }
    // Only the icon is insisted on, so a long title cannot hold its card wide.
    QSize minimumSizeHint() const override { return m_icon->size(); }

protected:
    bool event(QEvent* e) override
    {
        // The title's type arrived (its style was polished): it needs other room.
        if (e->type() == QEvent::LayoutRequest) {
            // The parent layout is told to ask for the size again. The contents are also placed at
            // once, because the head may keep its size and then gets no resize event.
            updateGeometry();
            place();
        }
        return QWidget::event(e);
    }
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        place();
    }

private:
    void place()
    {
        const int w = width();
        const int box = m_icon->height();
        // Must take the same branch as heightForWidth at this width, or the title would lie
        // outside the height that was reserved.
        if (stacked(w)) {
            m_icon->move(0, 0);
            m_title->setGeometry(0, box + kGap, w, m_title->heightForWidth(w));
        } else {
            // Clamped because the head may briefly be narrower than its icon and gap.
            const int titleWidth = std::max(0, w - m_icon->width() - kGap);
            m_icon->move(0, (height() - box) / 2);
            // The title gets the full height and centres its own lines, so it stays level with the
            // icon centred above.
            m_title->setGeometry(m_icon->width() + kGap, 0, titleWidth, height());
        }
    }

    QWidget* m_icon;
    CardTitle* m_title;
};

// The four figure cards in one row, of equal width and 16 apart, all as tall
// as the tallest needs at that width (a title may take a second line).
class FigureCardGrid : public QWidget {
public:
    static constexpr int kGap = 16;
    // slot divides by this number, not by the cards actually added: fewer cards would leave places
    // empty, and a fifth would start beyond the grid's edge.
    static constexpr int kCards = 4;

    FigureCardGrid()
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    void addCard(QWidget* card)
    {
        // The grid becomes the card's owner. A card added once the grid is on screen would also
        // need a call to show, as Qt does not show such a child by itself.
        card->setParent(this);
        m_cards.append(card);
        updateGeometry();
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        int h = 0;
        // Each card is measured at the width it will really get, and the tallest sets the height
        // for all.
        for (int i = 0; i < m_cards.size(); ++i) {
            const QWidget* card = m_cards.at(i);
            const int w = slot(i, width).width();
            h = std::max(h, card->hasHeightForWidth() ? card->heightForWidth(w) : card->sizeHint().height());
        }
        return h;
    }
    // The cards take any width: the grid asks for no more than its gaps.
    QSize sizeHint() const override { return {(kCards - 1) * kGap, heightForWidth((kCards - 1) * kGap)}; }
    // The hint is three gaps of 16, so 48 wide; at that width each slot comes out 0 wide.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent* e) override
    {
        // A card's content changed what it needs (its type was set, say).
        if (e->type() == QEvent::LayoutRequest) {
            // Cards are placed again here as well as in resizeEvent, since a change inside a card
            // need not change the grid's own size.
            updateGeometry();
            placeCards();
        }
        return QWidget::event(e);
    }
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        placeCards();
    }

private:
    // The i-th card's place: the row's width shared out so the cards differ
    // by at most a pixel and the last one ends at the grid's edge.
    static QRect slot(int i, int width)
    {
        // Multiplying before dividing spreads the rounding. At a width of 1002 the cards start at
        // 0, 254, 509 and 763 and are 238, 239, 238 and 239 wide, and the last ends at exactly
        // 1002.
        const int left = i * (width + kGap) / kCards;
        const int right = (i + 1) * (width + kGap) / kCards - kGap;
        // The height stays 0 here; placeCards fills it in, and heightForWidth uses only the width.
        return {left, 0, std::max(0, right - left), 0};
    }
    void placeCards()
    {
        // Taken from the cards' need rather than the grid's own height, so spare height stays
        // empty below the cards.
        const int h = heightForWidth(width());
        for (int i = 0; i < m_cards.size(); ++i) {
            QRect r = slot(i, width());
            r.setHeight(h);
            m_cards.at(i)->setGeometry(r);
        }
    }

    QList<QWidget*> m_cards;
};

// A figure that keeps its digits: it shrinks its type down to two thirds
// where its row is short of room.
QLabel* makeAmount(const QString& content, int px, int weight, const QColor& color)
{
    // The least size fixes the width the label reserves in its row: 40 gives 26, 17 gives 11 and
    // 15 gives 10. If the row still grants less, fitIn goes on shrinking below that size.
    auto* l = new FitLabel(content, px, std::max(10, px * 2 / 3), weight);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;").arg(Theme::rgba(color)));
    return l;
}

QFrame* makeCard(const QString& name, bool dark, bool shadow, int radius = 16)
{
    auto* card = new QFrame;
    card->setObjectName(name);
    // The selector names this one frame. QLabel is a QFrame too, so a bare QFrame rule would draw
    // the card's border round each label inside. Giving the card another object name later would
    // lose the style.
    card->setStyleSheet(QStringLiteral("QFrame#%4 { background: %1; border: 1px solid %2; border-radius: %3px; }")
                            .arg(Theme::rgba(cardSurface(dark)), Theme::rgba(cardBorder(dark)))
                            .arg(radius)
                            .arg(name));
    // Dark cards stand out by their border alone and get no shadow.
    if (shadow && !dark) {
        auto* effect = new QGraphicsDropShadowEffect(card);
        effect->setBlurRadius(18);
        effect->setOffset(0, 4);
        effect->setColor(Theme::translucent(Brand::shadow, 14));
        card->setGraphicsEffect(effect);
    }
    return card;
}

QLabel* iconSquare(const QString& icon, const QColor& accent, int box, int glyph, int radius)
{
    auto* l = new QLabel;
    // A fixed size also resizes the label at once, so HomeCardHead can read its width and height
    // before anything has been laid out.
    l->setFixedSize(box, box);
    l->setAlignment(Qt::AlignCenter);
    l->setPixmap(Icons::pixmap(icon, accent, glyph));
    l->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;")
                         .arg(Theme::rgba(Theme::withAlpha(accent, 0.10)))
                         .arg(radius));
    return l;
}

// Keeps its content at most 1400 wide and centred, with a margin of 24.
class CentredPage : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        // The margins follow the width: at 1600 each side gets 100 and the content 1400, while at
        // 1440 the halved surplus of 20 is raised to 24. A resize may come before a layout is set.
        if (layout()) {
            const int side = std::max(24, (e->size().width() - 1400) / 2);
            layout()->setContentsMargins(side, 24, side, 24);
        }
    }
};

// The liquidity card's brand gradient, rounded.
class HeroCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The gradient is rebuilt from the current corners at each paint, so it spans the card at
        // whatever size it has.
        QLinearGradient g(rect().topLeft(), rect().bottomRight());
        g.setColorAt(0, Brand::greenDark);
        g.setColorAt(1, Brand::green);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 24, 24);
        p.fillPath(path, g);
    }
};

// Monthly sales and purchases as paired bars on one base line.
class SalesChart : public QWidget {
public:
    // Turns the amounts into bar heights once, on a common scale. What depends on the width is
    // left to paintEvent, so a resize needs no new chart.
    SalesChart(const QVariantMap& charts, bool dark, QWidget* parent = nullptr)
        : QWidget(parent), m_dark(dark)
    {
        setObjectName(QStringLiteral("salesChart"));
        m_months = charts.value(QStringLiteral("months")).toList();
        const QVariantList sales = charts.value(QStringLiteral("sales")).toList();
        const QVariantList purchases = charts.value(QStringLiteral("purchases")).toList();
        const double peak = HomeScreenState::chartPeak(charts);
        QVariantList salesHeights, purchaseHeights;
        // The months decide how many pairs there are. value(i) tolerates a series shorter than the
        // months, where at(i) would run past its end.
        for (int i = 0; i < m_months.size(); ++i) {
            m_sales.append(HomeScreenState::barHeight(sales.value(i), peak));
            m_purchases.append(HomeScreenState::barHeight(purchases.value(i), peak));
            salesHeights.append(m_sales.last());
            purchaseHeights.append(m_purchases.last());
        }
        // For tests and diagnostics: the drawn heights.
        setProperty("salesHeights", salesHeights);
        setProperty("purchaseHeights", purchaseHeights);
        setProperty("peak", peak);
        // The legend squares start 16 below the band and are 12 high, so they end at 228 of 244
        // and leave 16 free beneath.
        setFixedHeight(kBand + 44);
        // Twelve months of two bars and a gap; the bars narrow in a narrow column.
        setMinimumWidth(12 * (2 * kLeastBar + kBarGap + 8));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor purchaseColor = m_dark ? Theme::withAlpha(Qt::white, 0.24) : paleSlate;
        // The base line lies at 172, and bars grow upwards from it; kBarMaxHeight must not exceed
        // that, or the tallest bar would be clipped at the top.
        const double base = kBand - 28; // bars stand here; labels 12 below
        const int n = int(m_months.size());
        // The test avoids a division by zero when there are no months; the loop below then draws
        // nothing.
        const double slot = n > 0 ? double(width()) / n : 0;
        QFont labelFont = font();
        labelFont.setPixelSize(11);
        labelFont.setBold(true);
        // Leaves the gap and 8 pixels of air in each slot. A chart 384 wide has slots of 32 and
        // bars of (32 - 4 - 8) / 2 = 10; at 600 the result of 19 is held to 16.
        const double bar = std::clamp((slot - kBarGap - 8) / 2, double(kLeastBar), 16.0);
        for (int i = 0; i < n; ++i) {
            // Each pair is centred in its slot. With a slot of 50 and bars of 16, the first centre
            // is 25: purchases run from 7 to 23, sales from 27 to 43.
            const double cx = slot * (i + 0.5);
            const double left = cx - (2 * bar + kBarGap) / 2.0;
            // y grows downwards, so a bar's top is the base less its height. Purchases get one
            // colour for foot and top, which makes their gradient flat.
            drawBar(p, QRectF(left, base - m_purchases.at(i), bar, m_purchases.at(i)), purchaseColor, purchaseColor,
                    purchaseEdge());
            drawBar(p, QRectF(left + bar + kBarGap, base - m_sales.at(i), bar, m_sales.at(i)), Brand::indigo,
                    Brand::amber);
            p.setFont(labelFont);
            p.setPen(muted(m_dark));
            p.drawText(QRectF(cx - slot / 2, base + 12, slot, 16), Qt::AlignHCenter | Qt::AlignTop,
                       m_months.at(i).toString());
        }
        // Legend, centred under the band.
        QFont legendFont = font();
        legendFont.setPixelSize(12);
        p.setFont(legendFont);
        const QFontMetrics fm(legendFont);
        const QString s = QStringLiteral("Sales"), pu = QStringLiteral("Purchases");
        // The sum of the pieces drawn below, in order: square, gap, word, space, square, gap,
        // word. A change to the steps of x must be made here as well, or the legend is no longer
        // centred.
        const int total = 12 + 6 + fm.horizontalAdvance(s) + 24 + 12 + 6 + fm.horizontalAdvance(pu);
        double x = (width() - total) / 2.0;
        const double y = kBand + 16;
        p.fillRect(QRectF(x, y, 12, 12), Brand::amber);
        x += 18;
        p.setPen(text(m_dark));
        // Text drawn at a point stands on its baseline; 11 below the square's top brings it near
        // the square's foot.
        p.drawText(QPointF(x, y + 11), s);
        x += fm.horizontalAdvance(s) + 24;
        p.fillRect(QRectF(x, y, 12, 12), purchaseColor);
        if (purchaseEdge().isValid()) {
            p.setPen(QPen(purchaseEdge(), 1));
            // Half a pixel in, so that the one-pixel line falls wholly inside the square.
            p.drawRect(QRectF(x + 0.5, y + 0.5, 11, 11));
            // The outline changed the pen, and the caption that follows needs the text colour
            // again.
            p.setPen(text(m_dark));
        }
        x += 18;
        p.drawText(QPointF(x, y + 11), pu);
    }

private:
    // A default QColor is invalid, which both drawBar and the legend take to mean no edge.
    QColor purchaseEdge() const { return m_dark ? QColor() : slateEdge; }
    static void drawBar(QPainter& p, const QRectF& r, const QColor& foot, const QColor& top, const QColor& edge = {})
    {
        if (r.height() <= 0) {
            return;
        }
        // The gradient spans each bar's own height, so a short sales bar also runs the whole way
        // from indigo to amber.
        QLinearGradient g(r.bottomLeft(), r.topLeft());
        g.setColorAt(0, foot);
        g.setColorAt(1, top);
        QPainterPath path;
        // The corner radius is at most half the height: a bar 3 high gets 1.5, and from 8 upwards
        // it is 4.
        const double radius = std::min(4.0, r.height() / 2);
        path.addRoundedRect(r, radius, radius);
        p.fillPath(path, g);
        if (edge.isValid()) {
            QPainterPath inner;
            // A stroke is centred on its path, so moving the path in by half a pixel keeps the
            // edge within the bar.
            inner.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
            p.strokePath(inner, QPen(edge, 1));
        }
    }

    // Height of the part that holds the bars and month labels. The base line, the legend and the
    // widget's fixed height are all measured from it.
    static constexpr int kBand = 200;
    // Two such bars, the gap and 8 pixels make 28 for a month, so the constructor's minimum for
    // twelve is 336.
    static constexpr int kLeastBar = 8;
    static constexpr int kBarGap = 4;
    bool m_dark;
    QVariantList m_months;
    QList<double> m_sales, m_purchases;
};
} // namespace

// ---------------------------------------------------------------- view

HomeScreen::HomeScreen(QWidget* parent) : QWidget(parent), m_state(new HomeScreenState(this))
{
    setObjectName(QStringLiteral("homeScreen"));
    // Made before the state starts loading, because the first rebuild already puts a page into it.
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    // Connected before initState, which emits changed at once; connected later, the screen would
    // miss the signal for its first spinner.
    connect(m_state, &HomeScreenState::changed, this, &HomeScreen::rebuild);
    m_state->initState();
}

void HomeScreen::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    const bool two = HomeScreenState::isTwoColumn(e->size().width());
    // Only crossing the limit between one and two columns rebuilds the page. Other resizes are
    // left to the layouts, as a new page means a new scroll area that starts at the top.
    if (two != m_twoColumns) {
        m_twoColumns = two;
        // The spinner and the error page look the same in either arrangement, and the rebuild at
        // the end of a load reads the width afresh.
        if (!m_state->isLoading() && m_state->dashboard())
            rebuild();
    }
}

// Builds a complete new page for the present state and swaps it for the old one, carrying the
// keyboard focus across. Nothing from the old page is reused.
void HomeScreen::rebuild()
{
    const bool dark = Theme::isDark();
    // Read here as well as in resizeEvent, since a rebuild may come before the first resize.
    m_twoColumns = HomeScreenState::isTwoColumn(width());
    QWidget* page = nullptr;
    // Loading is tested first, so a refresh hides the present figures behind the spinner. Figures
    // are tested next, so the error page is reached only while there are none.
    if (m_state->isLoading()) {
        page = new QWidget;
        auto* lay = new QHBoxLayout(page);
        auto* spinner = new Spinner(page, Brand::green, 40, 4);
        spinner->setObjectName(QStringLiteral("loadingSpinner"));
        lay->addStretch();
        lay->addWidget(spinner);
        lay->addStretch();
    } else if (m_state->dashboard()) {
        page = buildDashboard(*m_state->dashboard());
    } else {
        page = new QWidget;
        auto* lay = new QVBoxLayout(page);
        lay->addStretch();
        auto* msg = makeLabel(QStringLiteral("Unable to connect to local database."), 15, 400, muted(dark));
        msg->setObjectName(QStringLiteral("errorText"));
        msg->setAlignment(Qt::AlignCenter);
        lay->addWidget(msg);
        lay->addSpacing(16);
        auto* retry = new QPushButton(Icons::icon(QStringLiteral("refresh"), Qt::white, 18), QStringLiteral("Retry"));
        retry->setObjectName(QStringLiteral("retry"));
        retry->setCursor(Qt::PointingHandCursor);
        retry->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px; "
                                            "padding: 10px 20px; font-weight: 600; }")
                                 .arg(Theme::rgba(Brand::green)));
        connect(retry, &QPushButton::clicked, m_state, &HomeScreenState::loadDashboard);
        auto* row = new QHBoxLayout;
        row->addStretch();
        row->addWidget(retry);
        row->addStretch();
        lay->addLayout(row);
        lay->addStretch();
    }
    page->setAttribute(Qt::WA_TranslucentBackground);
    // A page going away with the focus in it would hand the focus to the next
    // stop after the screen, where the next key would act: it waits here.
    QWidget* focused = QApplication::focusWidget();
    if (focused && m_page && m_page->isAncestorOf(focused)) {
        // The name is kept rather than the pointer, because this widget goes away with its page
        // and the next page makes a new one.
        m_refocus = focused->objectName();
        setFocus(Qt::OtherFocusReason);
    }
    // The old page leaves the stack at once, but its deletion waits for the event loop. Rebuild
    // can run inside the click of the page's own refresh or retry button, which must outlive that
    // click.
    if (m_page) {
        m_stack->removeWidget(m_page);
        m_page->deleteLater();
    }
    m_page = page;
    m_stack->addWidget(page);
    m_stack->setCurrentWidget(page);
    // The spinner page has no button to return to, so the name is kept through it and used on the
    // page that follows.
    if (!m_refocus.isEmpty() && !m_state->isLoading()) {
        // The same button again, else the refresh (a retry that succeeded);
        // not if the focus has gone elsewhere meanwhile.
        QWidget* again = page->findChild<QWidget*>(m_refocus);
        if (!again)
            again = page->findChild<QWidget*>(QStringLiteral("refreshDashboard"));
        if (again && QApplication::focusWidget() == this)
            again->setFocus(Qt::OtherFocusReason);
        m_refocus.clear();
    }
}

namespace {

// The dashboard's sections, made in their order, before either layout places them.
struct HomeSections {
    // These are plain pointers. A section gets its parent, and with it an owner, when a layout
    // function adds it, so each function has to place every section that is not null.
    QWidget* hero;
    QWidget* grid;
    QWidget* chart; // none without chart data
    QWidget* gstCard;
    QWidget* alert; // none without pending e-way bills
    QWidget* heading;
    QWidget* recentList;
};

// A column of the wide layout. It asks for no more width than it needs at
// least, so the row shares its width by the columns' stretch alone: a long
// text in one column takes further lines rather than squeeze the other.
class HomeColumn : public QWidget {
public:
    QSize sizeHint() const override { return {minimumSizeHint().width(), QWidget::sizeHint().height()}; }
};

// A wide window: figures and the chart on the left, alert, GST and recent transactions on the right.
void homeTwoColumns(QVBoxLayout* col, const HomeSections& s)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    // Each column takes half the gap between them, where its cards' shadows fall.
    auto* leftColumn = new HomeColumn;
    auto* left = new QVBoxLayout(leftColumn);
    left->setContentsMargins(0, 0, 12, 0);
    left->setSpacing(0);
    left->addWidget(s.hero);
    left->addSpacing(24);
    left->addWidget(s.grid);
    if (s.chart) {
        left->addSpacing(24);
        left->addWidget(s.chart);
    }
    // The stretch takes up spare height, so the cards of the shorter column stay at the top at
    // their own heights.
    left->addStretch();
    auto* rightColumn = new HomeColumn;
    auto* right = new QVBoxLayout(rightColumn);
    right->setContentsMargins(12, 0, 0, 0);
    right->setSpacing(0);
    if (s.alert) {
        right->addWidget(s.alert);
        right->addSpacing(24);
    }
    right->addWidget(s.gstCard);
    right->addSpacing(24);
    right->addWidget(s.heading);
    right->addSpacing(12);
    right->addWidget(s.recentList);
    right->addStretch();
    // Stretch factors 7 and 4: a row of 1100 gives 700 and 400, provided both columns' minimum
    // widths are met.
    row->addWidget(leftColumn, 7);
    row->addWidget(rightColumn, 4);
    col->addLayout(row);
}

void homeOneColumn(QVBoxLayout* col, const HomeSections& s)
{
    col->addWidget(s.hero);
    col->addSpacing(20);
    // With one column the alert comes straight after the hero card, ahead of the figures, so it is
    // met early when scrolling.
    if (s.alert) {
        col->addWidget(s.alert);
        col->addSpacing(24);
    }
    col->addWidget(s.grid);
    // The space belongs to the section it precedes, so a missing chart leaves no double gap.
    if (s.chart) {
        col->addSpacing(24);
        col->addWidget(s.chart);
    }
    col->addSpacing(24);
    col->addWidget(s.gstCard);
    col->addSpacing(24);
    col->addWidget(s.heading);
    col->addSpacing(12);
    col->addWidget(s.recentList);
}

} // namespace

// Makes the whole scrollable page from the figure map and returns it without a parent; the stack
// in rebuild takes it over. Absent parts of the map read as empty maps or lists, and each section
// copes with that itself.
QWidget* HomeScreen::buildDashboard(const QVariantMap& d)
{
    const bool dark = Theme::isDark();
    const QVariantMap kpi = d.value(QStringLiteral("kpi")).toMap();
    const QVariantMap gst = d.value(QStringLiteral("gst_summary")).toMap();
    const QVariantMap flow = d.value(QStringLiteral("compliance_and_flow")).toMap();
    const QVariantMap charts = d.value(QStringLiteral("charts")).toMap();
    const QVariantList recent = d.value(QStringLiteral("recent_transactions")).toList();
    // Only an absent key gives "Current FY"; a year that is present but empty leaves the chip
    // empty.
    const QString year = d.contains(QStringLiteral("financial_year")) ? d.value(QStringLiteral("financial_year")).toString()
                                                                      : QStringLiteral("Current FY");
    // A count that cannot be read falls back to 0, for which buildEwayAlert makes no box.
    const qint64 pending = Format::readInt(flow.value(QStringLiteral("eway_pending_count")), 0);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("dashboardScroll"));
    // The page follows the viewport's width, which is what sets off the wrapping and shrinking
    // inside. With the horizontal bar off, whatever stayed wider would be out of reach.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"));
    scroll->viewport()->setAutoFillBackground(false);

    auto* outer = new CentredPage;
    outer->setAttribute(Qt::WA_TranslucentBackground);
    outer->setAutoFillBackground(false);
    auto* outerLay = new QHBoxLayout(outer);
    // Starting values only; CentredPage sets the side margins anew at each resize.
    outerLay->setContentsMargins(24, 24, 24, 24);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("dashboardContent"));
    outerLay->addWidget(content);
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    col->addLayout(buildDashboardHeader(year, dark));
    col->addSpacing(32);

    HomeSections s{};
    s.hero = buildHeroCard(kpi);
    s.grid = buildKPIGrid(kpi, dark);
    s.chart = buildChartSection(charts, dark);
    s.gstCard = buildGSTSummary(gst, dark);
    s.alert = buildEwayAlert(pending, dark);
    s.heading = makeTitle(QStringLiteral("Recent Transactions"), 18, 700, text(dark));
    s.heading->setObjectName(QStringLiteral("recentHeading"));
    s.recentList = buildRecentTransactions(recent, dark);
    // rebuild has just set this from the current width, so the choice matches the window the page
    // is made for.
    if (m_twoColumns)
        homeTwoColumns(col, s);
    else
        homeOneColumn(col, s);
    col->addSpacing(40);
    col->addStretch();
    scroll->setWidget(outer);
    return scroll;
}

// Greeting on the left, refresh and the year chip on the right.
QHBoxLayout* HomeScreen::buildDashboardHeader(const QString& year, bool dark)
{
    auto* header = new QHBoxLayout;
    auto* greet = new QVBoxLayout;
    greet->setSpacing(4);
    auto* hello = makeTitle(QStringLiteral("Hello, ") + m_state->userName(), 24, 900, text(dark));
    hello->setObjectName(QStringLiteral("greeting"));
    greet->addWidget(hello);
    auto* overview = makeTitle(QStringLiteral("Here is your business overview"), 14, 400, muted(dark));
    overview->setObjectName(QStringLiteral("overviewText"));
    greet->addWidget(overview);
    // The greeting takes all the spare width and wraps when short of it; the button and the chip
    // keep their own size.
    header->addLayout(greet, 1);
    auto* refresh = new QToolButton;
    refresh->setObjectName(QStringLiteral("refreshDashboard"));
    refresh->setToolTip(QStringLiteral("Refresh Dashboard"));
    refresh->setIcon(Icons::icon(QStringLiteral("refresh"), Brand::green, 24));
    refresh->setIconSize(QSize(24, 24));
    refresh->setAutoRaise(true);
    refresh->setCursor(Qt::PointingHandCursor);
    // The click replaces this very page by the spinner before it returns, so nothing here may rely
    // on the button after the load has started.
    connect(refresh, &QToolButton::clicked, m_state, &HomeScreenState::loadDashboard);
    header->addWidget(refresh, 0, Qt::AlignVCenter);
    header->addSpacing(8);
    auto* chip = new QLabel(year);
    chip->setObjectName(QStringLiteral("financialYear"));
    chip->setProperty("role", QStringLiteral("chip"));
    chip->setFixedHeight(Theme::chipHeight);
    header->addWidget(chip, 0, Qt::AlignVCenter);
    return header;
}

QWidget* HomeScreen::buildHeroCard(const QVariantMap& kpi)
{
    auto* card = new HeroCard;
    card->setObjectName(QStringLiteral("liquidityCard"));
    auto* shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 8);
    shadow->setColor(Theme::withAlpha(Brand::greenDark, 0.35));
    card->setGraphicsEffect(shadow);
    auto* lay = new QVBoxLayout(card);
    lay->setContentsMargins(28, 24, 28, 24);
    lay->setSpacing(8);
    auto* top = new QHBoxLayout;
    // The stretch lets the caption wrap while the wallet icon keeps its place at the right edge.
    top->addWidget(makeTitle(QStringLiteral("Total Liquidity (Cash + Bank)"), 14, 500, Theme::withAlpha(Qt::white, 0.8)), 1);
    auto* wallet = new QLabel;
    wallet->setPixmap(Icons::pixmap(QStringLiteral("account_balance_wallet"), Qt::white, 28));
    wallet->setStyleSheet(QStringLiteral("background: transparent;"));
    top->addWidget(wallet);
    lay->addLayout(top);
    auto* amount = makeAmount(HomeScreenState::fmt(kpi.value(QStringLiteral("total_liquidity"))), 40, 900, Qt::white);
    amount->setObjectName(QStringLiteral("total_liquidity"));
    lay->addWidget(amount);
    lay->addSpacing(12);
    auto* halves = new QHBoxLayout;
    halves->setSpacing(20);
    // Puts a caption above its amount and names the amount label, here after its key in kpi. The
    // box it returns has no parent until halves adopts it.
    auto half = [](const QString& caption, const QString& name, const QVariant& value) {
        auto* box = new QVBoxLayout;
        box->setSpacing(4);
        box->addWidget(makeTitle(caption, 13, 500, Theme::withAlpha(Qt::white, 0.7)));
        auto* v = makeAmount(HomeScreenState::fmt(value), 20, 700, Qt::white);
        v->setObjectName(name);
        box->addWidget(v);
        return box;
    };
    halves->addLayout(half(QStringLiteral("Net Profit"), QStringLiteral("net_profit"), kpi.value(QStringLiteral("net_profit"))), 1);
    auto* line = new QFrame;
    line->setFixedWidth(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(Theme::rgba(Theme::withAlpha(Qt::white, 0.2))));
    halves->addWidget(line);
    halves->addLayout(half(QStringLiteral("Stock Value"), QStringLiteral("stock_value"), kpi.value(QStringLiteral("stock_value"))), 1);
    lay->addLayout(halves);
    return card;
}

QWidget* HomeScreen::buildKPIGrid(const QVariantMap& kpi, bool dark)
{
    // The key serves twice: it picks the figure from kpi and names the label that shows it.
    struct StatCard {
        const char* title;
        const char* key;
        const char* icon;
        QColor accent;
    };
    const StatCard cards[] = {
        {"Total Sales", "total_sales", "trending_up", Brand::emerald},
        {"Total Purchases", "total_purchases", "shopping_cart", Brand::green},
        {"Receivable (Market)", "total_receivable", "arrow_downward", Brand::emerald},
        {"Payable (Market)", "total_payable", "arrow_upward", Brand::red},
    };
    // One row of four at every width: a long title takes a second line,
    // amounts shrink their type.
    auto* grid = new FigureCardGrid;
    for (const StatCard& s : cards) {
        const QString key = QString::fromLatin1(s.key);
        grid->addCard(buildMiniCard(QString::fromLatin1(s.title), key, HomeScreenState::fmt(kpi.value(key)),
                                    QString::fromLatin1(s.icon), s.accent, dark));
    }
    grid->setObjectName(QStringLiteral("kpiGrid"));
    return grid;
}

QWidget* HomeScreen::buildMiniCard(const QString& title, const QString& objectName, const QString& amount,
                                   const QString& icon, const QColor& accent, bool dark)
{
    // The names all derive from the key: total_sales gives total_salesCard for the frame,
    // total_salesTitle for the caption and total_sales for the amount.
    QFrame* card = makeCard(objectName + QStringLiteral("Card"), dark, true);
    auto* lay = new QVBoxLayout(card);
    // Caption type and a tight inside: beside the sidebar a card may be
    // under 120 wide.
    lay->setContentsMargins(12, 16, 12, 16);
    lay->setSpacing(12);
    auto* caption = new CardTitle(title);
    caption->setObjectName(objectName + QStringLiteral("Title"));
    caption->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; font-weight: 600; background: transparent;")
                               .arg(Theme::rgba(muted(dark))));
    // The head must be a direct child of the card, and the card of the grid, because HomeCardHead
    // looks two parents up for its peers. A container in between would make each head decide
    // alone.
    lay->addWidget(new HomeCardHead(iconSquare(icon, accent, 28, 16, 8), caption));
    // The amounts of a row stand level whether a title took one line or two.
    lay->addStretch(1);
    auto* value = new FitLabel(amount, 20);
    value->setObjectName(objectName);
    // The type may shrink to 8 pixels or break into lines in a narrow card, so the tooltip gives
    // the amount in one piece.
    value->setToolTip(amount);
    value->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(Theme::rgba(text(dark))));
    lay->addWidget(value);
    return card;
}

QWidget* HomeScreen::buildGSTSummary(const QVariantMap& gst, bool dark)
{
    QFrame* card = makeCard(QStringLiteral("gstSummary"), dark, true);
    auto* lay = new QVBoxLayout(card);
    lay->setContentsMargins(20, 20, 20, 20);
    lay->setSpacing(14);
    auto* top = new QHBoxLayout;
    top->addWidget(makeTitle(QStringLiteral("GST Liability Overview"), 16, 700, text(dark)), 1);
    auto* icon = new QLabel;
    icon->setPixmap(Icons::pixmap(QStringLiteral("receipt_long"), Brand::green, 24));
    icon->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    top->addWidget(icon);
    lay->addLayout(top);
    auto* figures = new QHBoxLayout;
    figures->setSpacing(16);
    // Builds one caption with its amount; the key both reads the figure and names its label. The
    // lambda captures by reference, which is sound as it is used only within this method.
    auto figure = [&](const QString& caption, const QString& key, Qt::Alignment align) {
        auto* box = new QVBoxLayout;
        box->setSpacing(4);
        auto* c = makeTitle(caption, 12, 500, muted(dark));
        c->setAlignment(align);
        auto* v = makeAmount(HomeScreenState::fmt(gst.value(key)), 17, 700, text(dark));
        v->setObjectName(key);
        v->setAlignment(align);
        box->addWidget(c);
        box->addWidget(v);
        return box;
    };
    // Equal stretch gives each figure half the row; the left one starts at the card's left edge
    // and the right one ends at its right edge.
    figures->addLayout(figure(QStringLiteral("Output GST (Sales)"), QStringLiteral("output_gst"), Qt::AlignLeft), 1);
    figures->addLayout(figure(QStringLiteral("Input GST (Purchases)"), QStringLiteral("input_gst"), Qt::AlignRight), 1);
    lay->addLayout(figures);
    auto* divider = new QFrame;
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(Theme::rgba(cardBorder(dark))));
    lay->addWidget(divider);
    auto* net = new QHBoxLayout;
    net->addWidget(makeTitle(QStringLiteral("Net Liability"), 15, 700, text(dark)), 1);
    // A plain label, unlike the other amounts: it does not shrink, so the title beside it gives
    // way and wraps.
    auto* chip = new QLabel(HomeScreenState::fmt(gst.value(QStringLiteral("net_liability"))));
    chip->setObjectName(QStringLiteral("net_liability"));
    chip->setStyleSheet(QStringLiteral("color: %1; background: %2; border: none; border-radius: 8px; padding: 6px 12px; "
                                       "font-size: 15px; font-weight: 700;")
                            .arg(Theme::rgba(Brand::red), Theme::rgba(Theme::withAlpha(Brand::red, 0.10))));
    net->addWidget(chip);
    lay->addLayout(net);
    return card;
}

QWidget* HomeScreen::buildEwayAlert(qint64 pending, bool dark)
{
    // No box for zero or less. Both layout functions test for null and then leave out the spacing
    // as well.
    if (pending <= 0)
        return nullptr;
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("ewayAlert"));
    box->setStyleSheet(QStringLiteral("QFrame#ewayAlert { background: %1; border: 1px solid %2; border-radius: 12px; }")
                           .arg(Theme::rgba(Theme::withAlpha(Brand::amber, dark ? 0.05 : 0.10)),
                                Theme::rgba(Theme::withAlpha(Brand::amber, 0.30))));
    auto* lay = new QHBoxLayout(box);
    lay->setContentsMargins(16, 14, 16, 14);
    lay->setSpacing(12);
    auto* icon = new QLabel;
    icon->setPixmap(Icons::pixmap(QStringLiteral("warning_amber"), Brand::amber, 24));
    icon->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    lay->addWidget(icon);
    auto* msg = makeLabel(QString::number(pending) + QStringLiteral(" E-Way Bills pending generation (Sales > 50k)"), 14,
                          600, dark ? Brand::amber : Brand::deepAmber);
    msg->setObjectName(QStringLiteral("ewayAlertText"));
    // Wrapping lets the sentence take further lines in the narrow right column instead of forcing
    // it wider.
    msg->setWordWrap(true);
    lay->addWidget(msg, 1);
    return box;
}

QWidget* HomeScreen::buildChartSection(const QVariantMap& charts, bool dark)
{
    // Only the months are tested, as they set the number of pairs in SalesChart; without them
    // there would be an empty card with a legend.
    if (charts.value(QStringLiteral("months")).toList().isEmpty())
        return nullptr;
    QFrame* card = makeCard(QStringLiteral("chartCard"), dark, true);
    auto* lay = new QVBoxLayout(card);
    lay->setContentsMargins(20, 20, 20, 16);
    lay->setSpacing(16);
    lay->addWidget(makeTitle(QStringLiteral("Sales vs Purchases"), 16, 700, text(dark)));
    lay->addWidget(new SalesChart(charts, dark));
    return card;
}

QWidget* HomeScreen::buildRecentTransactions(const QVariantList& recent, bool dark)
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("recentTransactions"));
    auto* lay = new QVBoxLayout(box);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(12);
    // An empty list still gives a widget, so the heading above is not left without anything under
    // it and the layouts need no test for null.
    if (recent.isEmpty()) {
        QFrame* empty = makeCard(QStringLiteral("recentEmptyBox"), dark, false, 12);
        auto* el = new QVBoxLayout(empty);
        el->setContentsMargins(20, 28, 20, 28);
        auto* msg = makeLabel(QStringLiteral("No recent transactions."), 14, 400, muted(dark));
        msg->setObjectName(QStringLiteral("recentEmpty"));
        msg->setAlignment(Qt::AlignCenter);
        msg->setWordWrap(true);
        el->addWidget(msg);
        lay->addWidget(empty);
        return box;
    }
    for (const QVariant& v : recent) {
        const QVariantMap e = v.toMap();
        // Anything other than exactly "Sale", a missing type included, is shown as a purchase.
        const bool sale = e.value(QStringLiteral("type")).toString() == QLatin1String("Sale");
        QFrame* card = makeCard(QStringLiteral("recentEntry"), dark, false, 12);
        card->setProperty("entryType", sale ? QStringLiteral("Sale") : QStringLiteral("Purchase"));
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(12, 12, 16, 12);
        row->setSpacing(12);
        const QColor accent = sale ? Brand::emerald : Brand::amber;
        auto* icon = iconSquare(sale ? QStringLiteral("arrow_upward") : QStringLiteral("arrow_downward"), accent, 40, 20, 10);
        icon->setObjectName(sale ? QStringLiteral("saleIcon") : QStringLiteral("purchaseIcon"));
        row->addWidget(icon);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        const QVariant party = e.value(QStringLiteral("party_name"));
        // Only a missing or null name becomes "Unknown"; an empty one is shown as it is.
        const QString partyText = party.isNull() || !party.isValid() ? QStringLiteral("Unknown") : party.toString();
        // A long name takes further lines rather than lose its end.
        auto* title = new CardTitle(partyText, nullptr, 0);
        title->setObjectName(QStringLiteral("partyName"));
        title->setStyleSheet(QStringLiteral("color: %1; font-size: 14px; font-weight: 700; background: transparent; border: none;")
                                 .arg(Theme::rgba(text(dark))));
        // Stands in a dash for a missing value, so an entry with neither number nor date reads "-
        // • -".
        auto textOf = [](const QVariant& x) {
            return !x.isValid() || x.isNull() ? QStringLiteral("-") : Dashboard::idText(x);
        };
        // The number and date each read whole: where the card is short of
        // room the date goes to a line of its own.
        auto* sub = makeTitle(textOf(e.value(QStringLiteral("invoice_no"))) + QStringLiteral(" • ")
                                  + textOf(e.value(QStringLiteral("date"))),
                              12, 400, muted(dark));
        sub->setObjectName(QStringLiteral("invoiceDate"));
        texts->addWidget(title);
        texts->addWidget(sub);
        // The texts take the spare width and wrap, while the amount keeps its place at the right
        // edge.
        row->addLayout(texts, 1);
        // At 15 pixels the least size is 10, so the amount gives up some width to a long name
        // before its digits are at risk.
        auto* amount = makeAmount(HomeScreenState::fmt(e.value(QStringLiteral("total_amount"))), 15, 800, text(dark));
        amount->setObjectName(QStringLiteral("amount"));
        row->addWidget(amount);
        lay->addWidget(card);
    }
    return box;
}
