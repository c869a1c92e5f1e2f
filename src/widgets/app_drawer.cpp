/*
 * Builds the application's side menu and places it on a page as a fixed sidebar or as an overlay
 * opened from the left edge. Under a root navigator the sidebars share one drawer: a box attaches
 * it when shown and detaches it when hidden, while a tracker keeps it laid over that box.
 * Elsewhere a box builds its own. A drawer reads the profile once, so the shared one is replaced
 * when the profile, the administrator status or the theme has changed. Screen changes, logout and
 * branch switches go through the navigator, which may ask about changed forms first.
 */
#include "widgets/app_drawer.h"

#include "platform/cloud_client.h"
#include "services/admin/admin_access.h"
#include "services/preferences.h"
#include "ui/dialogs.h"
#include "ui/held_keys.h"
#include "ui/icons.h"
#include "ui/keyboard_nav.h"
#include "ui/navigator.h"
#include "ui/notice.h"
#include "ui/screen_catalogue.h"
#include "ui/theme.h"
#include "widgets/branch_switcher.h"
#include "widgets/breakpoints.h"
#include "widgets/spinner.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

// ---- state -----------------------------------------------------------------

void AppDrawerState::fetchProfileData()
{
    // A key without a stored value leaves its member as it was, so a fresh state keeps its
    // defaults for whatever is missing.
    if (const auto v = Preferences::getString(QString::fromLatin1(PrefKeys::name)))
        userName = *v;
    if (const auto v = Preferences::getString(QString::fromLatin1(PrefKeys::role)))
        userRole = *v;
    if (const auto v = Preferences::getString(QString::fromLatin1(PrefKeys::profilePic)))
        profilePic = *v;
    if (const auto v = Preferences::getString(QString::fromLatin1(PrefKeys::activeBranchName)))
        activeBranchName = *v;
    // Tests for the key first, to tell an id that was never stored, which is normal, from one that
    // is stored but cannot be read as a number, which is logged. In both cases the former id
    // stays.
    if (Preferences::contains(QString::fromLatin1(PrefKeys::activeBranchId))) {
        if (const auto v = Preferences::getInt(QString::fromLatin1(PrefKeys::activeBranchId)))
            activeBranchId = *v;
        else
            qDebug().noquote() << "Drawer Profile Fetch Error: active_branch_id is not a number";
    }
}

bool AppDrawerState::isUsablePicture(const std::optional<QString>& pic)
{
    // The word "null" stored as text counts as no picture, just like a missing or blank value.
    return pic && !pic->trimmed().isEmpty() && *pic != QLatin1String("null");
}

QUrl AppDrawerState::pictureAddress(const QString& pic)
{
    // A value starting with "http" is taken as a full address. Anything else is appended to the
    // service's base address with no slash added, so one of the two parts has to bring it.
    if (pic.startsWith(QLatin1String("http")))
        return QUrl(pic);
    return QUrl(CloudClient::baseUrl() + pic);
}

// ---- profile picture -------------------------------------------------------

class AppDrawer::ProfileAvatar : public QWidget {
public:
    // The flag tells the two empty states apart: without an expected picture the person icon is
    // drawn, while an expected one leaves just the fill and ring until it arrives.
    explicit ProfileAvatar(bool hasPicture, QWidget* parent) : QWidget(parent), m_expectPicture(hasPicture)
    {
        setObjectName(QStringLiteral("profilePicture"));
        setFixedSize(50, 50);
    }
    void setPicture(const QPixmap& pm)
    {
        m_picture = pm;
        update();
    }
    bool hasPicture() const { return !m_picture.isNull(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Inset by half the pen, so the ring is not cut off: the circle runs from 1 to 49, and a
        // pen 2 wide covers 0 to 50. The picture's area starts inside the ring and runs from 3 to
        // 47, 44 across.
        const QRectF outer = QRectF(rect()).adjusted(1, 1, -1, -1);
        p.setPen(QPen(Brand::amber, 2));
        p.setBrush(Theme::isDark() ? Brand::darkSurface : QColor(Qt::white));
        p.drawEllipse(outer);
        const QRectF inner = outer.adjusted(2, 2, -2, -2);
        if (!m_picture.isNull()) {
            QPainterPath clip;
            clip.addEllipse(inner);
            p.setClipPath(clip);
            // Cropped to fill the circle.
            const QSizeF s = QSizeF(m_picture.size()).scaled(inner.size(), Qt::KeepAspectRatioByExpanding);
            // Centres the enlarged picture on the circle, and the clip cuts what sticks out: a 200
            // by 100 picture becomes 88 by 44, and 22 are lost on either side.
            const QRectF target(inner.center().x() - s.width() / 2, inner.center().y() - s.height() / 2, s.width(),
                                s.height());
            p.drawPixmap(target, m_picture, QRectF(m_picture.rect()));
        } else if (!m_expectPicture) {
            // Centres the icon of 24 in the widget of 50: 13 on each side.
            p.drawPixmap(QRectF(13, 13, 24, 24), Icons::pixmap(QStringLiteral("person"), Brand::green, 24),
                         QRectF(0, 0, 24, 24));
        }
        // A picture that failed to load leaves the fill and the ring only.
    }

private:
    bool m_expectPicture;
    QPixmap m_picture;
};

namespace {
// Above and below Secure Logout, for the focus ring drawn around it.
constexpr int kLogoutGap = 4;

QLabel* elidedLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setText(text);
    label->setToolTip(text);
    // With an ignored width the text cannot widen the drawer, however long the name is. The
    // tooltip keeps the full text when the label shows a cut one.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

// Cuts a label's text with an ellipsis to the width it was given.
class ElideFilter : public QObject {
public:
    // The label is the parent, so the filter goes with it and callers keep no pointer. The full
    // text is stored here because the label's own text is overwritten by the cut one.
    ElideFilter(QLabel* label, const QString& full) : QObject(label), m_label(label), m_full(full)
    {
        label->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Resize) {
            // Cuts from the full text each time, so a label that grows gets its lost characters
            // back. Setting the text only on a difference avoids needless layout work on each
            // resize.
            const QString cut = m_label->fontMetrics().elidedText(m_full, Qt::ElideRight, m_label->width());
            if (cut != m_label->text())
                m_label->setText(cut);
        }
        return false;
    }

private:
    QLabel* m_label;
    QString m_full;
};
} // namespace

// ---- drawer ----------------------------------------------------------------

AppDrawer::AppDrawer(const QString& currentRoute, QWidget* parent) : QWidget(parent), m_currentRoute(currentRoute)
{
    setObjectName(QStringLiteral("appDrawer"));
    setAttribute(Qt::WA_StyledBackground);
    const bool dark = Theme::isDark();
    m_dark = dark;
    // Kept as a member because it decides which rows are built; isCurrent() compares it later to
    // see whether the menu still fits the user.
    m_administrator = AdminAccess::signedInIsAdministrator();
    setStyleSheet(QStringLiteral("#appDrawer { background: %1; }").arg(Theme::rgba(Theme::background())));
    // Reached by Tab or Shift+Tab from the page, the menu takes the focus on
    // the row of the screen shown: Secure Logout, its last stop, acts at
    // once, so no single key from the page lands on it.
    KeyboardNav::setTabEntryArea(this);
    // Must come before buildHeader(), which reads the name, role, picture and branch from this
    // state.
    m_state.fetchProfileData();

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(buildHeader(dark));

    m_menu = new QScrollArea(this);
    m_menu->setObjectName(QStringLiteral("drawerMenu"));
    m_menu->setWidgetResizable(true);
    m_menu->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The menu never moves sideways, also when focus reaches a row a few
    // pixels wider than the drawer.
    QScrollBar* sideways = m_menu->horizontalScrollBar();
    connect(sideways, &QScrollBar::valueChanged, sideways, [sideways](int value) {
        if (value != 0)
            sideways->setValue(0);
    });
    m_menu->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget(m_menu);
    list->setObjectName(QStringLiteral("drawerMenuList"));
    // One sheet for every row and caption: a sheet per widget is parsed and
    // resolved apart, which made each screen's drawer slow to build.
    list->setStyleSheet(menuStyleSheet(dark));
    auto* items = new QVBoxLayout(list);
    items->setContentsMargins(0, 12, 0, 24);
    items->setSpacing(0);
    items->addWidget(buildMenuItem(QStringLiteral("Dashboard"), QStringLiteral("dashboard"), dark));
    const auto& groups = ScreenCatalogue::groups();
    for (int g = 0; g < groups.size(); ++g) {
        QList<QPair<QString, QString>> pairs;
        for (const auto& e : ScreenCatalogue::entriesOf(g)) {
            // An entry gets a row if the catalogue marks it for the drawer and it is not reserved
            // for administrators, unless one is signed in. A group left with no entries gives no
            // section, so its caption does not appear either.
            if (e.inDrawer && (!AdminAccess::isAdminOnlyMenuItem(e.title) || m_administrator))
                pairs.append({e.title, e.icon});
        }
        if (QWidget* section = buildSection(groups.at(g).drawerCaption, pairs, dark))
            items->addWidget(section);
    }
    auto* line = new QWidget(list);
    line->setFixedHeight(1);
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(Theme::rgba(Theme::divider())));
    items->addSpacing(12);
    items->addWidget(line);
    // The holder of the logout button adds kLogoutGap on top itself, so 8 here and 4 there equal
    // the 12 above the line.
    items->addSpacing(12 - kLogoutGap);
    items->addWidget(buildLogoutButton(dark));
    items->addStretch(1);
    m_menu->setWidget(list);
    col->addWidget(m_menu, 1);

    // The busy layer belongs to no layout and would not follow the drawer's size by itself;
    // setSwitchingBranch() and resizeEvent() set its geometry to cover the whole drawer.
    m_busy = new QWidget(this);
    m_busy->setObjectName(QStringLiteral("switchingBranchLayer"));
    m_busy->setAttribute(Qt::WA_StyledBackground);
    m_busy->setStyleSheet(QStringLiteral("#switchingBranchLayer { background: %1; }").arg(Theme::rgba(Brand::scrim)));
    auto* busyLay = new QVBoxLayout(m_busy);
    busyLay->addStretch(1);
    auto* spinRow = new QHBoxLayout;
    spinRow->addStretch(1);
    spinRow->addWidget(new Spinner(m_busy, Qt::white));
    spinRow->addStretch(1);
    busyLay->addLayout(spinRow);
    busyLay->addStretch(1);
    m_busy->hide();

    // Comes after buildHeader(), since the reply is handed to the avatar made there.
    loadPicture();
}

QWidget* AppDrawer::buildHeader(bool dark)
{
    Q_UNUSED(dark);
    auto* outer = new QWidget(this);
    auto* outerLay = new QVBoxLayout(outer);
    // The header starts 20 below the top of the usable area.
    outerLay->setContentsMargins(0, 20, 0, 0);
    outerLay->setSpacing(0);
    auto* header = Theme::brandGradientBox(outer);
    header->setObjectName(QStringLiteral("drawerHeader"));
    outerLay->addWidget(header);
    auto* col = new QVBoxLayout(header);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(14);

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    m_avatar = new ProfileAvatar(AppDrawerState::isUsablePicture(m_state.profilePic), header);
    top->addWidget(m_avatar);
    auto* who = new QVBoxLayout;
    who->setSpacing(4);
    auto* name = elidedLabel(m_state.userName, header);
    name->setObjectName(QStringLiteral("userName"));
    name->setStyleSheet(QStringLiteral("color: white; font-size: 16px; font-weight: 800; background: transparent;"));
    // Not stored anywhere: the filter is owned by the label and is deleted with it.
    new ElideFilter(name, m_state.userName);
    who->addWidget(name);
    auto* role = new QLabel(m_state.userRole.toUpper(), header);
    role->setObjectName(QStringLiteral("userRole"));
    role->setStyleSheet(QStringLiteral("color: white; font-size: 10px; font-weight: 700; background: %1; "
                                       "border: 1px solid %2; border-radius: 6px; padding: 2px 6px;")
                            .arg(Theme::rgba(Theme::withAlpha(Brand::amber, 0.20)),
                                 Theme::rgba(Theme::withAlpha(Brand::amber, 0.50))));
    auto* roleRow = new QHBoxLayout;
    roleRow->addWidget(role);
    roleRow->addStretch(1);
    who->addLayout(roleRow);
    top->addLayout(who, 1);
    col->addLayout(top);

    auto* chip = new Tappable([this] { showBranchSwitcher(); }, header);
    chip->setObjectName(QStringLiteral("branchChip"));
    chip->setAttribute(Qt::WA_StyledBackground);
    chip->setStyleSheet(QStringLiteral("#branchChip { background: %1; border: 1px solid %2; border-radius: 8px; }")
                            .arg(Theme::rgba(Theme::translucent(Qt::white, 46)),
                                 Theme::rgba(Theme::translucent(Qt::white, 64))));
    auto* chipRow = new QHBoxLayout(chip);
    chipRow->setContentsMargins(10, 6, 6, 6);
    chipRow->setSpacing(8);
    auto* store = new QLabel(chip);
    store->setPixmap(Icons::pixmap(QStringLiteral("storefront"), Qt::white, 16));
    store->setStyleSheet(QStringLiteral("background: transparent;"));
    chipRow->addWidget(store);
    auto* branch = elidedLabel(m_state.activeBranchName, chip);
    branch->setObjectName(QStringLiteral("activeBranchName"));
    branch->setStyleSheet(
        QStringLiteral("color: white; font-size: 12px; font-weight: 600; background: transparent; border: none;"));
    new ElideFilter(branch, m_state.activeBranchName);
    chipRow->addWidget(branch, 1);
    auto* arrow = new QLabel(chip);
    arrow->setPixmap(Icons::pixmap(QStringLiteral("arrow_drop_down"), Qt::white, 20));
    arrow->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    chipRow->addWidget(arrow);
    col->addWidget(chip);
    return outer;
}

QWidget* AppDrawer::buildSection(const QString& caption, const QList<QPair<QString, QString>>& items, bool dark)
{
    // The constructor takes a null section as nothing to add.
    if (items.isEmpty())
        return nullptr;
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("drawerSection"));
    box->setProperty("caption", caption);
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* label = new QLabel(caption, box);
    label->setObjectName(QStringLiteral("sectionCaption"));
    QFont f = label->font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    label->setFont(f);
    col->addWidget(label);
    for (const auto& [title, icon] : items)
        col->addWidget(buildMenuItem(title, icon, dark));
    return box;
}

// Returns one sheet for the whole list. The "highlighted" property of a button picks between its
// two looks, so a row changes its look by changing the property and being polished again, with no
// sheet of its own.
QString AppDrawer::menuStyleSheet(bool dark)
{
    const QColor fg = dark ? Theme::withAlpha(Qt::white, 0.70) : Theme::withAlpha(Brand::text, 0.85);
    const QString row = QStringLiteral("QPushButton[highlighted=\"%1\"] { text-align: left; padding: 9px 14px; "
                                       "margin: 1px 10px; border-radius: 8px; font-size: 13px; font-weight: %2; "
                                       "color: %3; background: %4; }"
                                       "QPushButton[highlighted=\"%1\"]:hover { background: %5; }");
    // The arguments fill the lowest free number in turn: the property value goes to both places of
    // %1, then the weight to %2, then the text, background and hover colours to %3, %4 and %5. A
    // new placeholder has to keep that order.
    return row.arg(QStringLiteral("false")).arg(600).arg(Theme::rgba(fg), QStringLiteral("transparent"),
                                                         Theme::rgba(Theme::withAlpha(Brand::green, 0.06))) +
           row.arg(QStringLiteral("true"))
               .arg(800)
               .arg(Theme::rgba(Brand::green), Theme::rgba(Theme::withAlpha(Brand::green, 0.10)),
                    Theme::rgba(Theme::withAlpha(Brand::green, 0.14))) +
           QStringLiteral("QLabel#sectionCaption { color: %1; font-size: 10px; font-weight: 800; "
                          "padding: 18px 24px 6px 24px; }")
               .arg(Theme::rgba(dark ? Theme::withAlpha(Qt::white, 0.54) : Brand::muted));
}

QWidget* AppDrawer::buildMenuItem(const QString& title, const QString& icon, bool dark)
{
    const bool selected = m_currentRoute == title;
    // "&" would mark a mnemonic; the titles mean the character itself.
    auto* row = new QPushButton(QString(title).replace(QLatin1Char('&'), QStringLiteral("&&")), this);
    row->setObjectName(Dialogs::objectNameFor(title));
    // Stores the title as given, because the button's text may have doubled ampersands.
    // setCurrentRoute(), highlightedTitle() and menuTitles() read this property and not the text.
    row->setProperty("menuTitle", title);
    row->setProperty("menuIcon", icon);
    row->setProperty("highlighted", selected);
    KeyboardNav::setTabEntry(row, selected);
    HeldKeys::setWayOut(row);
    row->setCursor(Qt::PointingHandCursor);
    row->setIcon(Icons::icon(icon, rowIconColor(selected, dark), 18));
    row->setIconSize(QSize(18, 18));
    // Captures the title by value, since the parameter is a reference that ends with this call.
    connect(row, &QPushButton::clicked, this, [this, title] { nav(title); });
    return row;
}

QWidget* AppDrawer::buildLogoutButton(bool dark)
{
    auto* wrap = new QWidget(this);
    auto* lay = new QHBoxLayout(wrap);
    // Room above and below for the focus ring, drawn within the button's holder.
    lay->setContentsMargins(24, kLogoutGap, 24, kLogoutGap);
    auto* button = new QPushButton(QStringLiteral("Secure Logout"), wrap);
    button->setObjectName(QStringLiteral("secureLogout"));
    HeldKeys::setWayOut(button);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(Icons::icon(QStringLiteral("logout"), Brand::red, 18));
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border-radius: 8px; padding: 10px; "
                                         "font-weight: 700; } QPushButton:hover { background: %3; }")
                              .arg(Theme::rgba(Brand::red), Theme::rgba(Theme::withAlpha(Brand::red, dark ? 0.15 : 0.10)),
                                   Theme::rgba(Theme::withAlpha(Brand::red, dark ? 0.22 : 0.16))));
    connect(button, &QPushButton::clicked, this, &AppDrawer::logout);
    lay->addWidget(button);
    return wrap;
}

QColor AppDrawer::rowIconColor(bool selected, bool dark)
{
    if (selected)
        return Brand::green;
    const QColor fg = dark ? Theme::withAlpha(Qt::white, 0.70) : Theme::withAlpha(Brand::text, 0.85);
    // Dims the icon against the row's text by multiplying the opacity: about 0.49 on the dark
    // theme (0.70 times 0.70) and about 0.60 on the light one (0.85 times 0.70).
    return Theme::withAlpha(fg, fg.alphaF() * 0.70);
}

// Moves the mark to another row without building the menu again, which lets one drawer serve many
// pages. A route that names no row clears the mark.
void AppDrawer::setCurrentRoute(const QString& route)
{
    if (route == m_currentRoute)
        return;
    m_currentRoute = route;
    for (QPushButton* b : findChildren<QPushButton*>()) {
        const QVariant title = b->property("menuTitle");
        const bool selected = title.isValid() && title.toString() == route;
        // Skips buttons that are not menu rows, such as the logout button, and rows already in the
        // right state. Going from one row to another therefore polishes just those two.
        if (!title.isValid() || b->property("highlighted").toBool() == selected)
            continue;
        b->setProperty("highlighted", selected);
        KeyboardNav::setTabEntry(b, selected);
        b->setIcon(Icons::icon(b->property("menuIcon").toString(), rowIconColor(selected, m_dark), 18));
        // The row's look is chosen by that property, read when polished.
        b->style()->unpolish(b);
        b->style()->polish(b);
        b->update();
    }
}

bool AppDrawer::isCurrent() const
{
    // Reads the stored profile into a fresh state and compares it with the one this drawer was
    // built from. A value shown in the header or used to choose the rows belongs in this
    // comparison, or the shared drawer would go on showing the old one.
    AppDrawerState now;
    now.fetchProfileData();
    return now.userName == m_state.userName && now.userRole == m_state.userRole &&
           now.profilePic == m_state.profilePic && now.activeBranchName == m_state.activeBranchName &&
           now.activeBranchId == m_state.activeBranchId &&
           m_administrator == AdminAccess::signedInIsAdministrator() && m_dark == Theme::isDark();
}

int AppDrawer::menuScroll() const
{
    return m_menu->verticalScrollBar()->value();
}

void AppDrawer::setMenuScroll(int value)
{
    m_menu->verticalScrollBar()->setValue(value);
}

void AppDrawer::showHighlightedRow()
{
    // Holds the menu through a guarded pointer because the same function also runs from the timer
    // below.
    const auto bringIntoView = [menu = QPointer<QScrollArea>(m_menu)] {
        if (!menu || !menu->widget())
            return;
        // Brings pending layout up to date first, since a row's position is not reliable before
        // that.
        if (QLayout* rows = menu->widget()->layout())
            rows->activate();
        for (QPushButton* b : menu->widget()->findChildren<QPushButton*>()) {
            if (b->property("highlighted").toBool()) {
                // The margin of one row's height keeps a neighbour in view beside the marked row.
                menu->ensureWidgetVisible(b, 0, b->height());
                return;
            }
        }
    };
    bringIntoView();
    // A drawer just shown has its final height only once the window has laid
    // it out.
    QTimer::singleShot(0, m_menu, bringIntoView);
}

QString AppDrawer::highlightedTitle() const
{
    for (QPushButton* b : findChildren<QPushButton*>()) {
        if (b->property("highlighted").toBool())
            return b->property("menuTitle").toString();
    }
    return {};
}

QStringList AppDrawer::menuTitles() const
{
    // Layout order, which findChildren does not promise.
    QStringList out;
    QList<QPushButton*> rows;
    for (QPushButton* b : findChildren<QPushButton*>()) {
        // Leaves out the logout button, which carries no title property.
        if (b->property("menuTitle").isValid())
            rows << b;
    }
    std::sort(rows.begin(), rows.end(), [](QPushButton* a, QPushButton* b) {
        return a->mapTo(a->window(), QPoint()).y() < b->mapTo(b->window(), QPoint()).y();
    });
    for (QPushButton* b : rows)
        out << b->property("menuTitle").toString();
    return out;
}

bool AppDrawer::showsPicture() const
{
    return m_avatar && m_avatar->hasPicture();
}

void AppDrawer::loadPicture()
{
    // Without a usable picture no request is sent, and the avatar was already told to draw the
    // person icon.
    if (!AppDrawerState::isUsablePicture(m_state.profilePic))
        return;
    m_pictureUrl = AppDrawerState::pictureAddress(*m_state.profilePic);
    QNetworkRequest request(m_pictureUrl);
    // Ends a request whose transfer stalls for 20 seconds; it then finishes with an error and the
    // avatar keeps its ring.
    request.setTransferTimeout(20000);
    QNetworkReply* reply = CloudClient::network()->get(request);
    // The reply is its own context here, so it is deleted even if the drawer goes first. The next
    // connection uses the drawer as context and is dropped with it, so it never touches a deleted
    // avatar.
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        if (reply->error() != QNetworkReply::NoError)
            return;
        QPixmap pm;
        // Data that does not decode as an image leaves the avatar unchanged.
        if (pm.loadFromData(reply->readAll()))
            m_avatar->setPicture(pm);
    });
}

void AppDrawer::nav(const QString& title)
{
    // An overlay closes before the new screen opens; a sidebar stays.
    emit itemChosen();
    Navigator* navigator = Navigator::of(this);
    // Outside a navigator the row only emits itemChosen(), which still closes an overlay.
    if (!navigator)
        return;
    // A changed form beneath asks first; the forms on top close as the row's screen opens.
    navigator->openTitleAsking(title);
}

void AppDrawer::logout()
{
    // Prefers the root navigator and takes the nearest one around the drawer when there is no
    // root.
    Navigator* navigator = Navigator::root() ? Navigator::root() : Navigator::of(this);
    // With no navigator there are no forms to ask about and no sign-in page to open, so only the
    // stored data is cleared.
    if (!navigator) {
        signOut(nullptr);
        return;
    }
    // Asked before the store is cleared: "Keep editing" stays signed in.
    QPointer<Navigator> to(navigator);
    navigator->leave(Navigator::Leaving::All, [to] { signOut(to); });
}

void AppDrawer::signOut(Navigator* navigator)
{
    // A store that cannot be cleared keeps the user signed in where they are.
    if (!Preferences::clear())
        return;
    if (navigator)
        navigator->openSignIn();
}

void AppDrawer::showBranchSwitcher()
{
    // Both the question about changed forms and the choice of a branch can outlast the drawer, so
    // the guarded pointer is tested again at each step.
    QPointer<AppDrawer> self(this);
    const auto open = [self] {
        if (!self)
            return;
        BranchSwitcher::open(self, self->m_state.activeBranchId, [self](qint64 id, const QString& name) {
            if (self)
                self->changeBranch(id, name);
        });
    };
    // A switch starts the shell again: a changed form asks before the choice is offered.
    if (Navigator* navigator = Navigator::of(this))
        navigator->leave(Navigator::Leaving::All, open);
    else
        open();
}

// Covers the drawer with the busy layer, asks the service to switch, and stores the new branch
// only after the service agrees. On a refusal or an error it shows a notice and takes the layer
// away again.
void AppDrawer::changeBranch(qint64 id, const QString& name)
{
    setSwitchingBranch(true);
    QPointer<AppDrawer> self(this);
    // Bound to the application, not the drawer: a switch that succeeds after
    // the drawer is gone is still stored.
    CloudClient::setBranch(id, QCoreApplication::instance(), [self, id, name](CloudClient::SetBranchResult r) {
        // Notices need a widget to appear on; the root navigator stands in when the drawer no
        // longer exists.
        QWidget* anchor = self ? static_cast<QWidget*>(self) : Navigator::root();
        switch (r) {
        case CloudClient::SetBranchResult::Switched:
            // One write: a kill between two would keep one branch's id with another's name.
            if (Preferences::setMany({{QString::fromLatin1(PrefKeys::activeBranchId), id},
                                      {QString::fromLatin1(PrefKeys::activeBranchName), name}})) {
                // Only while it is shown: the window's drawer outlives the
                // page it was asked from.
                if (self && self->isVisible()) {
                    if (Navigator* navigator = Navigator::of(self))
                        navigator->openDashboard();
                }
                // Leaves m_state as it was. The stored branch now differs from it, so isCurrent()
                // turns false and the next attach() builds a new shared drawer with the new name.
                return;
            }
            // The service switched but the choice could not be kept here.
            Notice::error(anchor, QStringLiteral("Network error. Could not switch branch."));
            break;
        case CloudClient::SetBranchResult::Refused:
            Notice::error(anchor, QStringLiteral("Failed to switch branch. Check permissions."));
            break;
        case CloudClient::SetBranchResult::Failed:
            Notice::error(anchor, QStringLiteral("Network error. Could not switch branch."));
            break;
        }
        if (self)
            self->setSwitchingBranch(false);
    });
}

void AppDrawer::setSwitchingBranch(bool on)
{
    m_state.isSwitchingBranch = on;
    // Sets the geometry before showing, so the layer covers the drawer from the start; raise()
    // puts it above the header and the menu.
    m_busy->setGeometry(rect());
    m_busy->setVisible(on);
    if (on)
        m_busy->raise();
}

void AppDrawer::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    m_busy->setGeometry(rect());
}

// ---- the row marked -------------------------------------------------------

namespace {
bool namesRow(const QString& route)
{
    // Dashboard is tested by name because the constructor adds its row by hand, apart from the
    // catalogue's groups.
    if (route == QLatin1String("Dashboard"))
        return true;
    const ScreenCatalogue::Entry* e = ScreenCatalogue::find(route);
    return e && e->inDrawer;
}

// The route a screen's page gave its drawer; empty where it has none.
QString pageRoute(const QWidget* screen)
{
    // The sidebar is asked first, so a page that has both a sidebar and an overlay answers with
    // the sidebar's route.
    if (const auto* box = screen->findChild<SidebarBox*>())
        return box->route();
    if (const auto* overlay = screen->findChild<DrawerOverlay*>())
        return overlay->route();
    return {};
}

// The row a screen marks by itself: its catalogue title, else its page's route where that names a row.
QString ownRow(const QWidget* screen, const QString& route)
{
    if (const QString title = ScreenCatalogue::titleOf(screen); !title.isEmpty())
        return title;
    return namesRow(route) ? route : QString();
}
} // namespace

// Finds the row to highlight for a page. It climbs to the navigator's direct child, tries that
// screen's own row and then those of the screens beneath it, nearest first. A form with no row of
// its own, opened over a listed screen, thus keeps that screen's row marked. An empty result means
// no row is marked.
QString markedRow(const QWidget* page, const QString& route)
{
    // The screen holding the page: the navigator's own child.
    const QWidget* screen = page;
    while (screen && !qobject_cast<const Navigator*>(screen->parentWidget()))
        screen = screen->parentWidget();
    // The page is not inside a navigator, so there is no stack to search and its route alone
    // decides.
    if (!screen)
        return namesRow(route) ? route : QString();
    if (const QString row = ownRow(screen, route); !row.isEmpty())
        return row;
    const QList<QWidget*> stack = static_cast<const Navigator*>(screen->parentWidget())->screens();
    // Starts one below the screen itself. If the stack does not hold the screen, indexOf() gives
    // -1, the loop starts at -2 and does not run.
    for (qsizetype i = stack.indexOf(const_cast<QWidget*>(screen)) - 1; i >= 0; --i) {
        if (const QString row = ownRow(stack.at(i), pageRoute(stack.at(i))); !row.isEmpty())
            return row;
    }
    return {};
}

// ---- the window's drawer --------------------------------------------------

namespace {
// The drawer of the root navigator, laid over the sidebar box of the page
// shown rather than moved into it: moving a widget between parents polishes
// it and every child again, which costs as much as building it.
QPointer<AppDrawer> g_shared;
// The navigator the shared drawer was built under; attach() replaces the drawer when the root is a
// different one.
QPointer<Navigator> g_sharedRoot;
// The one box the drawer lies over at present, or null while no sidebar uses it. All three
// pointers are guarded, so they turn null when their widget is destroyed.
QPointer<SidebarBox> g_attached;

// Keeps the drawer over the attached box while the box or a widget around it
// moves, resizes or comes to the front.
class DrawerTracker : public QObject {
public:
    static DrawerTracker& instance()
    {
        static DrawerTracker t;
        return t;
    }
    // Watches a new box in place of the former one; null only stops the watching. The old filters
    // are removed first, so widgets of a page left behind no longer move the drawer.
    void follow(SidebarBox* box)
    {
        for (const QPointer<QWidget>& w : std::as_const(m_chain)) {
            if (w)
                w->removeEventFilter(this);
        }
        m_chain.clear();
        if (!box)
            return;
        // Watches every widget from the box up to the root, without the root itself: the box's
        // place in the root also changes when a widget around it moves, and the box gets no event
        // for that.
        for (QWidget* w = box; w && w != g_sharedRoot; w = w->parentWidget()) {
            w->installEventFilter(this);
            m_chain << w;
        }
    }
    static void place()
    {
        if (!g_shared || !g_attached || !g_sharedRoot)
            return;
        // The box keeps one pixel on its right for its border.
        const QRect box(g_attached->mapTo(g_sharedRoot, QPoint()), g_attached->size());
        // A box 260 wide gives a drawer 259 wide, which leaves the border line visible.
        g_shared->setGeometry(box.adjusted(0, 0, -1, 0));
        // The drawer itself is not among the watched widgets, so raising it from within the event
        // filter does not lead back here.
        g_shared->raise();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::ZOrderChange:
            place();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QList<QPointer<QWidget>> m_chain;
};

// A screen fading in fades its sidebar with it.
void fadeWith(QWidget* screen)
{
    auto* fade = screen ? qobject_cast<QGraphicsOpacityEffect*>(screen->graphicsEffect()) : nullptr;
    if (!fade) {
        // Clears an effect left over from an earlier page, so the drawer does not stay half faded.
        if (g_shared->graphicsEffect())
            g_shared->setGraphicsEffect(nullptr);
        return;
    }
    // A graphics effect can belong to one widget only, so the drawer gets its own, which starts at
    // the screen's opacity and follows it. Setting it deletes the drawer's former effect.
    auto* mine = new QGraphicsOpacityEffect(g_shared);
    mine->setOpacity(fade->opacity());
    g_shared->setGraphicsEffect(mine);
    QObject::connect(fade, &QGraphicsOpacityEffect::opacityChanged, mine, &QGraphicsOpacityEffect::setOpacity);
    // Bound to the drawer's own effect: once a newer fade has replaced it, the end of the older
    // one can no longer clear the newer effect.
    QObject::connect(fade, &QObject::destroyed, mine, [drawer = g_shared] {
        if (drawer)
            drawer->setGraphicsEffect(nullptr);
    });
}
} // namespace

bool SharedDrawer::inUse()
{
    return Navigator::root() != nullptr;
}

// Lends the shared drawer to a box and returns it, or null when the box is not under the root
// navigator and has to use its own. The order matters: the old box's scroll position is saved
// before g_attached changes, and the drawer is placed before it is shown.
AppDrawer* SharedDrawer::attach(SidebarBox* box, const QString& route)
{
    Navigator* root = Navigator::root();
    if (!root || !root->isAncestorOf(box))
        return nullptr;
    if (g_shared && (g_sharedRoot != root || !g_shared->isCurrent())) {
        // Later: it may be inside the click that led here.
        g_shared->hide();
        g_shared->deleteLater();
        // Cleared by hand, because deleteLater() keeps the object alive for a while and the
        // guarded pointer would still hold it, so no new drawer would be built below.
        g_shared = nullptr;
    }
    const QString row = markedRow(box, route);
    if (!g_shared) {
        g_shared = new AppDrawer(row, root);
        g_sharedRoot = root;
    }
    g_shared->setCurrentRoute(row);
    // Saves the menu position of the page being left. Its own hide event may come after this, and
    // detach() then ignores it because the drawer already belongs to the new box.
    if (g_attached && g_attached != box)
        g_attached->keepMenuScroll(g_shared->menuScroll());
    g_attached = box;
    DrawerTracker::instance().follow(box);
    // Climbs to the root's direct child, because fadeWith() looks for the fade effect on that
    // widget.
    QWidget* screen = box;
    while (screen->parentWidget() && screen->parentWidget() != root)
        screen = screen->parentWidget();
    fadeWith(screen);
    DrawerTracker::place();
    g_shared->show();
    // A page shown for the first time opens its menu at the top, as a drawer
    // of its own would, but never with its own row out of sight.
    g_shared->setMenuScroll(std::max(0, box->keptMenuScroll()));
    // A kept position below zero stands for a box that has none yet: the menu starts at 0 and then
    // moves to the marked row. From 0 up the former position is restored as it was.
    if (box->keptMenuScroll() < 0)
        g_shared->showHighlightedRow();
    return g_shared;
}

void SharedDrawer::detach(SidebarBox* box)
{
    // Only the box that holds the drawer may give it back. Without this test a page hidden late
    // would take the drawer from the page that has just been shown.
    if (g_attached != box || !box)
        return;
    g_attached = nullptr;
    DrawerTracker::instance().follow(nullptr);
    if (g_shared) {
        // Stores the scroll position in the box, so the page finds its menu as it left it when
        // shown again.
        box->keepMenuScroll(g_shared->menuScroll());
        g_shared->hide();
    }
}

AppDrawer* SharedDrawer::attachedTo(const SidebarBox* box)
{
    return box && g_attached == box ? g_shared.data() : nullptr;
}

// ---- sidebar ---------------------------------------------------------------

SidebarBox::SidebarBox(const QString& currentRoute, const QColor& border, QWidget* parent)
    : QWidget(parent), m_currentRoute(currentRoute)
{
    setObjectName(QStringLiteral("sidebarBox"));
    setFixedWidth(Breakpoints::sidebarWidth);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#sidebarBox { border-right: 1px solid %1; }").arg(Theme::rgba(border)));
    auto* lay = new QVBoxLayout(this);
    // Keeps one pixel free on the right for the border, the same pixel that DrawerTracker::place()
    // leaves to a shared drawer.
    lay->setContentsMargins(0, 0, 1, 0);
    // Outside a root window nothing lends a drawer: build one now, so the
    // page has it before it is shown.
    if (!SharedDrawer::inUse())
        buildOwn();
}

SidebarBox::~SidebarBox()
{
    // Needed besides hideEvent(), because the base destructor no longer reaches this class's event
    // handlers. Without it the shared drawer would stay on screen after its box is gone.
    SharedDrawer::detach(this);
}

AppDrawer* SidebarBox::drawer() const
{
    if (AppDrawer* shared = SharedDrawer::attachedTo(this))
        return shared;
    // Searches direct children only. A shared drawer is a child of the root navigator, so only one
    // made by buildOwn() is found here.
    return findChild<AppDrawer*>(QString(), Qt::FindDirectChildrenOnly);
}

void SidebarBox::buildOwn()
{
    // showEvent() calls this on each show, and the test keeps the box to a single drawer.
    if (findChild<AppDrawer*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    layout()->addWidget(new AppDrawer(m_currentRoute, this));
}

void SidebarBox::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // The box gets its own drawer only when none is lent to it.
    if (SharedDrawer::attach(this, m_currentRoute))
        return;
    buildOwn();
    if (AppDrawer* own = drawer()) {
        // The row is worked out at each show, because the box may have been built before its page
        // was inside a navigator.
        own->setCurrentRoute(markedRow(this, m_currentRoute));
        own->showHighlightedRow();
    }
}

void SidebarBox::hideEvent(QHideEvent* e)
{
    QWidget::hideEvent(e);
    SharedDrawer::detach(this);
}

// ---- overlay ---------------------------------------------------------------

DrawerOverlay::DrawerOverlay(const QString& currentRoute, QWidget* host, int edgeTop)
    : QObject(host), m_host(host), m_route(currentRoute), m_edgeTop(edgeTop)
{
    // Scrim, drawer and edge strip are all children of the host and lie over its content outside
    // any layout; place() sets their geometry and order.
    m_scrim = new QWidget(host);
    m_scrim->setObjectName(QStringLiteral("drawerScrim"));
    m_scrim->setAttribute(Qt::WA_StyledBackground);
    m_scrim->setStyleSheet(QStringLiteral("#drawerScrim { background: %1; }").arg(Theme::rgba(Brand::scrim)));
    m_scrim->hide();
    m_scrim->installEventFilter(this);

    m_drawer = new AppDrawer(currentRoute, host);
    m_drawer->hide();
    // Choosing a row closes the overlay before the navigator is asked to open the screen, since
    // nav() emits this signal first.
    connect(m_drawer, &AppDrawer::itemChosen, this, &DrawerOverlay::close);

    m_edge = new QWidget(host);
    m_edge->setObjectName(QStringLiteral("drawerEdge"));
    m_edge->installEventFilter(this);
    m_edge->show();

    // Installed after the three widgets are made, so their own arrival in the host causes no
    // ChildAdded handling here.
    host->installEventFilter(this);
    place();
}

DrawerOverlay::~DrawerOverlay()
{
    if (m_host)
        m_host->removeEventFilter(this);
    // The three widgets belong to the host and not to this object, so they would stay on the page
    // if the overlay went alone.
    delete m_scrim;
    delete m_drawer;
    delete m_edge;
}

bool DrawerOverlay::isOpen() const
{
    return m_drawer && m_drawer->isVisible();
}

void DrawerOverlay::open()
{
    if (!m_drawer)
        return;
    // Marked now: the screen holding the page is known once it is shown.
    if (m_host)
        m_drawer->setCurrentRoute(markedRow(m_host, m_route));
    place();
    m_scrim->show();
    // The scrim is raised first and the drawer after it, which leaves the menu bright above the
    // darkened page.
    m_scrim->raise();
    m_drawer->show();
    m_drawer->raise();
}

void DrawerOverlay::close()
{
    if (m_drawer)
        m_drawer->hide();
    if (m_scrim)
        m_scrim->hide();
}

void DrawerOverlay::place()
{
    if (!m_host)
        return;
    const QRect r = m_host->rect();
    m_scrim->setGeometry(r);
    // A host narrower than the sidebar gets a drawer of its own width, so the menu never reaches
    // past the host.
    m_drawer->setGeometry(0, 0, qMin(Breakpoints::sidebarWidth, r.width()), r.height());
    // The strip is 20 wide and begins at m_edgeTop, which leaves the area above it free for
    // clicks. With a top of 56 a host 500 high gives a strip of 444, and a host lower than 56
    // gives one of height 0.
    m_edge->setGeometry(0, m_edgeTop, 20, qMax(0, r.height() - m_edgeTop));
    m_edge->raise();
    // While open, scrim and drawer go back above the strip, so a press near the left edge reaches
    // the menu and starts no swipe.
    if (isOpen()) {
        m_scrim->raise();
        m_drawer->raise();
    }
}

// Handles the host, the scrim and the edge strip in one place. Host events keep geometry and order
// right, a press on the scrim closes, and a drag from the strip opens; what is not consumed goes
// on to the base class.
bool DrawerOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_host && event->type() == QEvent::Resize) {
        place();
    } else if (watched == m_host && event->type() == QEvent::ChildAdded) {
        // Keep the edge strip above content added later.
        if (m_edge && !isOpen())
            m_edge->raise();
    } else if (watched == m_scrim && event->type() == QEvent::MouseButtonPress) {
        close();
        // Consumes the press, so that closing the menu does not also act on the page under it.
        return true;
    } else if (watched == m_edge && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove
                                     || event->type() == QEvent::MouseButtonRelease)) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (event->type() == QEvent::MouseButtonPress) {
            // Remembers where the swipe began. The strip lies at the host's left side, so its x
            // and the host's x are the same.
            m_pressX = int(me->position().x());
            return true;
        }
        // A start below zero means that no swipe is under way. A press at 5 opens the drawer once
        // the pointer reaches 29, even though the strip ends at 20, because the pressed widget
        // keeps receiving the moves.
        if ((event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonRelease) && m_pressX >= 0) {
            // A swipe to the right from the left edge opens the drawer.
            if (m_edge->mapTo(m_host, me->position().toPoint()).x() - m_pressX >= 24) {
                // Reset before opening, so further moves of the same drag do not open the drawer
                // again.
                m_pressX = -1;
                open();
            } else if (event->type() == QEvent::MouseButtonRelease) {
                // Released after less than 24: the swipe is dropped and the drawer stays closed.
                m_pressX = -1;
            }
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
