/*
 * Builds the form for a firm's own particulars and logo, loads it from the local database and
 * writes it back. The constructor lays out the fields and passes the first load to
 * AdminGate::guard as a callback; fetchProfile then reads profile and states in one database job,
 * and fill spreads them over members and widgets. The members keep what the widgets cannot give
 * back: the stored logo, a picked but unsaved logo and the id of the chosen state. saveProfile
 * collects widgets and members through profile() and, once the save has ended, runs fill again, so
 * a load and a save leave the form in the same kind of state.
 */
#include "views/admin/company_profile_screen.h"

#include "platform/image_picker.h"
#include "platform/network_image.h"
#include "services/async.h"
#include "services/local_db_service.h"
#include "services/preferences.h"
#include "ui/icons.h"
#include "ui/notice.h"
#include "ui/theme.h"
#include "views/admin/admin_gate.h"
#include "widgets/catalogue_widgets.h"
#include "widgets/custom_app_bar.h"
#include "widgets/form_frame.h"
#include "widgets/responsive_layout.h"
#include "widgets/typed_entries.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kLogoSize = 120;

// Draws the image through a circular clip, so the corners of the square pixmap stay transparent
// and the button's background shows there.
QPixmap roundLogo(const QImage& image)
{
    QPixmap out(kLogoSize, kLogoSize);
    // A new QPixmap has undefined content; without this fill the corners outside the circle could
    // show garbage.
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(0, 0, kLogoSize, kLogoSize);
    // The clip affects only what is painted after it, so it has to be set before the image is
    // drawn.
    p.setClipPath(circle);
    p.drawImage(QRect(0, 0, kLogoSize, kLogoSize),
                image.scaled(kLogoSize, kLogoSize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    return out;
}

// The logo circle: a picture filling it, or a sign on a green tint; a small
// pencil badge at its lower right says a click changes it.
QIcon logoCircle(const QPixmap& picture, const QString& sign)
{
    QPixmap out(kLogoSize, kLogoSize);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by 1 because the 2 wide outline lies half outside its path: the ellipse runs from 1 to
    // 119 and its line reaches 0 and 120 without being cut off.
    const QRectF circle(1, 1, kLogoSize - 2, kLogoSize - 2);
    if (!picture.isNull()) {
        p.drawPixmap(0, 0, picture);
    } else {
        p.setPen(QPen(Theme::withAlpha(Brand::green, 0.35), 2));
        p.setBrush(Theme::withAlpha(Brand::green, 0.10));
        p.drawEllipse(circle);
        const int s = 48;
        // Centres the sign: (120 - 48) / 2 puts its top left corner at 36, 36.
        p.drawPixmap((kLogoSize - s) / 2, (kLogoSize - s) / 2, Icons::pixmap(sign, Brand::green, s));
    }
    const int badge = 34;
    // With a logo of 120 the badge starts at 120 - 34 - 2 = 84 and ends at 118. Half of the 3 wide
    // outline adds 1.5, so it reaches 119.5 and still fits into the pixmap.
    const QRectF b(kLogoSize - badge - 2, kLogoSize - badge - 2, badge, badge);
    // The outline in the surface colour sets the badge apart from whatever picture lies beneath
    // it.
    p.setPen(QPen(Theme::surface(), 3));
    p.setBrush(Brand::green);
    p.drawEllipse(b);
    const int pencil = 18;
    // The badge's centre is 84 + 17 = 101, so the pencil of 18 starts at 101 - 9 = 92 on both
    // axes.
    p.drawPixmap(int(b.center().x()) - pencil / 2, int(b.center().y()) - pencil / 2,
                 Icons::pixmap(QStringLiteral("edit"), Qt::white, pencil));
    return QIcon(out);
}

// Carries both results of the database job in one future, so that the state id and the list it is
// looked up in reach the form together.
struct ProfileLoaded {
    FirmProfile::Profile profile;
    Rows states;
};

} // namespace

CompanyProfileScreen::CompanyProfileScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("companyProfileScreen"));
    m_frame = new FormFrame(QString(), false, 900);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(new ResponsiveLayout(m_frame, QStringLiteral("Firm / Company Profile"),
                                        new CustomAppBar(QStringLiteral("Firm / Company Profile")), nullptr, this));

    QVBoxLayout* col = nullptr;
    QFrame* basic = CatalogueWidgets::formCard(QStringLiteral("Basic Details"), &col);
    m_logo = new QPushButton;
    m_logo->setObjectName(QStringLiteral("companyLogo"));
    m_logo->setFixedSize(kLogoSize, kLogoSize);
    m_logo->setIconSize(QSize(kLogoSize, kLogoSize));
    m_logo->setFlat(true);
    m_logo->setCursor(Qt::PointingHandCursor);
    auto* caption = new QLabel(QStringLiteral("Tap to change company logo"));
    caption->setAlignment(Qt::AlignCenter);
    col->addWidget(m_logo, 0, Qt::AlignHCenter);
    col->addWidget(caption);
    m_business = m_frame->lineEdit(QStringLiteral("businessNameController"), QStringLiteral("Business Name *"),
                                   QStringLiteral("storefront"));
    m_owner = m_frame->lineEdit(QStringLiteral("ownerNameController"), QStringLiteral("Owner / Director Name"),
                                QStringLiteral("person"));
    m_gst = m_frame->lineEdit(QStringLiteral("gstNoController"), QStringLiteral("GSTIN"), QStringLiteral("receipt_long"));
    m_gst->lineEdit()->setInputMethodHints(Qt::ImhUppercaseOnly);
    // Puts two fields side by side at equal width. With a null second field a stretch of the same
    // factor takes its place, so a single field keeps half the row instead of growing across it.
    const auto pair = [](QWidget* a, QWidget* b) {
        auto* w = new QWidget;
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(16);
        h->addWidget(a, 1, Qt::AlignTop);
        if (b)
            h->addWidget(b, 1, Qt::AlignTop);
        else
            h->addStretch(1);
        return w;
    };
    col->addWidget(pair(m_business, m_owner));
    col->addWidget(pair(m_gst, nullptr));
    m_frame->addWidget(basic);

    QFrame* contact = CatalogueWidgets::formCard(QStringLiteral("Contact & Address Details"), &col);
    m_phone = m_frame->lineEdit(QStringLiteral("phoneController"), QStringLiteral("Phone"), QStringLiteral("phone"));
    m_email = m_frame->lineEdit(QStringLiteral("emailController"), QStringLiteral("Email"), QStringLiteral("email"));
    m_state = m_frame->pickBox(QStringLiteral("stateId"), QStringLiteral("Registered State"),
                               QStringLiteral("Select State"), [this] {
                                   // m_states is read when the box is clicked, not when the form
                                   // is built, so the picker offers the states of the latest load.
                                   // The choice goes into m_stateId first, because showStateName
                                   // derives the shown name from it.
                                   m_frame->openPicker(QStringLiteral("Registered State"), m_states,
                                                       [this](const QVariant& id, const QString&) {
                                                           m_stateId = id.toLongLong();
                                                           showStateName();
                                                       });
                               }, QStringLiteral("map"));
    m_address = m_frame->textArea(QStringLiteral("addressController"), QStringLiteral("Complete Address"),
                                  QStringLiteral("location_on"), 3);
    col->addWidget(pair(m_phone, m_email));
    col->addWidget(pair(m_state, nullptr));
    col->addWidget(m_address);
    m_frame->addWidget(contact);
    m_frame->addCheck(m_business, [this] {
        // Tests the text as typed: an empty field is refused, while a single space counts as
        // filled.
        return m_business->lineEdit()->text().isEmpty() ? QStringLiteral("Required") : QString();
    });
    m_frame->addButtonRight(m_frame->saveButton(QStringLiteral("UPDATE PROFILE"), [this] { saveProfile(); }, 250, 52));
    m_frame->column()->addStretch();
    connect(m_logo, &QPushButton::clicked, this, &CompanyProfileScreen::pickLogo);
    // Gives the button its picture before anything is loaded, from the still default-constructed
    // profile.
    showLogo();
    // Stays last because the callback leads to fill, which writes to the fields created above.
    AdminGate::guard(this, m_frame, [this] { fetchProfile(); });
}

void CompanyProfileScreen::fetchProfile()
{
    m_frame->setLoading(true);
    // The job captures nothing and returns plain values; the widgets are touched only in the
    // whenFinished callback below.
    auto future = LocalDatabaseService::instance().run([](DatabaseHandle& db) {
        ProfileLoaded loaded;
        loaded.profile = FirmProfile::load(db);
        // Without a states table the list stays empty: the picker has nothing to offer and
        // showStateName finds no name, but the profile still loads.
        if (db.tableExists(QStringLiteral("states")))
            loaded.states = db.querySql(QStringLiteral("SELECT id, name FROM states ORDER BY id DESC"));
        return loaded;
    });
    whenFinished(this, future, [this](QFuture<ProfileLoaded> done) {
        // A failed load skips fill and leaves fields and members as they were. The loading state
        // is ended below in either case, otherwise the form would stay blocked.
        if (const auto loaded = valueOf(done, QStringLiteral("Error fetching profile locally: ")))
            fill(loaded->profile, loaded->states);
        m_frame->setLoading(false);
    });
}

// Makes the given profile the new reference and drops a pick that was not saved. The members must
// be set before showStateName and showLogo run, since both read them and take no arguments. A new
// field of the profile needs a line here and one in profile().
void CompanyProfileScreen::fill(const FirmProfile::Profile& profile, const Rows& states)
{
    m_profile = profile;
    // After a save the argument is m_states itself, so this assigns the list to itself and leaves
    // it unchanged.
    m_states = states;
    m_pickedLogo.reset();
    m_business->lineEdit()->setText(profile.businessName);
    m_owner->lineEdit()->setText(profile.ownerName);
    m_gst->lineEdit()->setText(profile.gstNo);
    m_phone->lineEdit()->setText(profile.phone);
    m_email->lineEdit()->setText(profile.email);
    m_address->textArea()->setPlainText(profile.address);
    m_stateId = profile.stateId;
    showStateName();
    showLogo();
}

void CompanyProfileScreen::showStateName()
{
    // Stays empty when no state is chosen or the id is not in the list; the box is then given no
    // name, while m_stateId keeps its value. Should an id occur twice, the later row wins.
    std::optional<QString> name;
    for (const Row& s : m_states)
        if (m_stateId && s.value(QStringLiteral("id")).toLongLong() == *m_stateId)
            name = s.value(QStringLiteral("name")).toString();
    FormFrame::pickBoxOf(m_state)->setValue(name);
}

void CompanyProfileScreen::showLogo()
{
    // The logo to save is part of what the clerk chose: leaving after a pick asks first.
    TypedEntries::setChosen(m_logo, (m_pickedLogo ? m_pickedLogo : m_profile.logo).value_or(QString()));
    const QIcon fallback = logoCircle({}, QStringLiteral("business"));
    switch (logoKind()) {
    case FirmProfile::LogoKind::PickedFile:
    case FirmProfile::LogoKind::File: {
        // A picked file goes before the stored one. QImage is null when the file is missing or
        // cannot be read, and then the sign is shown instead.
        const QImage image(m_pickedLogo ? *m_pickedLogo : *m_profile.logo);
        m_logo->setIcon(image.isNull() ? fallback : logoCircle(roundLogo(image), {}));
        break;
    }
    case FirmProfile::LogoKind::Network: {
        // Shown at once so that the button is not left with an older picture while the fetch runs;
        // it also remains when the fetch brings no image.
        m_logo->setIcon(fallback);
        const QString url = *m_profile.logo;
        NetworkImage::fetch(this, QUrl(url), [this, url](const QImage& image) {
            // A later pick or reload wins over a late answer.
            if (!image.isNull() && logoKind() == FirmProfile::LogoKind::Network && m_profile.logo == url)
                m_logo->setIcon(logoCircle(roundLogo(image), {}));
        });
        break;
    }
    case FirmProfile::LogoKind::AddPhoto:
        m_logo->setIcon(logoCircle({}, QStringLiteral("add_a_photo")));
        break;
    }
}

void CompanyProfileScreen::pickLogo()
{
    ImagePicker::pickImage(this, [this](const std::optional<QString>& path) {
        // No path means that nothing was picked, so an earlier pick or the stored logo stays.
        if (!path)
            return;
        m_pickedLogo = path;
        showLogo();
    });
}

// Reads the form as it stands, saved or not. It starts from an empty profile and not from
// m_profile, so a field that is not copied here goes to the save with its default value.
FirmProfile::Profile CompanyProfileScreen::profile() const
{
    FirmProfile::Profile p;
    p.businessName = m_business->lineEdit()->text();
    p.ownerName = m_owner->lineEdit()->text();
    p.gstNo = m_gst->lineEdit()->text();
    p.phone = m_phone->lineEdit()->text();
    p.email = m_email->lineEdit()->text();
    p.address = m_address->textArea()->toPlainText();
    p.stateId = m_stateId;
    p.logo = m_pickedLogo ? m_pickedLogo : m_profile.logo;
    return p;
}

void CompanyProfileScreen::saveProfile()
{
    // The checks run before beginSave, so a refused form never starts a save that would then have
    // to be ended.
    if (!m_frame->validate())
        return;
    if (!m_frame->beginSave())
        return;
    // Profile, tenant and actor are taken now and copied into the job, so typing during the save
    // cannot change what is written.
    const FirmProfile::Profile p = profile();
    const qint64 tenant = Preferences::currentTenantId();
    const AdminAccess::Actor actor = AdminAccess::Actor::signedIn();
    auto future = LocalDatabaseService::instance().run(
        [p, tenant, actor](DatabaseHandle& db) { return FirmProfile::save(db, p, tenant, actor); });
    // The profile stays on screen after a save and shows what was stored:
    // the picked logo is now the stored one.
    m_frame->finishSaveStaying(future, [this, p](const Outcome&) { fill(FirmProfile::stored(p), m_states); });
}
