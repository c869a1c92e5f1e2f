/*
 * Builds the cells a register paints and serves them to Qt's views. The cell makers build on one
 * another; the model asks m_rows for a shown row, keeps that one row, and hands it with a column
 * number to the builder given to setColumns. The rows live outside the model, so whoever changes
 * them must announce it through rowsReplaced or rowsAppended, or the views and the kept row go
 * stale.
 */
#include "widgets/register_model.h"

#include "services/bounds.h"
#include "services/format.h"
#include "ui/theme.h"

// ---------------------------------------------------------------- cells

RegisterCell RegisterCell::plain(const QString& text)
{
    RegisterCell c;
    c.text = text;
    return c;
}

RegisterCell RegisterCell::mutedText(const QString& text)
{
    RegisterCell c = plain(text);
    c.muted = true;
    return c;
}

RegisterCell RegisterCell::strong(const QString& text)
{
    RegisterCell c = plain(text);
    c.bold = true;
    return c;
}

RegisterCell RegisterCell::money(const QVariant& stored)
{
    RegisterCell c = strong(Format::money(stored));
    if (!Bounds::isStoredAmount(stored))
        c.color = Brand::red;
    return c;
}

RegisterCell RegisterCell::chipOf(const QString& text, const QColor& color)
{
    RegisterCell c = plain(text);
    c.chip = true;
    c.chipColor = color;
    return c;
}

RegisterCell RegisterCell::badged(const QString& letter, const QString& text)
{
    RegisterCell c = plain(text);
    c.semiBold = true;
    c.lead = Lead::Badge;
    c.leadText = letter;
    c.leadColor = Brand::green;
    return c;
}

RegisterCell RegisterCell::iconText(const QString& icon, const QColor& iconColor, const QString& text, bool semiBold)
{
    RegisterCell c = plain(text);
    c.semiBold = semiBold;
    c.lead = Lead::Icon;
    c.leadText = icon;
    c.leadColor = iconColor;
    return c;
}

RegisterCell RegisterCell::tintedIconText(const QString& icon, const QColor& iconColor, const QString& text,
                                          bool semiBold)
{
    RegisterCell c = iconText(icon, iconColor, text, semiBold);
    c.lead = Lead::TintedIcon;
    return c;
}

// Without a second value the cell has one line; an empty string still counts as a second line and
// takes its height when painted.
RegisterCell RegisterCell::twoLines(const QString& first, const std::optional<QString>& second, const QColor& secondColor,
                                    int secondPixelSize, bool firstBold)
{
    RegisterCell c = plain(first);
    c.bold = firstBold;
    c.second = second;
    c.secondColor = secondColor;
    c.secondPixelSize = secondPixelSize;
    return c;
}

RegisterCell RegisterCell::picture(const QString& path, const QString& text)
{
    RegisterCell c = strong(text);
    c.lead = Lead::Picture;
    c.leadText = path;
    // Allowing a second line also caps the name's measured width (320 px where the column sets no
    // maxWidth), so a long name wraps instead of widening the column.
    c.maxLines = 2;
    return c;
}

RegisterCell RegisterCell::buttons(const QList<RegisterAction>& actions)
{
    RegisterCell c;
    c.actions = actions;
    return c;
}

QString RegisterCell::readable() const
{
    QStringList parts;
    // Only a badge's lead text is something a reader sees; for the other leads it is an icon name
    // or a file path.
    if (lead == Lead::Badge)
        parts << leadText;
    parts << text;
    if (second)
        parts << QString(*second).replace(QLatin1Char('\n'), QLatin1Char('|'));
    parts << tag;
    // Drops empty parts so that no stray "|" appears: badge "A", text "Anna", second "Cash\nBank"
    // and no tag read "A|Anna|Cash|Bank".
    parts.removeAll(QString());
    return parts.join(QLatin1Char('|'));
}

// ---------------------------------------------------------------- model

void RegisterModel::setColumns(const QList<RegisterColumn>& columns, CellBuilder cells)
{
    beginResetModel();
    m_columns = columns;
    m_cells = std::move(cells);
    endResetModel();
}

// Call this after the rows have changed, a sort or filter included. The kept row is known by its
// number alone, so it must go before the reset makes the views read again.
void RegisterModel::rowsReplaced()
{
    m_cachedRow = -1;
    m_cachedData.clear();
    beginResetModel();
    endResetModel();
}

void RegisterModel::rowsAppended(int count, const std::function<void()>& append)
{
    if (count <= 0)
        return;
    // The range is announced before append runs, so count must be exactly what append adds: 40
    // shown rows and a count of 20 announce rows 40 to 59. Earlier rows keep their numbers, so the
    // kept row stays valid.
    const int first = rowCount();
    beginInsertRows({}, first, first + count - 1);
    append();
    endInsertRows();
}

void RegisterModel::setFetcher(std::function<bool()> canFetch, std::function<void()> fetch)
{
    m_canFetch = std::move(canFetch);
    m_fetch = std::move(fetch);
}

bool RegisterModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_canFetch && m_canFetch();
}

void RegisterModel::fetchMore(const QModelIndex& parent)
{
    // Nothing is inserted here: the fetch itself has to bring its rows in through rowsAppended.
    if (!parent.isValid() && m_fetch)
        m_fetch();
}

RegisterCell RegisterModel::cell(int row, int column) const
{
    if (!m_cells || row < 0 || row >= m_rows->shownCount() || column < 0 || column >= m_columns.size())
        return {};
    if (row != m_cachedRow) {
        m_cachedData = m_rows->shownRow(row);
        m_cachedRow = row;
    }
    return m_cells(m_cachedData, column);
}

int RegisterModel::rowCount(const QModelIndex& parent) const
{
    // A table's cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(m_rows->shownCount());
}

int RegisterModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant RegisterModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return cell(index.row(), index.column()).readable();
    case CellRole:
        return QVariant::fromValue(cell(index.row(), index.column()));
    case Qt::TextAlignmentRole:
        return int(m_columns.at(index.column()).alignment());
    default:
        return {};
    }
}

QVariant RegisterModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_columns.at(section).header;
    if (role == Qt::TextAlignmentRole)
        return int(m_columns.at(section).alignment());
    return {};
}
