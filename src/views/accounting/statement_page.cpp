/*
 * Holds the painted parts and the loading frame that statement screens share. DateChip and
 * StatusBanner keep their colours or texts as members and draw themselves, so their setters end in
 * a repaint request. StatementScreen keeps a two-page stack, spinner first and content second:
 * beginLoad turns to the spinner, and endLoad turns back and announces the end of the load.
 */
#include "views/accounting/statement_page.h"

#include "ui/icons.h"
#include "ui/statement_colors.h"
#include "ui/theme.h"
#include "widgets/spinner.h"

#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
constexpr int kChipHeight = 32;
constexpr int kIcon = 18;
} // namespace

DateChip::DateChip(const QString& objectName, const QColor& fill, const QColor& ink, QWidget* parent)
    : QAbstractButton(parent), m_fill(fill), m_ink(ink)
{
    setObjectName(objectName);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void DateChip::setColors(const QColor& fill, const QColor& ink)
{
    m_fill = fill;
    m_ink = ink;
    update();
}

QSize DateChip::sizeHint() const
{
    QFont f = font();
    f.setBold(true);
    // Measured in bold because it is painted in bold. The 36 covers the 12 pixel margins, the 8
    // pixel gap after the icon and 4 to spare.
    return {QFontMetrics(f).horizontalAdvance(text()) + kIcon + 36, kChipHeight};
}

void DateChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath pill;
    // The half-pixel inset keeps the smoothed edge inside the widget; a radius of half the height
    // makes the ends fully round.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    pill.addRoundedRect(box, box.height() / 2, box.height() / 2);
    p.fillPath(pill, underMouse() ? m_fill.lighter(115) : m_fill);
    const int y = (height() - kIcon) / 2;
    p.drawPixmap(12, y, Icons::pixmap(QStringLiteral("calendar_today"), m_ink, kIcon));
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    p.setPen(m_ink);
    p.drawText(rect().adjusted(12 + kIcon + 8, 0, -12, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
}

StatusBanner::StatusBanner(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void StatusBanner::setStatus(bool ok, const QString& heading, const QString& second)
{
    m_ok = ok;
    m_heading = heading;
    m_second = second;
    // The height depends on the second line, 52 without and 68 with it, so it is fixed again at
    // each change.
    setFixedHeight(sizeHint().height());
    update();
}

QColor StatusBanner::fill() const
{
    return m_ok ? Brand::tallied : Brand::mismatch;
}

QSize StatusBanner::sizeHint() const
{
    return {400, m_second.isEmpty() ? 52 : 68};
}

void StatusBanner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), 12, 12);
    p.fillPath(box, fill());
    const int icon = 28;
    p.drawPixmap(16, (height() - icon) / 2,
                 Icons::pixmap(m_ok ? QStringLiteral("check_circle") : QStringLiteral("warning"), Qt::white, icon));
    QFont f = font();
    f.setPixelSize(16);
    f.setBold(true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    p.setPen(Qt::white);
    const QRect text = rect().adjusted(16 + icon + 12, 0, -16, 0);
    if (m_second.isEmpty()) {
        p.setFont(f);
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, m_heading);
        return;
    }
    p.setFont(f);
    // The two lines meet just below the middle: at height 68 the heading's area ends at 36, where
    // the second line's begins.
    p.drawText(text.adjusted(0, 0, 0, -height() / 2 + 2), Qt::AlignBottom | Qt::AlignLeft, m_heading);
    QFont small = font();
    small.setPixelSize(13);
    p.setFont(small);
    p.setPen(Theme::withAlpha(Qt::white, 0.85));
    p.drawText(text.adjusted(0, height() / 2 + 2, 0, 0), Qt::AlignTop | Qt::AlignLeft, m_second);
}

StatementScreen::StatementScreen(QWidget* parent) : QWidget(parent) {}

QWidget* StatementScreen::loadingStack(QWidget* content)
{
    m_stack = new QStackedWidget;
    m_stack->addWidget(centredSpinner());
    m_stack->addWidget(content);
    // A load may have begun before the stack existed, so the first page shown follows m_loading.
    m_stack->setCurrentIndex(m_loading ? 0 : 1);
    return m_stack;
}

void StatementScreen::beginLoad()
{
    m_loading = true;
    // The stack is null until loadingStack has run; the flag alone then records the load.
    if (m_stack)
        m_stack->setCurrentIndex(0);
}

void StatementScreen::endLoad()
{
    // The first load to end clears the spinner; each applies its own figures.
    m_loading = false;
    if (m_stack)
        m_stack->setCurrentIndex(1);
    // Emitted last, so a listener finds isLoading false and the content page showing.
    emit loadFinished();
}
