/*
 * Reads one stored document by its type text and id, then shows it as a preview that can be
 * printed or shared. The constructor puts up a spinner page and starts the read; when that
 * finishes, the result is stored, the loading flag drops and build() adds either the preview or a
 * not-found page. Preview, printout and PDF come from the Printable that the state makes, so they
 * start from the same content. Printing and sharing are reached from buttons that exist once a
 * document was read.
 */
#include "views/sales/print_document_screen.h"

#include "platform/document_page.h"
#include "platform/print_dialog.h"
#include "platform/share.h"
#include "services/async.h"
#include "services/local_db_service.h"
#include "services/preferences.h"
#include "ui/dialogs.h"
#include "ui/icons.h"
#include "ui/notice.h"
#include "ui/theme.h"
#include "widgets/custom_app_bar.h"
#include "widgets/responsive_layout.h"
#include "widgets/spinner.h"

#include <QDebug>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using PrintDocument::Kind;

// ---- state

Kind PrintDocumentScreenState::kind() const
{
    return PrintDocument::kindFromText(docType).value_or(Kind::Sale);
}

PrintDocument::Printable PrintDocumentScreenState::printable() const
{
    // With nothing read yet this falls back to an empty PrintData, so the call does not
    // dereference an unset optional.
    return PrintDocument::printable(printData.value_or(PrintDocument::PrintData{}), kind());
}

QByteArray PrintDocumentScreenState::generatePdf() const
{
    return DocumentPage::pdf(printable(), jobName());
}

QString PrintDocumentScreenState::documentNumber() const
{
    // Empty until a document has been read. jobName() and the shared file's name are both derived
    // from this text.
    return printData ? PrintDocument::documentNumber(kind(), printData->doc) : QString();
}

QString PrintDocumentScreenState::jobName() const
{
    return PrintDocument::fileNameFor(documentNumber());
}

// ---- preview sheet

DocumentPreview::DocumentPreview(PrintDocument::Printable doc, QWidget* parent) : QWidget(parent), m_doc(std::move(doc))
{
    setObjectName(QStringLiteral("documentPreview"));
    // The height follows from the content at the width left inside the padding: 700 - 2 x 32 =
    // 636. It is rounded up so that a fraction of a pixel does not cut the last line; a content
    // height of 900.2 gives 901 + 64 = 965.
    const double h = DocumentPage::previewHeight(m_doc, kSheetWidth - 2 * kPadding);
    setFixedSize(kSheetWidth, int(std::ceil(h)) + 2 * kPadding);
}

void DocumentPreview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Paper stays white in either theme.
    p.fillRect(rect(), Qt::white);
    p.setPen(QPen(Brand::paperEdge, 1));
    // The half-pixel offset centres the one-pixel pen on the outermost pixels. On whole
    // coordinates, antialiasing would smear the edge over two pixels.
    p.drawRect(QRectF(0.5, 0.5, width() - 1, height() - 1));
    // Moves the origin inside the padding after the paper and edge are drawn, as those cover the
    // full sheet. The width passed on must match the one used for the height in the constructor.
    p.translate(kPadding, kPadding);
    DocumentPage::paintPreview(p, m_doc, kSheetWidth - 2 * kPadding);
}

// ---- screen

namespace {
const QString kRoute = QStringLiteral("Print Preview");

QWidget* page(QWidget* body, CustomAppBar* bar)
{
    return new ResponsiveLayout(body, kRoute, bar);
}
} // namespace

// The document type and id must be stored before fetchPrintData(), which copies them into the job.
PrintDocumentScreen::PrintDocumentScreen(QString docType, qint64 docId, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("printDocumentScreen"));
    m_state.docType = std::move(docType);
    m_state.docId = docId;
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    lay->addWidget(m_pages);
    m_pages->addWidget(page(centredSpinner(), new CustomAppBar(QStringLiteral("Generating..."), {}, true)));
    fetchPrintData();
}

QString PrintDocumentScreen::shownState() const
{
    // The loading flag is tested first, because before the read ends an empty printData does not
    // yet mean that nothing was found. A failed read also ends as "notFound", since its handler
    // clears the data.
    if (m_state.isLoading)
        return QStringLiteral("reading");
    return m_state.printData ? QStringLiteral("shown") : QStringLiteral("notFound");
}

void PrintDocumentScreen::fetchPrintData()
{
    m_state.isLoading = true;
    // Type, id and tenant are copied into locals so the database job holds its own values and does
    // not reach into the widget.
    const QString type = m_state.docType;
    const qint64 id = m_state.docId;
    const qint64 tenant = Preferences::currentTenantId();
    auto read = LocalDatabaseService::instance().run([type, id, tenant](DatabaseHandle& db) {
        return PrintDocument::load(db, type, id, tenant);
    });
    whenFinished(this, read, [this](QFuture<std::optional<PrintDocument::PrintData>> done) {
        QString error;
        // Two optionals are nested here. The outer one is empty when the read failed; the inner
        // one is empty when the read worked but found no document. The two cases get different
        // notices and the same not-found page.
        if (auto data = valueOf(done, QStringLiteral("Print Offline Fetch Error: "), &error)) {
            m_state.printData = std::move(*data);
            if (!m_state.printData)
                Notice::show(this, QStringLiteral("Document not found locally"), NoticeKind::Info, 4000);
        } else {
            Notice::show(this, QStringLiteral("Error generating document: ") + error);
            m_state.printData.reset();
        }
        // The flag drops before build() and the signal comes last, so a listener to loaded() finds
        // the final page and a settled shownState().
        m_state.isLoading = false;
        build();
        emit loaded();
    });
}

void PrintDocumentScreen::build()
{
    if (!m_state.printData) {
        auto* text = new QLabel(QStringLiteral("Document not found."));
        text->setObjectName(QStringLiteral("notFoundText"));
        text->setAlignment(Qt::AlignCenter);
        m_pages->addWidget(page(text, new CustomAppBar(QStringLiteral("Error"), {}, true)));
        // The new page is appended behind the spinner, so it has to be selected explicitly by the
        // last index.
        m_pages->setCurrentIndex(m_pages->count() - 1);
        return;
    }

    auto* actions = new QWidget;
    auto* row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 8, 0);
    row->setSpacing(8);
    auto* share = new QToolButton;
    share->setObjectName(QStringLiteral("shareDocument"));
    share->setToolTip(QStringLiteral("Share Document"));
    share->setIcon(Icons::icon(QStringLiteral("share"), Qt::white, 24));
    share->setIconSize(QSize(24, 24));
    share->setAutoRaise(true);
    share->setCursor(Qt::PointingHandCursor);
    share->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 4px; }"
                                        "QToolButton:hover { background: %1; border-radius: 18px; }")
                             .arg(Theme::rgba(Theme::withAlpha(Qt::white, 0.15))));
    auto* print = new QPushButton(QStringLiteral("Print / Save"));
    // The object name is derived from the button's text, so changing the caption may change the
    // name that other code looks the button up by.
    print->setObjectName(Dialogs::objectNameFor(print->text()));
    print->setIcon(Icons::icon(QStringLiteral("print"), Brand::green, 18));
    print->setIconSize(QSize(18, 18));
    print->setCursor(Qt::PointingHandCursor);
    print->setStyleSheet(QStringLiteral("QPushButton { background: white; color: %1; font-size: 13px; font-weight: bold;"
                                        " border: none; border-radius: 8px; padding: 6px 16px; }"
                                        "QPushButton:hover { background: %2; }")
                             .arg(Brand::green.name(), Brand::paleSlate.name()));
    row->addWidget(share);
    row->addWidget(print);
    connect(share, &QToolButton::clicked, this, &PrintDocumentScreen::sharePdf);
    connect(print, &QPushButton::clicked, this, &PrintDocumentScreen::downloadPdf);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("previewScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the canvas grow with the viewport while the sheet keeps its fixed size, centred at the
    // top, with the stretch below taking the spare height.
    scroll->setWidgetResizable(true);
    auto* canvas = new QWidget;
    canvas->setObjectName(QStringLiteral("previewCanvas"));
    auto* col = new QVBoxLayout(canvas);
    col->setContentsMargins(32, 32, 32, 32);
    auto* sheet = new DocumentPreview(m_state.printable());
    auto* shadow = new QGraphicsDropShadowEffect(sheet);
    shadow->setColor(Theme::translucent(Brand::shadow, 31));
    shadow->setOffset(0, 8);
    // The blur of 16 plus the offset of 8 reaches 24 pixels below the sheet, which fits in the
    // canvas margin of 32.
    shadow->setBlurRadius(16);
    sheet->setGraphicsEffect(shadow);
    col->addWidget(sheet, 0, Qt::AlignHCenter | Qt::AlignTop);
    col->addStretch();
    scroll->setWidget(canvas);

    m_pages->addWidget(page(scroll, new CustomAppBar(kRoute, {}, true, actions)));
    m_pages->setCurrentIndex(m_pages->count() - 1);
}

void PrintDocumentScreen::downloadPdf()
{
    // Around the document's own making, which may throw: no future here.
    try {
        const PrintDocument::Printable doc = m_state.printable();
        // The drawing callback holds its own copy of the document, so it does not depend on the
        // state after this function returns.
        PrintDialog::open(this, m_state.jobName(), [doc](QPrinter& printer) { DocumentPage::print(printer, doc); });
    } catch (const std::exception& e) {
        Notice::show(this, QStringLiteral("Error downloading: ") + QString::fromUtf8(e.what()));
    }
}

void PrintDocumentScreen::sharePdf()
{
    // Around the PDF's making and writing, which may throw: no future here.
    try {
        const QByteArray bytes = m_state.generatePdf();
        // The PDF is built before the file is written, so a failure in building it leaves no file
        // and goes straight to the notice.
        const QString path = Share::writeFile(Share::fileNameFor(m_state.documentNumber()), bytes);
        Share::shareFiles(this, {path}, QStringLiteral("Please find the attached document."));
    } catch (const std::exception& e) {
        Notice::show(this, QStringLiteral("Error sharing: ") + QString::fromUtf8(e.what()));
    }
}
