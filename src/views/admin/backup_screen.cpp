/*
 * Builds the backup page and runs one backup at a time. A click on the button marks the screen
 * busy and starts the backup service; when its future finishes, the outcome is reported and, on
 * success, the file goes to the share layer. The busy state spans both stages, so it ends either
 * at a failed report or in the callback of the share.
 */
#include "views/admin/backup_screen.h"

#include "platform/share.h"
#include "services/admin/backup.h"
#include "services/async.h"
#include "ui/icons.h"
#include "ui/notice.h"
#include "ui/theme.h"
#include "views/admin/admin_gate.h"
#include "widgets/catalogue_widgets.h"
#include "widgets/register_frame.h"
#include "widgets/save_ending.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// "&&" shows one ampersand: a single one would mark a keyboard mnemonic.
const QString kButtonText = QStringLiteral("GENERATE && SAVE DATABASE");

} // namespace

BackupScreen::BackupScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("backupScreen"));
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(24, 32, 24, 32);
    col->setSpacing(16);
    // Spare height is split by the stretches, 1 here and 2 below the button, so the content sits
    // above the middle: 300 spare pixels become 100 above and 200 below.
    col->addStretch(1);
    auto* icon = new QLabel(body);
    icon->setObjectName(QStringLiteral("backupIcon"));
    icon->setPixmap(Icons::inTintedCircle(QStringLiteral("cloud_download"), Brand::green, 64, 120));
    icon->setAlignment(Qt::AlignCenter);
    col->addWidget(icon);
    auto* heading = new QLabel(QStringLiteral("Secure Data Backup"), body);
    heading->setObjectName(QStringLiteral("heading"));
    heading->setAlignment(Qt::AlignCenter);
    QFont big = heading->font();
    // Scales the label's own size instead of fixing one, so the heading follows the base font: 10
    // pt becomes 16 pt.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    heading->setFont(big);
    col->addWidget(heading);
    auto* text = new QLabel(QStringLiteral("Instantly generate a secure copy of your local database (.db) containing all "
                                           "your Ledgers, Invoices, Inventory records, and Accounting data."),
                            body);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    col->addWidget(text);
    // The orange notice box: a warning icon before the text.
    auto* notice = new QFrame(body);
    notice->setProperty("role", QStringLiteral("banner"));
    auto* noticeRow = new QHBoxLayout(notice);
    noticeRow->setContentsMargins(14, 10, 14, 10);
    noticeRow->setSpacing(10);
    auto* warningIcon = new QLabel(notice);
    warningIcon->setPixmap(Icons::pixmap(QStringLiteral("warning_amber"), Brand::orange, 20));
    auto* warning = new QLabel(QStringLiteral("Keep your backups safe. This action is recorded in the system Audit Logs."),
                               notice);
    warning->setObjectName(QStringLiteral("backupWarning"));
    warning->setWordWrap(true);
    noticeRow->addWidget(warningIcon, 0, Qt::AlignTop);
    noticeRow->addWidget(warning, 1);
    col->addWidget(notice);
    m_button = new QPushButton(Icons::icon(QStringLiteral("download"), Qt::white, 20), kButtonText, body);
    m_button->setObjectName(QStringLiteral("generateSaveDatabase"));
    m_button->setFixedSize(350, 56);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(m_button);
    row->addStretch(1);
    col->addLayout(row);
    col->addStretch(2);
    connect(m_button, &QPushButton::clicked, this, &BackupScreen::generateAndDownloadBackup);

    QWidget* centred = CatalogueWidgets::centred(body, 600);
    RegisterFrame::mount(this, centred, QStringLiteral("Data Backup"), QStringLiteral("Data Backup & Restore"), nullptr);
    AdminGate::guard(this, centred, {});
}

// Keeps the flag and the button in step. The disabled button stops clicks, while the flag stops
// direct calls to the public generateAndDownloadBackup().
void BackupScreen::setBusy(bool busy)
{
    m_busy = busy;
    m_button->setEnabled(!busy);
    m_button->setText(busy ? QStringLiteral("GENERATING BACKUP...") : kButtonText);
}

void BackupScreen::generateAndDownloadBackup()
{
    if (m_busy)
        return;
    setBusy(true);
    whenFinished(this, Backup::start(), [this](QFuture<Backup::Result> done) {
        QString error;
        const std::optional<Backup::Result> read = valueOf(done, QString(), &error);
        // A future without a value is turned into a Result with a failed outcome and empty
        // remaining fields, so both kinds of failure pass through the one report below.
        const Backup::Result result =
            read ? *read : Backup::Result{Saving::failure(error, QStringLiteral("Backup Error: ")), {}, {}};
        if (!SaveEnding::report(this, result.outcome, Backup::kReadyNotice)) {
            setBusy(false);
            return;
        }
        // The share callback can run after the screen has been destroyed; the guarded pointer is
        // then null and the callback does nothing, where a plain this would dangle.
        QPointer<BackupScreen> self(this);
        // The copy stays in its private folder after the share closes: a
        // cancelled share sheet must not take the only backup with it.
        Share::shareFiles(this, {result.path}, Backup::kShareText, [self] {
            if (self)
                self->setBusy(false);
        });
    });
}
