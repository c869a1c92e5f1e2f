/*
 * Shows completed batches with their yield and unit cost under four headline figures. Each load
 * turns the report into register rows that carry both display texts and raw numbers, and the
 * headlines are then computed from the rows the frame holds, so table and figures agree. A shared
 * atomic flag, set by the loader, separates "nothing loaded yet" from a loaded but empty report.
 * The headline boxes adapt to narrow windows in two stages: first the box gives up side padding,
 * then the figure is drawn in smaller type.
 */
#include "views/inventory/yield_report_screen.h"

#include "services/format.h"
#include "ui/icons.h"
#include "ui/theme.h"
#include "widgets/catalogue_widgets.h"
#include "widgets/register_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Card padding while a headline box has room, and once four boxes share a phone-wide window.
constexpr int kBoxPadding = 20;
// The side padding used in a box narrower than kRoomyBoxWidth.
constexpr int kTightPadding = 8;
// At a width of 160 the padding of 20 leaves 120 pixels for the contents; at 159 the padding drops
// to 8 and leaves 143.
constexpr int kRoomyBoxWidth = 160;

// A headline box: it gives up most of its side padding before its figure has to shrink.
class HeadlineBox : public QFrame {
public:
    // The layout must stay a QVBoxLayout, because buildSummaryBox casts layout() to that type
    // without a check.
    HeadlineBox()
    {
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(kBoxPadding, 16, kBoxPadding, 16);
        col->setSpacing(12);
    }
    // Reports the minimum as if the tight padding were already in use. With padding 20 it
    // subtracts 2 * (20 - 8) = 24 pixels, with padding 8 it subtracts nothing. Without this the
    // wide padding would count towards the minimum and could keep the parent layout from making
    // the box narrow enough to switch.
    QSize minimumSizeHint() const override
    {
        const int padding = layout()->contentsMargins().left();
        return QFrame::minimumSizeHint() - QSize(2 * (padding - kTightPadding), 0);
    }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QFrame::resizeEvent(e);
        const int padding = width() >= kRoomyBoxWidth ? kBoxPadding : kTightPadding;
        // The margins are set only when they differ, as setting them makes the layout run again
        // and would otherwise do so on every resize. Comparing the left side is enough, because
        // left and right are always set to the same value.
        if (layout()->contentsMargins().left() != padding)
            layout()->setContentsMargins(padding, 16, padding, 16);
    }
};

} // namespace

// Tries sizes downwards from the label's own font size and stops at the first whose text fits the
// width. If none fits, the result is kSmallestPixelSize, even though the text may still be too
// wide. A font that is already at or below that size is returned unchanged.
int YieldFigure::shownPixelSize() const
{
    QFont f = font();
    // pixelSize() is -1 for a font specified in points, so the actual pixel size is then taken
    // from QFontInfo.
    int px = f.pixelSize() > 0 ? f.pixelSize() : QFontInfo(f).pixelSize();
    for (; px > kSmallestPixelSize; --px) {
        f.setPixelSize(px);
        if (QFontMetrics(f).horizontalAdvance(text()) <= contentsRect().width())
            break;
    }
    return px;
}

// The label's minimum width hint is far below its text width, so a layout may make it narrower
// than its figure. QLabel does the painting as long as the text fits; otherwise the text is drawn
// here in the reduced size, with the label's own colour and alignment. The label's font is left
// unchanged, so the full size returns as soon as there is room.
void YieldFigure::paintEvent(QPaintEvent* e)
{
    if (fontMetrics().horizontalAdvance(text()) <= contentsRect().width()) {
        QLabel::paintEvent(e);
        return;
    }
    // Too narrow for the full size: every digit stays, in smaller type.
    QPainter p(this);
    QFont f = font();
    f.setPixelSize(shownPixelSize());
    p.setFont(f);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(contentsRect(), int(alignment()), text());
}

// Keeps the order of the report's batches. Numbers are stored beside their formatted texts: the
// cells show the texts, while summaryOf adds up the numbers and so avoids accumulating rounding.
Rows YieldReportScreenState::rowsOf(const Manufacturing::YieldReport& report)
{
    Rows rows;
    for (const Manufacturing::YieldRow& r : report.rows) {
        // An input of 200 and an output of 150 give 75. An input of zero or less gives 0, which
        // avoids the division and still counts as a batch in the average.
        const double rawYield = r.input > 0 ? r.output / r.input * 100 : 0;
        rows.append(Row{
            {QStringLiteral("batch_no"), r.batchNo},
            {QStringLiteral("date"), r.date},
            {QStringLiteral("input"), r.input},
            {QStringLiteral("output"), r.output},
            {QStringLiteral("input_display"), Format::plain(r.input)},
            {QStringLiteral("output_display"), Format::plain(r.output)},
            {QStringLiteral("yield_pct"), r.yieldPct},
            {QStringLiteral("yield_raw"), rawYield},
            {QStringLiteral("cost_raw"), r.costPerUnit},
            {QStringLiteral("cost_per_unit"), Format::fixed2(r.costPerUnit)},
        });
    }
    return rows;
}

// Reads the keys "input", "output", "yield_raw" and "cost_raw" that rowsOf writes, so the two must
// change together. Only the totals and averages are filled in, not the report's own rows.
Manufacturing::YieldReport YieldReportScreenState::summaryOf(const Rows& rows)
{
    Manufacturing::YieldReport s;
    double yieldSum = 0;
    double costSum = 0;
    for (const Row& r : rows) {
        s.totalInput += r.value(QStringLiteral("input")).toDouble();
        s.totalOutput += r.value(QStringLiteral("output")).toDouble();
        yieldSum += r.value(QStringLiteral("yield_raw")).toDouble();
        costSum += r.value(QStringLiteral("cost_raw")).toDouble();
    }
    if (!rows.isEmpty()) {
        // Each batch weighs the same regardless of its size. Batches of 100 in, 90 out and 300 in,
        // 240 out have yields of 90 and 80, so the average is 85, whereas total output over total
        // input would be 82.5. The check for empty rows prevents a division by zero.
        s.averageYield = yieldSum / rows.size();
        s.averageCost = costSum / rows.size();
    }
    return s;
}

// The order is input, output, yield, cost, and must match the boxes in buildSummary, because
// showSummary pairs texts and labels by index.
QStringList YieldReportScreenState::headlines(const std::optional<Manufacturing::YieldReport>& summary)
{
    if (!summary)
        return {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0%"), QStringLiteral("₹0")};
    return {Format::plain(summary->totalInput), Format::plain(summary->totalOutput),
            Format::fixed(summary->averageYield, 1) + QStringLiteral("%"),
            QStringLiteral("₹") + Format::fixed2(summary->averageCost)};
}

YieldReportScreen::YieldReportScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("yieldReportScreen"));
    m_frame = new RegisterFrame;
    m_frame->setEmptyText(QStringLiteral("No completed batches to analyze."), QStringLiteral("analytics"));
    m_frame->searchField()->hide(); // the report has no search

    // buildSummary fills m_values, so it has to run before the first showSummary.
    m_frame->setSummary(buildSummary());
    setYieldColumns();
    // The loader captures a copy of the shared flag and not the screen. The flag is set only after
    // the report has been read and converted, so an exception in either step leaves it as it was.
    // It is not reset later, so it means that some load has succeeded, not that the latest one
    // did.
    m_frame->setLoader(RegisterFrame::databaseLoader([loaded = m_loaded](DatabaseHandle& db) {
                           Rows rows = YieldReportScreenState::rowsOf(Manufacturing::loadYieldReport(db));
                           loaded->store(true);
                           return rows;
                       }),
                       QStringLiteral("Error fetching offline yield report: "));
    connect(m_frame, &RegisterFrame::loadFinished, this, &YieldReportScreen::showSummary);
    RegisterFrame::mount(this, CatalogueWidgets::centred(m_frame, 1100), QStringLiteral("Yield & Cost Analysis"),
                         QStringLiteral("Yield & Cost Analysis"), nullptr);
    // Puts the initial zero texts into the boxes before the first load is started. Later updates
    // come through the loadFinished connection above.
    showSummary();
    fetchReport();
}

// The four headline figures over the band that titles the batches.
QWidget* YieldReportScreen::buildSummary()
{
    auto* summary = new QWidget;
    auto* col = new QVBoxLayout(summary);
    col->setContentsMargins(0, 0, 0, 0);
    auto* boxes = new QHBoxLayout;
    boxes->setSpacing(12);
    const struct {
        const char* name;
        const char* title;
        const char* tone;
    } specs[] = {
        {"totalInput", "Total Input (Qty)", "amber"},
        {"totalOutput", "Total Output (Qty)", "emerald"},
        {"avgYield", "Avg Yield %", "green"},
        {"avgCost", "Avg Cost / Unit", "indigo"},
    };
    // Appends each label in the order of specs. The equal stretch of 1 shares the width evenly
    // between the boxes. Calling this method a second time would append further labels to
    // m_values, beyond the four texts available.
    for (const auto& s : specs) {
        QLabel* value = nullptr;
        boxes->addWidget(buildSummaryBox(QString::fromLatin1(s.name), QString::fromLatin1(s.title),
                                         QString::fromLatin1(s.tone), &value), 1);
        m_values.append(value);
    }
    col->addLayout(boxes);
    auto* band = new QLabel(QStringLiteral("Batch-by-Batch Analysis (Completed)"));
    band->setObjectName(QStringLiteral("batchAnalysisTitle"));
    QFont bf = band->font();
    bf.setBold(true);
    bf.setPixelSize(16);
    band->setFont(bf);
    band->setContentsMargins(4, 16, 4, 4);
    col->addWidget(band);
    return summary;
}

// The cell callback needs nothing from the screen and reads the row keys written by rowsOf. Its
// case numbers follow the order of the headings.
void YieldReportScreen::setYieldColumns()
{
    m_frame->setColumns(
        {{QStringLiteral("Batch No.")},
         {QStringLiteral("Date")},
         {QStringLiteral("Input Qty")},
         {QStringLiteral("Output Qty")},
         {QStringLiteral("Yield %"), true},
         {QStringLiteral("Cost / Unit"), true}},
        [](const Row& row, int column) -> RegisterCell {
            switch (column) {
            case 0:
                return RegisterCell::strong(row.value(QStringLiteral("batch_no")).toString());
            case 1:
                return RegisterCell::mutedText(row.value(QStringLiteral("date")).toString());
            case 2: {
                RegisterCell c = RegisterCell::strong(row.value(QStringLiteral("input_display")).toString());
                c.color = Brand::orange;
                return c;
            }
            case 3: {
                RegisterCell c = RegisterCell::strong(row.value(QStringLiteral("output_display")).toString());
                c.color = Brand::emerald;
                return c;
            }
            case 4: {
                // The chip uses the yield_pct supplied by the report, both for its text and for
                // the low-yield test that turns it red; yield_raw is used only for the average.
                const double pct = row.value(QStringLiteral("yield_pct")).toDouble();
                return RegisterCell::chipOf(Format::plain(pct) + QStringLiteral("%"),
                                            Manufacturing::isLowYield(pct) ? Brand::red : Brand::green);
            }
            default:
                return RegisterCell::plain(QStringLiteral("₹") + row.value(QStringLiteral("cost_per_unit")).toString()
                                           + QStringLiteral(" / unit"));
            }
        });
}

// Returns the card and passes its figure label back through value, which must not be null. The
// figure takes objectName itself and the card the same name with "Box" added, for example
// "avgYield" inside "avgYieldBox".
QWidget* YieldReportScreen::buildSummaryBox(const QString& objectName, const QString& title, const QString& tone,
                                            QLabel** value)
{
    auto* card = new HeadlineBox;
    auto* col = static_cast<QVBoxLayout*>(card->layout());
    card->setObjectName(objectName + QStringLiteral("Box"));
    auto* head = new QHBoxLayout;
    auto* icon = new QLabel;
    icon->setPixmap(Icons::icon(QStringLiteral("analytics"), Theme::mutedText(), 18).pixmap(18, 18));
    head->addWidget(icon);
    auto* caption = new QLabel(title);
    caption->setProperty("role", QStringLiteral("caption"));
    // Four boxes share a phone-wide window too: a long title wraps.
    caption->setWordWrap(true);
    head->addWidget(caption, 1);
    col->addLayout(head);
    *value = new YieldFigure;
    (*value)->setObjectName(objectName);
    (*value)->setProperty("role", QStringLiteral("bigFigure"));
    Theme::setTone(*value, tone);
    col->addWidget(*value);
    return card;
}

void YieldReportScreen::fetchReport()
{
    m_frame->reload();
}

// Recomputes the figures from all rows the frame has loaded. Until the flag is set it passes
// std::nullopt, which selects the fixed zero texts.
void YieldReportScreen::showSummary()
{
    // A failed load keeps the rows of the previous one, and so the figures.
    const QStringList texts = YieldReportScreenState::headlines(
        m_loaded->load() ? std::optional(YieldReportScreenState::summaryOf(m_frame->rows().loaded())) : std::nullopt);
    // QStringList::value returns an empty string for an index past the end, so a missing text
    // would blank its label instead of reading out of bounds.
    for (int i = 0; i < m_values.size(); ++i)
        m_values[i]->setText(texts.value(i));
}
