#include "widgets/register_table.h"

#include "widgets/responsive_layout.h"

#include "services/async.h"
#include "ui/icons.h"
#include "ui/keyboard_nav.h"
#include "ui/theme.h"
#include "widgets/responsive_layout.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImageReader>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyleOption>
#include <QTextLayout>
#include <QToolTip>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

// ---------------------------------------------------------------- pictures

PictureTiles::PictureTiles(QObject* parent) : QObject(parent)
{
    m_pool.setMaxThreadCount(2);
    m_done.setMaxCost(16 * 1024 * 1024);
}

PictureTiles::~PictureTiles()
{
    m_pool.clear();
    m_pool.waitForDone();
}

QImage PictureTiles::scaledTile(const QString& path, int px)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // Large photos are decoded at a reduced size where the format allows it.
    const QSize full = reader.size();
    if (full.isValid() && full.width() > px * 4 && full.height() > px * 4)
        reader.setScaledSize(full.scaled(px * 2, px * 2, Qt::KeepAspectRatioByExpanding));
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    const QImage scaled = image.scaled(px, px, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return scaled.copy((scaled.width() - px) / 2, (scaled.height() - px) / 2, px, px);
}

const QImage* PictureTiles::tile(const QString& path)
{
    if (path.isEmpty() || m_failed.contains(path))
        return nullptr;
    if (const QImage* done = m_done.object(path))
        return done;
    if (m_pending.contains(path))
        return nullptr;
    m_pending.insert(path);
    const QFuture<QImage> future = QtConcurrent::run(&m_pool, [path] {
        return QFileInfo(path).isFile() ? scaledTile(path, kTile * 2) : QImage();
    });
    whenFinished(this, future, [this, path](QFuture<QImage> f) {
        m_pending.remove(path);
        QImage image = valueOf(f).value_or(QImage()); // a tile that failed reads as none
        if (image.isNull()) {
            m_failed.insert(path);
            return;
        }
        const qsizetype bytes = image.sizeInBytes();
        m_done.insert(path, new QImage(std::move(image)), int(bytes));
        emit ready();
    });
    return nullptr;
}

// ---------------------------------------------------------------- delegate

namespace {

constexpr int kLeastHeaderWidth = 48;
constexpr int kLeadGap[] = {0, 10, 10, 12, 10};
constexpr int kLeadSize[] = {0, 20, 32, PictureTiles::kTile, 32};

QFont mainFont(const RegisterCell& cell, const QFont& base)
{
    QFont f = base;
    if (cell.pixelSize > 0)
        f.setPixelSize(cell.pixelSize);
    if (cell.bold)
        f.setWeight(QFont::Bold);
    else if (cell.semiBold)
        f.setWeight(QFont::DemiBold);
    f.setItalic(cell.italic);
    if (cell.monospaced) {
        f.setFamily(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
        f.setStyleHint(QFont::Monospace);
    }
    return f;
}

QFont secondFont(const RegisterCell& cell, const QFont& base)
{
    QFont f = base;
    f.setPixelSize(cell.secondPixelSize);
    return f;
}

QFont tagFont(const QFont& base)
{
    QFont f = base;
    f.setPixelSize(10);
    f.setWeight(QFont::Black);
    return f;
}

QFont chipFont(const QFont& base)
{
    QFont f = base;
    f.setPixelSize(12);
    f.setWeight(QFont::DemiBold);
    return f;
}

QColor textColorOf(const RegisterCell& cell)
{
    if (cell.color)
        return *cell.color;
    return cell.muted ? Theme::mutedText() : Theme::textColor();
}

// The width of a text. A leading symbol in a colour font (the phone mark)
// costs a picture decode each time it is measured, so its width, with the
// space after it, is measured once per font; widths add across fonts.
qreal advance(const QFont& font, const QString& text)
{
    const QFontMetricsF fm(font);
    if (text.size() < 3 || !text.at(0).isHighSurrogate())
        return fm.horizontalAdvance(text);
    // A mark is one symbol (with a variation selector at most), then a space.
    const qsizetype space = text.indexOf(QLatin1Char(' '));
    if (space < 0 || space > 4)
        return fm.horizontalAdvance(text);
    static QHash<QString, qreal> leads;
    if (leads.size() > 256)
        leads.clear();
    const QString key = font.key() + QLatin1Char('\n') + text.left(space + 1);
    auto it = leads.constFind(key);
    if (it == leads.constEnd())
        it = leads.insert(key, fm.horizontalAdvance(text.left(space + 1)));
    return *it + fm.horizontalAdvance(text.mid(space + 1));
}

int advanceUp(const QFont& font, const QString& text)
{
    return int(std::ceil(advance(font, text)));
}

// The widest of a text's lines ("\n" breaks a second line into more).
int widestLine(const QFont& font, const QString& text)
{
    if (!text.contains(QLatin1Char('\n')))
        return advanceUp(font, text);
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = qMax(widest, advanceUp(font, line));
    return widest;
}

// The text elided to `width`, measured as advance() measures it.
QString elided(const QString& text, const QFont& font, int width)
{
    return advance(font, text) <= width ? text : QFontMetrics(font).elidedText(text, Qt::ElideRight, width);
}

// The text broken into at most maxLines lines of `width`; the last line
// carries an ellipsis when text is left over.
QStringList wrapped(const QString& text, const QFont& font, int width, int maxLines)
{
    const QFontMetrics fm(font);
    if (maxLines <= 1 || advance(font, text) <= width)
        return {elided(text, font, width)};
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (lines.size() == maxLines - 1) {
            lines << fm.elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

int leadIndex(const RegisterCell& cell)
{
    return int(cell.lead);
}

constexpr int kChipIcon = 14;
constexpr int kBadgePad = 5; // a second-line badge's inner room on each side
constexpr int kSecondIconGap = 5; // between a second line's icon and its words

// The size of the icon before a line of the second text: the line's height.
int secondIconSize(const QFontMetrics& sfm)
{
    return sfm.height();
}

// What a second line takes beside its words: a badge's inner room or a line's icon.
int secondLineExtra(const RegisterCell& cell, const QFont& sf)
{
    if (cell.secondBadge)
        return 2 * kBadgePad;
    return cell.secondIcons.isEmpty() ? 0 : secondIconSize(QFontMetrics(sf)) + kSecondIconGap;
}

// The room an icon inside a chip takes, with its gap to the text.
int chipIconRoom(const RegisterCell& cell)
{
    return cell.chipIcon.isEmpty() ? 0 : kChipIcon + 4;
}

// The room an icon before a chip takes (none without one).
int chipLead(const RegisterCell& cell)
{
    return cell.lead == RegisterCell::Lead::Icon ? kLeadSize[leadIndex(cell)] + kLeadGap[leadIndex(cell)] : 0;
}

// The words of an action that is a button with words: small and bold.
QFont actionLabelFont()
{
    QFont f = QApplication::font();
    f.setPixelSize(12);
    f.setBold(true);
    return f;
}

constexpr int kLabelPad = 12;
constexpr int kLabelIcon = 16;
constexpr int kLabelGap = 6;
constexpr int kLabelHeight = 30;

int actionWidth(const RegisterAction& a)
{
    if (a.label.isEmpty())
        return RegisterDelegate::kButton;
    return 2 * kLabelPad + (a.icon.isEmpty() ? 0 : kLabelIcon + kLabelGap)
           + QFontMetrics(actionLabelFont()).horizontalAdvance(a.label);
}

// A button with words: filled in its colour with white words, or its words
// in its colour on a light tint of it with a thin border.
void paintLabelledAction(QPainter* p, const RegisterAction& a, const QRect& b, bool hovered)
{
    const QRectF box = QRectF(b).adjusted(0.5, 0.5, -0.5, -0.5);
    if (a.filled) {
        p->setPen(Qt::NoPen);
        p->setBrush(hovered ? a.color.darker(112) : a.color);
    } else {
        p->setPen(QPen(Theme::withAlpha(a.color, 0.45), 1));
        p->setBrush(Theme::withAlpha(a.color, hovered ? 0.20 : 0.10));
    }
    p->drawRoundedRect(box, 8, 8);
    const QColor ink = a.filled ? QColor(Qt::white) : a.color;
    int x = b.left() + kLabelPad;
    if (!a.icon.isEmpty()) {
        p->drawPixmap(x, b.center().y() - kLabelIcon / 2 + 1, Icons::pixmap(a.icon, ink, kLabelIcon));
        x += kLabelIcon + kLabelGap;
    }
    p->setFont(actionLabelFont());
    p->setPen(ink);
    p->drawText(QRect(x, b.top(), b.right() + 1 - x, b.height()), Qt::AlignVCenter | Qt::AlignLeft, a.label);
}

// A line that fits by its whole-pixel width stays whole: eliding on the
// fractional width would cut a text the column (or badge) was sized for.
QString wholeIfItFits(const QFontMetrics& fm, const QString& line, int room)
{
    return fm.horizontalAdvance(line) <= room ? line : fm.elidedText(line, Qt::ElideRight, room);
}

// The lines of a cell's second text from the top left of `at` (its width
// the text block's), each plain or as a small pill of its colour.
void paintSecondLines(QPainter* p, const RegisterCell& cell, const QStringList& seconds, const QFontMetrics& sfm,
                      const QRect& at, Qt::Alignment align)
{
    const QColor ink = cell.secondColor.isValid() ? cell.secondColor : Theme::mutedText();
    const int x = at.left();
    const int textW = at.width();
    int y = at.top();
    p->setPen(ink);
    for (qsizetype i = 0; i < seconds.size(); ++i) {
        const QString& line = seconds.at(i);
        if (cell.secondBadge) {
            const int w = qMin(textW, sfm.horizontalAdvance(line) + 2 * kBadgePad);
            const QRectF pill(align & Qt::AlignRight ? x + textW - w : x, y, w, sfm.lineSpacing() + 2);
            p->setPen(Qt::NoPen);
            p->setBrush(Theme::withAlpha(ink, 0.15));
            p->drawRoundedRect(pill, 4, 4);
            p->setPen(ink);
            p->drawText(pill, Qt::AlignCenter | Qt::TextDontClip, wholeIfItFits(sfm, line, w - 2 * kBadgePad));
            y += sfm.lineSpacing() + 2;
            continue;
        }
        int lineX = x;
        int lineW = textW;
        if (i < cell.secondIcons.size() && !cell.secondIcons.at(i).isEmpty()) {
            const int s = secondIconSize(sfm);
            p->drawPixmap(lineX, y + (sfm.lineSpacing() - s) / 2, Icons::pixmap(cell.secondIcons.at(i), ink, s));
            lineX += s + kSecondIconGap;
            lineW -= s + kSecondIconGap;
        }
        const QString shown = wholeIfItFits(sfm, line, lineW);
        p->drawText(QRect(lineX, y, lineW, sfm.lineSpacing()), align | Qt::TextDontClip, shown);
        y += sfm.lineSpacing();
    }
}

} // namespace

RegisterDelegate::RegisterDelegate(QObject* parent) : QStyledItemDelegate(parent), m_pictures(new PictureTiles(this)) {}

QRect RegisterDelegate::actionRect(const RegisterCell& cell, const QRect& r, int action)
{
    if (action < 0 || action >= cell.actions.size())
        return {};
    int x = r.left() + kPad - 6;
    for (int i = 0; i < action; ++i)
        x += actionWidth(cell.actions.at(i)) + 4;
    const RegisterAction& a = cell.actions.at(action);
    const int h = a.label.isEmpty() ? kButton : kLabelHeight;
    return QRect(x, r.center().y() - h / 2 + 1, actionWidth(a), h);
}

int RegisterDelegate::naturalWidth(const RegisterCell& cell, const QFont& base, int cap) const
{
    if (!cell.actions.isEmpty()) {
        int w = 2 * kPad;
        for (const RegisterAction& a : cell.actions)
            w += actionWidth(a) + 4;
        return w;
    }
    if (cell.chip)
        return 2 * kPad + chipLead(cell) + chipIconRoom(cell) + QFontMetrics(chipFont(base)).horizontalAdvance(cell.text)
               + 20;
    int text = advanceUp(mainFont(cell, base), cell.text);
    if (cell.second)
        text = qMax(text, widestLine(secondFont(cell, base), *cell.second) + secondLineExtra(cell, secondFont(cell, base)));
    if (cell.maxLines > 1 && cap > 0)
        text = qMin(text, cap);
    int w = 2 * kPad + kLeadSize[leadIndex(cell)] + kLeadGap[leadIndex(cell)] + text;
    if (!cell.tag.isEmpty())
        w += 6 + QFontMetrics(tagFont(base)).horizontalAdvance(cell.tag);
    return w;
}

QSize RegisterDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const RegisterModel*>(index.model());
    if (!model)
        return QStyledItemDelegate::sizeHint(option, index);
    return QSize(naturalWidth(model->cell(index.row(), index.column()), option.font, 320), 56);
}

void RegisterDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const RegisterModel*>(index.model());
    if (!model)
        return;
    const RegisterCell cell = model->cell(index.row(), index.column());
    // A card row keeps its gap below: the table paints the card.
    const QRect r = m_cardRows ? option.rect.adjusted(0, 0, 0, -kCardGap) : option.rect;
    const bool numeric = model->columns().value(index.column()).numeric;
    const bool centred = !numeric && model->columns().value(index.column()).centred;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    paintBackground(p, option, r, cell);
    if (!cell.actions.isEmpty())
        paintActions(p, cell, r, index);
    else if (cell.chip)
        paintChip(p, cell, r, option.font, numeric, centred);
    else
        paintText(p, cell, r, option.font, numeric, centred);
    p->restore();
}

void RegisterDelegate::paintBackground(QPainter* p, const QStyleOptionViewItem& option, const QRect& r,
                                       const RegisterCell& cell) const
{
    if (cell.fill)
        p->fillRect(r, *cell.fill);
    if (m_cardRows)
        return;
    if (option.state & QStyle::State_Selected)
        p->fillRect(r, Theme::withAlpha(Brand::green, 0.10));
    // The row divider the table's grid would draw.
    p->setPen(Theme::divider());
    p->drawLine(r.bottomLeft(), r.bottomRight());
}

void RegisterDelegate::paintActions(QPainter* p, const RegisterCell& cell, const QRect& r, const QModelIndex& index) const
{
    for (int i = 0; i < cell.actions.size(); ++i) {
        const RegisterAction& a = cell.actions.at(i);
        if (a.isVacant())
            continue;
        const QRect b = actionRect(cell, r, i);
        const bool hovered = m_hovered == index && m_hoveredAction == i;
        if (!a.label.isEmpty()) {
            paintLabelledAction(p, a, b, hovered);
            continue;
        }
        if (hovered) {
            p->setPen(Qt::NoPen);
            p->setBrush(Theme::withAlpha(a.color, 0.12));
            p->drawEllipse(b);
        }
        p->drawPixmap(b.center().x() - 9, b.center().y() - 9, Icons::pixmap(a.icon, a.color, 20));
    }
}

void RegisterDelegate::paintChip(QPainter* p, const RegisterCell& cell, const QRect& r, const QFont& base, bool numeric,
                                 bool centred) const
{
    const QFont f = chipFont(base);
    const QFontMetrics fm(f);
    const int innerWidth = r.width() - 2 * kPad;
    // A chip may follow an icon (the arrow before a transfer's destination).
    const int lead = chipLead(cell);
    const int icon = chipIconRoom(cell);
    const int w = qMin(innerWidth - lead, icon + fm.horizontalAdvance(cell.text) + 20);
    const int h = fm.height() + 6;
    const int x = numeric ? r.right() - kPad - w : centred ? r.left() + (r.width() - w + lead) / 2 : r.left() + kPad + lead;
    if (lead > 0) {
        const int s = kLeadSize[leadIndex(cell)];
        p->drawPixmap(x - lead, r.center().y() - s / 2, Icons::pixmap(cell.leadText, cell.leadColor, s));
    }
    const QRectF pill(x, r.center().y() - h / 2.0 + 0.5, w, h);
    if (cell.chipBorder)
        p->setPen(QPen(Theme::withAlpha(cell.chipColor, 0.30), 1));
    else
        p->setPen(Qt::NoPen);
    p->setBrush(Theme::withAlpha(cell.chipColor, 0.12));
    p->drawRoundedRect(pill.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    QRectF textBox = pill;
    if (icon > 0) {
        p->drawPixmap(int(pill.left()) + 10, int(pill.center().y()) - kChipIcon / 2,
                      Icons::pixmap(cell.chipIcon, cell.chipColor, kChipIcon));
        textBox.setLeft(pill.left() + icon);
    }
    p->setFont(f);
    p->setPen(cell.chipColor);
    p->drawText(textBox, Qt::AlignCenter, fm.elidedText(cell.text, Qt::ElideRight, w - 12 - icon));
}

void RegisterDelegate::paintLead(QPainter* p, const RegisterCell& cell, const QRect& box, const QFont& base) const
{
    switch (cell.lead) {
    case RegisterCell::Lead::None:
        return;
    case RegisterCell::Lead::Icon:
        p->drawPixmap(box.topLeft(), Icons::pixmap(cell.leadText, cell.leadColor, box.width()));
        return;
    case RegisterCell::Lead::TintedIcon: {
        p->setPen(Qt::NoPen);
        p->setBrush(Theme::withAlpha(cell.leadColor, 0.12));
        p->drawRoundedRect(box, 8, 8);
        const int glyph = 18;
        p->drawPixmap(box.center().x() - glyph / 2 + 1, box.center().y() - glyph / 2 + 1,
                      Icons::pixmap(cell.leadText, cell.leadColor, glyph));
        return;
    }
    case RegisterCell::Lead::Badge: {
        p->setPen(Qt::NoPen);
        p->setBrush(Theme::withAlpha(cell.leadColor, 0.15));
        p->drawEllipse(box);
        QFont bf = base;
        bf.setWeight(QFont::Bold);
        p->setFont(bf);
        p->setPen(cell.leadColor);
        p->drawText(box, Qt::AlignCenter, cell.leadText);
        return;
    }
    case RegisterCell::Lead::Picture: {
        QPainterPath clip;
        clip.addRoundedRect(QRectF(box), 10, 10);
        p->save();
        p->setClipPath(clip);
        if (const QImage* tile = m_pictures->tile(cell.leadText)) {
            p->setRenderHint(QPainter::SmoothPixmapTransform);
            p->drawImage(QRectF(box), *tile);
        } else {
            p->fillPath(clip, Theme::withAlpha(Brand::green, 0.12));
            p->drawPixmap(box.left() + 12, box.top() + 12, Icons::pixmap(QStringLiteral("inventory_2"), Brand::green, 24));
        }
        p->restore();
        return;
    }
    }
}

void RegisterDelegate::paintText(QPainter* p, const RegisterCell& cell, const QRect& r, const QFont& base, bool numeric,
                                 bool centred) const
{
    // Lead, text block and tag, placed left or right as the column reads.
    const int lead = leadIndex(cell);
    const int leadW = kLeadSize[lead] + kLeadGap[lead];
    const QFont tf = tagFont(base);
    const int tagW = cell.tag.isEmpty() ? 0 : 6 + QFontMetrics(tf).horizontalAdvance(cell.tag);
    const QFont mf = mainFont(cell, base);
    const QFont sf = secondFont(cell, base);
    const int textRoom = qMax(10, r.width() - 2 * kPad - leadW - tagW);
    const QStringList lines = wrapped(cell.text, mf, textRoom, cell.maxLines);
    // Widths rounded up: a width rounded down elides a text that fits.
    int textW = 0;
    for (const QString& l : lines)
        textW = qMax(textW, qMin(textRoom, advanceUp(mf, l)));
    if (cell.second)
        textW = qMax(textW, qMin(textRoom, widestLine(sf, *cell.second) + secondLineExtra(cell, sf)));
    const int blockW = leadW + textW + tagW;
    int x = numeric ? r.right() - kPad - blockW : centred ? r.left() + (r.width() - blockW) / 2 : r.left() + kPad;
    if (lead != 0) {
        const int s = kLeadSize[lead];
        paintLead(p, cell, QRect(x, r.center().y() - s / 2, s, s), base);
        x += leadW;
    }

    const int lineH = QFontMetrics(mf).lineSpacing();
    const QFontMetrics sfm(sf);
    const QStringList seconds = cell.second ? cell.second->split(QLatin1Char('\n')) : QStringList();
    const int blockH = int(lines.size()) * lineH + (cell.second ? 2 + int(seconds.size()) * sfm.lineSpacing() : 0);
    int y = r.center().y() - blockH / 2;
    p->setFont(mf);
    p->setPen(textColorOf(cell));
    const Qt::Alignment align = (numeric ? Qt::AlignRight : centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
    for (const QString& l : lines) {
        p->drawText(QRect(x, y, textW, lineH), align, l);
        y += lineH;
    }
    if (cell.second) {
        p->setFont(sf);
        paintSecondLines(p, cell, seconds, sfm, QRect(x, y + 2, textW, 0), align);
    }
    if (!cell.tag.isEmpty()) {
        p->setFont(tf);
        p->setPen(cell.tagColor);
        const int tagX = x + textW + 6;
        p->drawText(QRect(tagX, r.top(), tagW - 6, r.height()), Qt::AlignLeft | Qt::AlignVCenter, cell.tag);
    }
}

// ---------------------------------------------------------------- table

namespace {
// The padding the style sheet gives a header section on each side.
constexpr int kHeaderPadding = 8;

// A register's header: a title wider than its narrowed column elides, as
// wide as the sheet's bold type draws it, where the plain header would cut it.
class RegisterHeader : public QHeaderView {
public:
    explicit RegisterHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

protected:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override
    {
        QHeaderView::initStyleOptionForIndex(option, logicalIndex);
        QFont bold = font();
        bold.setWeight(QFont::Bold);
        option->text = QFontMetrics(bold).elidedText(option->text, Qt::ElideRight,
                                                     sectionSize(logicalIndex) - 2 * kHeaderPadding);
    }
};
} // namespace

RegisterTable::RegisterTable(QWidget* parent)
    : QTableView(parent), m_delegate(new RegisterDelegate(this))
{
    setObjectName(QStringLiteral("dataTable"));
    setItemDelegate(m_delegate);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::StrongFocus);
    setShowGrid(false);
    setWordWrap(false);
    setMouseTracking(true);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(56);
    setHorizontalHeader(new RegisterHeader(this));
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setMinimumHeight(44);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(m_delegate->pictures(), &PictureTiles::ready, viewport(), qOverload<>(&QWidget::update));
}

int RegisterTable::bottomRoom() const
{
    for (const QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (const auto* page = qobject_cast<const ResponsiveLayout*>(w))
            return page->floatingActionButton() ? kBottomRoom : 0;
    }
    return 0;
}

void RegisterTable::updateGeometries()
{
    QTableView::updateGeometries();
    // The rows reach the foot of the card. Where a floating button stands
    // over the page, the room for it comes after the last row, scrolled to
    // like a row: a band kept empty under the rows would cut them short.
    const int room = bottomRoom();
    if (room > 0 && model() && model()->rowCount() > 0) {
        const int end = qMax(0, verticalHeader()->length() + room - viewport()->height());
        if (verticalScrollBar()->maximum() != end)
            verticalScrollBar()->setRange(0, end);
    }
}

void RegisterTable::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    QTableView::scrollTo(index, hint);
    // A row the keyboard moves to stays clear of the floating button.
    const int room = bottomRoom();
    if (room <= 0 || !index.isValid() || hint != EnsureVisible)
        return;
    const int below = rowViewportPosition(index.row()) + rowHeight(index.row()) - (viewport()->height() - room);
    if (below > 0)
        verticalScrollBar()->setValue(qMin(verticalScrollBar()->maximum(), verticalScrollBar()->value() + below));
}

void RegisterTable::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    fitColumns();
}

const RegisterRows* RegisterTable::shownRows() const
{
    const auto* model = qobject_cast<const RegisterModel*>(this->model());
    return model ? &model->rows() : nullptr;
}

void RegisterTable::setModel(QAbstractItemModel* model)
{
    QTableView::setModel(model);
    m_widths.reset();
    m_currentId = QVariant();
    if (!model)
        return;
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        m_widths.reset();
        // The row the keyboard was on (the one just paid or saved) stays current
        // when it is still shown after a reload, search or sort.
        const qsizetype row =
            m_currentId.isValid() && shownRows() ? shownRows()->shownIndexOf(QStringLiteral("id"), m_currentId) : -1;
        if (row >= 0 && row < this->model()->rowCount()) {
            // Current, not chosen: it shows as chosen once the keyboard is back on the rows.
            selectionModel()->setCurrentIndex(this->model()->index(int(row), 0), QItemSelectionModel::NoUpdate);
            if (hasFocus())
                selectRow(int(row));
            scrollTo(currentIndex());
        }
    });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        if (current.isValid() && shownRows())
            m_currentId = shownRows()->shownRow(current.row()).value(QStringLiteral("id"));
    });
}

RegisterTable::ContentWidths RegisterTable::contentWidths(const RegisterModel& model, int first, const QString& fontKey) const
{
    const int columns = model.columnCount();
    const int rows = model.rowCount();
    QList<int> sample;
    for (int r = 0; r < qMin(rows, 60); ++r)
        sample << r;
    for (int r = qMax(first, 60); r < qMin(rows, first + 30); ++r)
        sample << r;
    QFont headerFont = horizontalHeader()->font();
    headerFont.setWeight(QFont::Bold);
    const QFontMetrics hfm(headerFont);
    QList<int> natural(columns), minimum(columns), least(columns), lowest(columns), headerWidth(columns), cap(columns),
        kept(columns, 0);
    QList<bool> keeps(columns, false);
    for (int c = 0; c < columns; ++c) {
        const RegisterColumn& col = model.columns().at(c);
        cap[c] = col.maxWidth > 0 ? col.maxWidth - 2 * RegisterDelegate::kPad : 320;
        natural[c] = headerWidth[c] = hfm.horizontalAdvance(col.header) + 2 * kHeaderPadding + 4;
        keeps[c] = col.numeric;
    }
    // Row by row: the model reads each sampled row once for all its cells.
    // A column keeps the width of its figures, chips and buttons in any row
    // (a paid payslip's "Cleared" does not make "Pay Now" above it a text).
    for (int r : sample) {
        for (int c = 0; c < columns; ++c) {
            const RegisterCell cell = model.cell(r, c);
            const int w = m_delegate->naturalWidth(cell, font(), cap[c]);
            natural[c] = qMax(natural[c], w);
            if (model.columns().at(c).numeric || cell.chip || !cell.actions.isEmpty()) {
                kept[c] = qMax(kept[c], w);
                keeps[c] = true;
            }
        }
    }
    for (int c = 0; c < columns; ++c) {
        const RegisterColumn& col = model.columns().at(c);
        const int headerW = headerWidth[c];
        int w = qMax(natural[c], col.minWidth);
        if (col.maxWidth > 0)
            w = qMin(w, qMax(col.maxWidth, headerW));
        natural[c] = w;
        // Chips, buttons and figures keep their width, header included while
        // there is room; texts give some up (down to 160 px) first.
        minimum[c] = keeps[c] ? w : qMax(col.minWidth, qMin(w, qMax(headerW, 160)));
        // In a window too narrow for that, a text elides down to the least,
        // and a column that keeps its width gives up its header's excess
        // (a few letters of the header stay where it has no rows).
        least[c] = qMin(w, keeps[c] ? qMax(kept[c], kLeastHeaderWidth) : RegisterTable::kLeastTextWidth);
        lowest[c] = keeps[c] ? least[c] : qMin(least[c], RegisterTable::kFloorTextWidth);
    }
    return {first, fontKey, natural, minimum, least, lowest};
}

bool RegisterTable::shareWidths(const QList<RegisterColumn>& columns, const QList<int>& minimum, int room,
                                QList<int>* widths)
{
    int shares = 0;
    for (const RegisterColumn& c : columns)
        shares += qMax(0, c.share);
    if (shares == 0)
        return false;
    int rest = room;
    for (int c = 0; c < columns.size(); ++c) {
        if (columns.at(c).share <= 0)
            rest -= widths->at(c);
    }
    QList<int> shared = *widths;
    int given = 0, lastShared = -1;
    for (int c = 0; c < columns.size(); ++c) {
        if (columns.at(c).share <= 0)
            continue;
        shared[c] = rest * columns.at(c).share / shares;
        given += shared[c];
        lastShared = c;
    }
    shared[lastShared] += rest - given;
    for (int c = 0; c < columns.size(); ++c) {
        if (shared.at(c) < minimum.at(c))
            return false; // too narrow for the proportions: widths by content
    }
    *widths = shared;
    return true;
}

void RegisterTable::fitColumns()
{
    auto* model = qobject_cast<RegisterModel*>(this->model());
    if (!model || model->columnCount() == 0)
        return;
    const int columns = model->columnCount();
    // Widths by content: the header and the first rows (and those in view).
    // They are measured once for the rows shown; a resize only shares out
    // the room again.
    const int first = qMax(0, rowAt(0));
    const QString fontKey = font().key() + QLatin1Char('|') + horizontalHeader()->font().key();
    if (!m_widths || m_widths->first != first || m_widths->fontKey != fontKey)
        m_widths = contentWidths(*model, first, fontKey);
    const QList<int>& natural = m_widths->natural;
    const QList<int>& minimum = m_widths->minimum;
    const int room = viewport()->width();
    int total = 0;
    for (int w : natural)
        total += w;
    QList<int> widths = natural;
    if (shareWidths(model->columns(), minimum, room, &widths)) {
        // The screen's proportions.
    } else if (total < room) {
        // Spare width goes to the columns in the share of their content; the
        // actions column (last) keeps its own.
        const int spare = room - total;
        int shared = 0;
        for (int c = 0; c < columns - 1; ++c)
            shared += natural[c];
        int given = 0;
        for (int c = 0; c < columns - 1 && shared > 0; ++c) {
            const int extra = int(std::floor(double(spare) * natural[c] / shared));
            widths[c] += extra;
            given += extra;
        }
        widths[columns - 1] += spare - given;
    } else if (total > room) {
        narrowWidths(minimum, m_widths->least, room, &widths, m_widths->lowest);
    }
    for (int c = 0; c < columns; ++c)
        horizontalHeader()->resizeSection(c, widths[c]);
}

int RegisterTable::narrowWidths(const QList<int>& comfortable, const QList<int>& least, int room, QList<int>* widths,
                                const QList<int>& lowest)
{
    int over = -room;
    for (int w : *widths)
        over += w;
    const int columns = int(widths->size());
    // First the texts down to their comfortable width, each in the share of
    // what it can give.
    int slack = 0;
    for (int c = 0; c < columns; ++c)
        slack += qMax(0, widths->at(c) - comfortable.at(c));
    if (over > 0 && slack > 0) {
        const int wanted = qMin(over, slack);
        for (int c = 0; c < columns; ++c) {
            const int can = qMax(0, widths->at(c) - comfortable.at(c));
            const int give = qMin(can, int(std::ceil(double(wanted) * can / slack)));
            (*widths)[c] -= give;
            over -= give;
        }
    }
    if (over <= 0)
        return 0;
    // Then the widest columns first, down to a common width, each no lower
    // than its least: a text elides, a figure's header does. As few columns
    // as can be are cut, and none more than it must.
    over = cutToCommonWidth(least, over, widths);
    // Before a few pixels scroll the table sideways (a scroll bar's width at
    // the least window), texts elide further.
    if (over > 0 && lowest.size() == columns)
        over = cutToCommonWidth(lowest, over, widths);
    return over;
}

int RegisterTable::cutToCommonWidth(const QList<int>& least, int over, QList<int>* widths)
{
    const int columns = int(widths->size());
    auto cutAt = [&](int cap) {
        int cut = 0;
        for (int c = 0; c < columns; ++c)
            cut += qMax(0, widths->at(c) - qMax(cap, least.at(c)));
        return cut;
    };
    // The highest cap that gives enough (none does: every column at its least).
    int cap = 0;
    if (cutAt(0) >= over) {
        int lo = 0, hi = 0;
        for (int w : *widths)
            hi = qMax(hi, w);
        while (lo < hi) {
            const int mid = (lo + hi + 1) / 2;
            if (cutAt(mid) >= over)
                lo = mid;
            else
                hi = mid - 1;
        }
        cap = lo;
    }
    over -= cutAt(cap);
    for (int c = 0; c < columns; ++c)
        (*widths)[c] = qMin(widths->at(c), qMax(cap, least.at(c)));
    return qMax(0, over);
}

void RegisterTable::setCardRows(bool cards)
{
    m_cardRows = cards;
    m_delegate->setCardRows(cards);
    horizontalHeader()->setVisible(!cards);
    // The cards stand on the page itself, not on the table's own card.
    setStyleSheet(cards ? QStringLiteral("QTableView { background: transparent; border: none; }") : QString());
    viewport()->update();
}

QRect RegisterTable::cellRect(const QModelIndex& index) const
{
    const QRect r = visualRect(index);
    return m_cardRows ? r.adjusted(0, 0, 0, -RegisterDelegate::kCardGap) : r;
}

void RegisterTable::paintEvent(QPaintEvent* event)
{
    if (m_cardRows && model()) {
        QPainter p(viewport());
        p.setRenderHint(QPainter::Antialiasing);
        const int last = model()->rowCount() - 1;
        for (int row = qMax(0, rowAt(0)); row <= last; ++row) {
            const int top = rowViewportPosition(row);
            if (top > viewport()->height())
                break;
            const QRectF card(0.5, top + 0.5, viewport()->width() - 1, rowHeight(row) - RegisterDelegate::kCardGap - 1);
            p.setPen(QPen(Theme::border(), 1));
            p.setBrush(Theme::surface());
            p.drawRoundedRect(card, 12, 12);
        }
    }
    QTableView::paintEvent(event);
}

QRect RegisterTable::actionRect(const QModelIndex& index, int action) const
{
    auto* model = qobject_cast<RegisterModel*>(this->model());
    if (!model || !index.isValid())
        return {};
    return RegisterDelegate::actionRect(model->cell(index.row(), index.column()), cellRect(index), action);
}

std::pair<QModelIndex, int> RegisterTable::actionAt(const QPoint& pos) const
{
    const QModelIndex index = indexAt(pos);
    auto* model = qobject_cast<RegisterModel*>(this->model());
    if (!index.isValid() || !model)
        return {index, -1};
    const RegisterCell cell = model->cell(index.row(), index.column());
    for (int i = 0; i < cell.actions.size(); ++i) {
        if (!cell.actions.at(i).isVacant() && RegisterDelegate::actionRect(cell, cellRect(index), i).contains(pos))
            return {index, i};
    }
    return {index, -1};
}

void RegisterTable::mousePressEvent(QMouseEvent* event)
{
    const auto [index, action] = actionAt(event->position().toPoint());
    m_pressed = index;
    m_pressedAction = event->button() == Qt::LeftButton ? action : -1;
    QTableView::mousePressEvent(event);
}

void RegisterTable::mouseReleaseEvent(QMouseEvent* event)
{
    QTableView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const auto [index, action] = actionAt(event->position().toPoint());
    if (!index.isValid() || index != m_pressed)
        return;
    const int row = index.row();
    const int pressedAction = m_pressedAction;
    m_pressed = QPersistentModelIndex();
    m_pressedAction = -1;
    auto* model = qobject_cast<RegisterModel*>(this->model());
    if (action >= 0 && action == pressedAction) {
        // Copied first: the action may reload the rows under it.
        const RegisterAction a = model->cell(row, index.column()).actions.at(action);
        if (a.run)
            a.run();
        return;
    }
    if (action < 0 && m_onRow)
        m_onRow(row);
}

void RegisterTable::mouseMoveEvent(QMouseEvent* event)
{
    QTableView::mouseMoveEvent(event);
    const auto [index, action] = actionAt(event->position().toPoint());
    m_delegate->setHovered(index, action);
    if (action >= 0)
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->unsetCursor();
    viewport()->update();
}

void RegisterTable::leaveEvent(QEvent* event)
{
    QTableView::leaveEvent(event);
    m_delegate->setHovered({}, -1);
    viewport()->unsetCursor();
    viewport()->update();
}

void RegisterTable::openRow(int row)
{
    if (m_onRow) {
        m_onRow(row);
        return;
    }
    // Without a row action, Enter runs the row's first action; a delete never runs by Enter.
    auto* model = qobject_cast<RegisterModel*>(this->model());
    if (!model || row >= model->rowCount())
        return;
    for (int c = 0; c < model->columnCount(); ++c) {
        for (const RegisterAction& a : model->cell(row, c).actions) {
            if (!a.isDelete && a.run) {
                a.run();
                return;
            }
        }
    }
}

void RegisterTable::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    // By Tab, or given back after a form or dialog the row opened.
    const bool byKey = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason
                       || event->reason() == Qt::OtherFocusReason;
    if (byKey && currentIndex().isValid() && selectionModel() && !selectionModel()->hasSelection())
        selectRow(currentIndex().row());
}

void RegisterTable::keyPressEvent(QKeyEvent* event)
{
    const int row = currentIndex().isValid() ? currentIndex().row() : -1;
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool menuKey = (event->key() == Qt::Key_Menu && mods == Qt::NoModifier)
                         || (event->key() == Qt::Key_F10 && mods == Qt::ShiftModifier);
    if (menuKey && row >= 0 && showRowActions(row)) {
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (row >= 0) {
            openRow(row);
            event->accept();
            return;
        }
        break;
    case Qt::Key_Delete:
        if (row >= 0) {
            if (m_onDelete)
                m_onDelete(row);
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QTableView::keyPressEvent(event);
}

void RegisterTable::contextMenuEvent(QContextMenuEvent* event)
{
    // The window system may turn the Menu key into a context menu request.
    if (event->reason() == QContextMenuEvent::Keyboard && currentIndex().isValid()
        && showRowActions(currentIndex().row())) {
        event->accept();
        return;
    }
    QTableView::contextMenuEvent(event);
}

bool RegisterTable::showRowActions(int row)
{
    auto* model = qobject_cast<RegisterModel*>(this->model());
    if (!model || row < 0 || row >= model->rowCount())
        return false;
    // One menu at a time: the Menu key may come both as a key and as a request.
    if (auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        open && open->objectName() == QLatin1String("rowActions"))
        return true;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("rowActions"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (int c = 0; c < model->columnCount(); ++c) {
        for (const RegisterAction& a : model->cell(row, c).actions) {
            if (a.isVacant())
                continue;
            QAction* item = menu->addAction(a.label.isEmpty() ? a.tooltip : a.label);
            if (!a.icon.isEmpty())
                item->setIcon(Icons::icon(a.icon, a.color, 18));
            item->setEnabled(bool(a.run));
            // Run once the menu has closed and the focus is back on the rows.
            connect(item, &QAction::triggered, this, [run = a.run] { run(); }, Qt::QueuedConnection);
            // Keys typed after the choice wait for what it opens.
            connect(item, &QAction::triggered, this, [this] { KeyboardNav::holdTypedKeysForOpening(this); });
        }
    }
    if (menu->isEmpty()) {
        delete menu;
        return false;
    }
    const QModelIndex at = model->index(row, 0);
    scrollTo(at);
    const QRect r = visualRect(at);
    menu->popup(viewport()->mapToGlobal(QPoint(r.left() + 16, r.bottom())));
    menu->setActiveAction(menu->actions().constFirst());
    return true;
}

bool RegisterTable::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const auto [index, action] = actionAt(help->pos());
        auto* model = qobject_cast<RegisterModel*>(this->model());
        if (action >= 0 && model) {
            QToolTip::showText(help->globalPos(), model->cell(index.row(), index.column()).actions.at(action).tooltip,
                               viewport(), actionRect(index, action));
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QTableView::viewportEvent(event);
}
