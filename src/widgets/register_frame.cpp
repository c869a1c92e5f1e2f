#include "widgets/register_frame.h"

#include "app/navigator.h"
#include "app/theme.h"
#include "services/async.h"
#include "widgets/app_drawer.h"
#include "services/api_service.h"
#include "widgets/custom_app_bar.h"
#include "widgets/dialogs.h"
#include "widgets/icons.h"
#include "widgets/notice.h"
#include "widgets/responsive_layout.h"
#include "widgets/spinner.h"

#include <QAbstractButton>
#include <QAction>
#include <QDebug>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

void RegisterRows::setLoaded(const Rows& rows)
{
    m_loaded = rows;
    m_shown = rows;
}

bool RegisterRows::matches(const Row& row, const QString& lowerQuery) const
{
    if (lowerQuery.isEmpty())
        return true;
    if (!m_searched)
        return false;
    for (const QString& text : m_searched(row)) {
        if (text.toLower().contains(lowerQuery))
            return true;
    }
    return false;
}

void RegisterRows::filter(const QString& searchText)
{
    const QString query = searchText.toLower();
    Rows shown;
    for (const Row& r : m_loaded) {
        if (matches(r, query))
            shown.append(r);
    }
    m_shown = shown;
}

namespace {

// The table keeps room below its last row so the floating button never
// covers the last row's actions.
class RegisterTable : public QTableWidget {
public:
    explicit RegisterTable(QWidget* parent) : QTableWidget(parent) { setViewportMargins(0, 0, 0, 0); }
    void reserveBottom(int px) { setViewportMargins(0, 0, 0, px); }
};

bool holdsButton(QWidget* w)
{
    return qobject_cast<QAbstractButton*>(w) || !w->findChildren<QAbstractButton*>().isEmpty();
}

} // namespace

RegisterFrame::RegisterFrame(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("registerFrame"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(16, 16, 16, 0);
    col->setSpacing(16);

    m_searchRow = new QWidget(this);
    auto* searchLine = new QHBoxLayout(m_searchRow);
    searchLine->setContentsMargins(0, 0, 0, 0);
    m_search = new QLineEdit(m_searchRow);
    m_search->setObjectName(QStringLiteral("searchController"));
    m_search->addAction(Icons::icon(QStringLiteral("search"), Theme::mutedText(), 20), QLineEdit::LeadingPosition);
    m_search->setClearButtonEnabled(false);
    m_search->setMinimumHeight(40);
    searchLine->addWidget(m_search, 1);
    col->addWidget(m_searchRow);
    connect(m_search, &QLineEdit::textChanged, this, &RegisterFrame::onSearchChanged);

    m_stack = new QStackedWidget(this);
    m_spinnerPage = centredSpinner(m_stack);
    m_stack->addWidget(m_spinnerPage);

    m_emptyPage = new QWidget(m_stack);
    auto* emptyCol = new QVBoxLayout(m_emptyPage);
    emptyCol->addStretch();
    m_emptyIcon = new QLabel(m_emptyPage);
    m_emptyIcon->setAlignment(Qt::AlignCenter);
    m_emptyIcon->hide();
    m_emptyText = new QLabel(m_emptyPage);
    m_emptyText->setObjectName(QStringLiteral("emptyText"));
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setStyleSheet(QStringLiteral("color: %1; font-size: 15px;").arg(Theme::rgba(Theme::mutedText())));
    emptyCol->addWidget(m_emptyIcon);
    emptyCol->addWidget(m_emptyText);
    emptyCol->addStretch();
    m_stack->addWidget(m_emptyPage);

    auto* table = new RegisterTable(m_stack);
    table->reserveBottom(88);
    m_table = table;
    m_table->setObjectName(QStringLiteral("dataTable"));
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(56);
    m_table->horizontalHeader()->setHighlightSections(false);
    m_table->horizontalHeader()->setMinimumHeight(44);
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_stack->addWidget(m_table);
    col->addWidget(m_stack, 1);

    connect(m_table, &QTableWidget::cellClicked, this, [this](int row, int) {
        if (m_onRow && row >= 0 && row < m_rows.shown().size())
            m_onRow(m_rows.shown().at(row));
    });

    setLoading(true);
}

void RegisterFrame::setSearch(const QString& hint, int widthShare, int widthOf)
{
    m_search->setPlaceholderText(hint);
    auto* line = static_cast<QHBoxLayout*>(m_searchRow->layout());
    while (line->count() > 1)
        delete line->takeAt(1);
    line->setStretch(0, qMax(1, widthShare));
    if (widthOf > widthShare)
        line->addStretch(widthOf - widthShare);
}

void RegisterFrame::setSearchedTexts(RegisterRows::SearchedTexts searched)
{
    m_rows.setSearchedTexts(std::move(searched));
}

void RegisterFrame::setEmptyText(const QString& text, const QString& icon)
{
    m_emptyText->setText(text);
    if (icon.isEmpty()) {
        m_emptyIcon->hide();
    } else {
        m_emptyIcon->setPixmap(Icons::pixmap(icon, Theme::mutedText(), 64));
        m_emptyIcon->show();
    }
}

void RegisterFrame::setColumns(const QList<RegisterColumn>& columns, CellBuilder cells)
{
    m_columns = columns;
    m_cells = std::move(cells);
    m_table->setColumnCount(columns.size());
    for (int c = 0; c < columns.size(); ++c) {
        auto* head = new QTableWidgetItem(columns.at(c).header);
        head->setTextAlignment((columns.at(c).numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        m_table->setHorizontalHeaderItem(c, head);
    }
    // The first column takes the spare width; the others fit their content.
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    if (!columns.isEmpty())
        m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    render();
}

void RegisterFrame::setLoader(Loader loader, const QString& debugPrefix)
{
    m_loader = std::move(loader);
    m_debugPrefix = debugPrefix;
}

void RegisterFrame::onSearchChanged(const QString& text)
{
    m_rows.filter(text);
    render();
}

void RegisterFrame::setLoading(bool loading)
{
    m_loading = loading;
    render();
}

void RegisterFrame::pushForm(QWidget* screen, const std::function<QWidget*()>& makeForm)
{
    Navigator* nav = Navigator::of(screen);
    if (!nav)
        return;
    nav->push(makeForm(), [frame = QPointer<RegisterFrame>(this)](const QVariant&) {
        if (frame)
            frame->reload();
    });
}

void RegisterFrame::reload()
{
    if (!m_loader)
        return;
    const int serial = ++m_loadSerial;
    setLoading(true);
    QFuture<std::optional<Rows>> future;
    try {
        future = m_loader();
    } catch (const std::exception& e) {
        qDebug().noquote() << m_debugPrefix + QString::fromUtf8(e.what());
        setLoading(false);
        emit loadFinished();
        return;
    }
    // When the frame is gone the answer is dropped.
    whenFinished(this, future, [this, serial](QFuture<std::optional<Rows>> done) {
        try {
            if (const std::optional<Rows> rows = done.result())
                m_rows.setLoaded(*rows);
        } catch (const std::exception& e) {
            qDebug().noquote() << m_debugPrefix + QString::fromUtf8(e.what());
        }
        // An older load that ends after a newer one started leaves the spinner to the newer.
        if (serial != m_loadSerial) {
            render();
            return;
        }
        setLoading(false);
        emit loadFinished();
    });
}

void RegisterFrame::render()
{
    if (m_loading) {
        m_stack->setCurrentWidget(m_spinnerPage);
        return;
    }
    const Rows& shown = m_rows.shown();
    if (shown.isEmpty()) {
        m_table->setRowCount(0);
        m_stack->setCurrentWidget(m_emptyPage);
        return;
    }
    m_table->clearContents();
    m_table->setRowCount(shown.size());
    if (m_cells) {
        for (int r = 0; r < shown.size(); ++r) {
            for (int c = 0; c < m_columns.size(); ++c) {
                RegisterCell cell = m_cells(shown.at(r), c);
                const Qt::Alignment align = (m_columns.at(c).numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
                if (cell.widget) {
                    // Plain cell widgets let a click through to the row; buttons keep theirs.
                    if (!holdsButton(cell.widget))
                        cell.widget->setAttribute(Qt::WA_TransparentForMouseEvents);
                    auto* holder = new QWidget;
                    holder->setAttribute(Qt::WA_TransparentForMouseEvents, !holdsButton(cell.widget));
                    auto* lay = new QHBoxLayout(holder);
                    lay->setContentsMargins(8, 0, 8, 0);
                    lay->setAlignment(align);
                    lay->addWidget(cell.widget);
                    m_table->setCellWidget(r, c, holder);
                    continue;
                }
                auto* item = new QTableWidgetItem(cell.text);
                item->setTextAlignment(align);
                QFont f = m_table->font();
                if (cell.bold)
                    f.setWeight(QFont::Bold);
                else if (cell.semiBold)
                    f.setWeight(QFont::DemiBold);
                item->setFont(f);
                if (cell.color)
                    item->setForeground(*cell.color);
                else if (cell.muted)
                    item->setForeground(Theme::mutedText());
                m_table->setItem(r, c, item);
            }
        }
    }
    m_stack->setCurrentWidget(m_table);
}

void RegisterFrame::confirmDelete(const QString& title, const QString& text,
                                  std::function<QFuture<QVariantMap>()> call, const QString& successText)
{
    QPointer<RegisterFrame> self(this);
    Dialogs::confirm(this, title, text, QStringLiteral("Delete"), true, [self, call, successText](bool yes) {
        if (!yes || !self)
            return;
        QFuture<QVariantMap> future;
        try {
            future = call();
        } catch (const std::exception& e) {
            Notice::error(self, QStringLiteral("Error: ") + QString::fromUtf8(e.what()));
            return;
        }
        RegisterFrame* frame = self.data();
        whenFinished(frame, future, [frame, successText](QFuture<QVariantMap> done) {
            QVariantMap response;
            try {
                response = done.result();
            } catch (const std::exception& e) {
                Notice::error(frame, QStringLiteral("Error: ") + QString::fromUtf8(e.what()));
                return;
            }
            if (isOk(response)) {
                Notice::success(frame, successText);
                frame->reload();
                return;
            }
            const QString message = response.value(QStringLiteral("message")).toString();
            Notice::error(frame, message.isEmpty() ? QStringLiteral("Delete failed") : message);
        });
    });
}

ResponsiveLayout* RegisterFrame::mount(QWidget* screen, QWidget* body, const QString& currentRoute,
                                       const QString& title, QWidget* fab)
{
    auto* lay = new QVBoxLayout(screen);
    lay->setContentsMargins(0, 0, 0, 0);
    auto* frame = new ResponsiveLayout(body, currentRoute, new CustomAppBar(title, {}, false), fab, screen);
    lay->addWidget(frame);
    return frame;
}

QPushButton* RegisterFrame::floatingButton(const QString& text, std::function<void()> onClick, QWidget* parent)
{
    auto* b = new QPushButton(Icons::icon(QStringLiteral("add"), Qt::white, 20), text, parent);
    b->setObjectName(Dialogs::objectNameFor(text));
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(48);
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 16px; padding: 12px 20px;"
                                    " font-weight: 600; }")
                         .arg(Theme::rgba(Brand::green)));
    QObject::connect(b, &QPushButton::clicked, b, [onClick] {
        if (onClick)
            onClick();
    });
    return b;
}

RegisterFrame::Loader RegisterFrame::apiLoader(const QString& endpoint, std::function<Rows(const QVariant&)> parse)
{
    return [endpoint, parse] {
        return ApiService().getApi(endpoint).then([parse](const QVariantMap& response) -> std::optional<Rows> {
            if (!isOk(response))
                return std::nullopt;
            return parse(response.value(QStringLiteral("data")));
        });
    };
}

QWidget* RegisterFrame::chip(const QString& text, const QColor& color)
{
    auto* l = new QLabel(text);
    l->setObjectName(QStringLiteral("chip"));
    l->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 10px; padding: 3px 10px;"
                                    " font-size: 12px; font-weight: 600; }")
                         .arg(Theme::rgba(Theme::withAlpha(color, 0.12)), Theme::rgba(color)));
    l->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return l;
}

QWidget* RegisterFrame::initialBadge(const QString& letter)
{
    auto* l = new QLabel(letter);
    l->setObjectName(QStringLiteral("badge"));
    l->setAlignment(Qt::AlignCenter);
    l->setFixedSize(32, 32);
    l->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 16px; font-weight: 700; }")
                         .arg(Theme::rgba(Theme::withAlpha(Brand::green, 0.15)), Theme::rgba(Brand::green)));
    return l;
}

QWidget* RegisterFrame::iconText(const QString& icon, const QColor& iconColor, const QString& text, bool semiBold)
{
    auto* w = new QWidget;
    auto* lay = new QHBoxLayout(w);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(10);
    auto* pic = new QLabel(w);
    pic->setPixmap(Icons::pixmap(icon, iconColor, 20));
    auto* label = new QLabel(text, w);
    label->setObjectName(QStringLiteral("cellText"));
    label->setStyleSheet(QStringLiteral("color: %1; %2")
                             .arg(Theme::rgba(Theme::textColor()),
                                  semiBold ? QStringLiteral("font-weight: 600;") : QString()));
    lay->addWidget(pic);
    lay->addWidget(label);
    lay->addStretch();
    return w;
}

QWidget* RegisterFrame::actions(const QList<RegisterAction>& actions)
{
    auto* w = new QWidget;
    auto* lay = new QHBoxLayout(w);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(4);
    for (const RegisterAction& a : actions) {
        auto* b = new QToolButton(w);
        b->setObjectName(Dialogs::objectNameFor(a.tooltip));
        b->setToolTip(a.tooltip);
        b->setIcon(Icons::icon(a.icon, a.color, 20));
        b->setIconSize(QSize(20, 20));
        b->setCursor(Qt::PointingHandCursor);
        b->setAutoRaise(true);
        auto run = a.run;
        QObject::connect(b, &QToolButton::clicked, b, [run] {
            if (run)
                run();
        });
        lay->addWidget(b);
    }
    lay->addStretch();
    return w;
}
