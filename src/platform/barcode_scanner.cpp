// Reads barcodes from pictures and runs the scanner page around that. Camera frames land in a slot
// that holds only the newest one; a timer takes it from there to the decoder, while another moves
// the scan line. A code read, a code typed and a cancel all end in answer(), which lets the first
// one through, stops the camera and emits the signal. Without a camera the page has no timers and
// offers the text field alone.
#define ZX_USE_UTF8 1
#include "platform/barcode_scanner.h"

#include <ZXing/ReadBarcode.h>

#include <QCamera>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>

namespace BarcodeScanner {

std::optional<QString> decode(const QImage& image)
{
    if (image.isNull())
        return std::nullopt;
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    // The view borrows the pixels of `grey`, which must therefore outlive the read. The row length
    // is passed because QImage pads rows to four bytes: a picture 641 pixels wide has rows of 644.
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                int(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    // Both hints buy a wider search, turned codes included, with time; the page limits that cost
    // by decoding on a timer.
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid())
        return std::nullopt;
    // fromStdString() expects UTF-8, which text() returns because ZX_USE_UTF8 is defined above the
    // ZXing include.
    const QString text = QString::fromStdString(result.text());
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

bool hasCamera()
{
    return !QMediaDevices::videoInputs().isEmpty();
}

} // namespace BarcodeScanner

// The camera, its capture session and the sink that hands us frames.
struct BarcodeScannerPage::Camera {
    QCamera camera;
    QMediaCaptureSession session;
    QVideoSink sink;
    QTimer decodeTimer;
    QTimer lineTimer;
    QImage pending; // the newest frame not yet decoded
};

BarcodeScannerPage::BarcodeScannerPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("barcodeScannerPage"));
    // Tells Qt not to clear the background first, so paintEvent() must go on filling the whole
    // area it is given.
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->addStretch();

    m_message = new QLabel;
    m_message->setObjectName(QStringLiteral("scannerMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setProperty("role", QStringLiteral("onDark"));
    column->addWidget(m_message);

    m_bar = new QWidget;
    auto* row = new QHBoxLayout(m_bar);
    row->setContentsMargins(0, 0, 0, 0);
    m_codeField = new QLineEdit;
    m_codeField->setObjectName(QStringLiteral("codeController"));
    m_codeField->setPlaceholderText(QStringLiteral("Type the barcode"));
    m_codeField->setMinimumHeight(40);
    m_useCode = new QPushButton(QStringLiteral("Use Code"));
    m_useCode->setObjectName(QStringLiteral("useCode"));
    m_useCode->setMinimumHeight(40);
    row->addWidget(m_codeField, 1);
    row->addWidget(m_useCode);
    column->addWidget(m_bar);

    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_cancel->setProperty("variant", QStringLiteral("danger"));
    m_cancel->setMinimumHeight(40);
    column->addWidget(m_cancel, 0, Qt::AlignHCenter);

    connect(m_cancel, &QPushButton::clicked, this, &BarcodeScannerPage::cancel);
    connect(m_useCode, &QPushButton::clicked, this, &BarcodeScannerPage::submitTyped);
    connect(m_codeField, &QLineEdit::returnPressed, this, &BarcodeScannerPage::submitTyped);

    if (BarcodeScanner::hasCamera()) {
        m_camera = std::make_unique<Camera>();
        m_camera->session.setCamera(&m_camera->camera);
        m_camera->session.setVideoSink(&m_camera->sink);
        // A new frame replaces one still waiting, so decoding never falls behind: at 30 frames a
        // second about four or five arrive per read. The copy in m_frame is for painting and stays
        // when the pending one is taken.
        connect(&m_camera->sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
            m_camera->pending = frame.toImage();
            m_frame = m_camera->pending;
            update();
        });
        // Decoding every frame would keep the UI thread busy; a few reads a
        // second find a code held under the camera just as well.
        m_camera->decodeTimer.setInterval(150);
        connect(&m_camera->decodeTimer, &QTimer::timeout, this, [this] {
            // Empty when no frame came since the last tick, so the same picture is not decoded
            // twice.
            if (m_camera->pending.isNull())
                return;
            const QImage frame = std::exchange(m_camera->pending, QImage());
            offerFrame(frame);
        });
        m_camera->lineTimer.setInterval(30);
        connect(&m_camera->lineTimer, &QTimer::timeout, this, [this] {
            // Fifty steps of 30 ms take the line from top to bottom in about 1.5 seconds.
            m_linePos += 0.02;
            if (m_linePos > 1)
                m_linePos = 0;
            // Repaints the finder only; the margin of 4 covers the part of its outline drawn
            // outside the rectangle.
            update(viewfinder().adjusted(-4, -4, 4, 4));
        });
        m_camera->camera.start();
        m_camera->decodeTimer.start();
        m_camera->lineTimer.start();
        m_message->setText(QStringLiteral("Hold the barcode inside the frame"));
        m_bar->hide();
    } else {
        m_message->setText(QStringLiteral("No camera found. Type the barcode instead."));
        // The page is not yet on screen during its constructor, so the focus is asked for once the
        // event loop runs.
        QTimer::singleShot(0, m_codeField, qOverload<>(&QWidget::setFocus));
    }
}

BarcodeScannerPage::~BarcodeScannerPage()
{
    if (m_camera)
        m_camera->camera.stop();
}

QColor BarcodeScannerPage::scanLineColor()
{
    return QColor(0xff, 0x66, 0x66);
}

bool BarcodeScannerPage::usesCamera() const
{
    return m_camera != nullptr;
}

void BarcodeScannerPage::cancel()
{
    answer(BarcodeScanner::kCancelled);
}

void BarcodeScannerPage::submitTyped()
{
    const QString code = m_codeField->text().trimmed();
    if (!code.isEmpty())
        answer(code);
}

void BarcodeScannerPage::offerFrame(const QImage& frame)
{
    if (const auto code = BarcodeScanner::decode(frame))
        answer(*code);
}

void BarcodeScannerPage::answer(const QString& code)
{
    // Later calls are dropped, such as a second press of Enter or a cancel after a code was found,
    // so listeners hear one answer per page.
    if (m_answered)
        return;
    m_answered = true;
    if (m_camera) {
        m_camera->decodeTimer.stop();
        m_camera->lineTimer.stop();
        m_camera->camera.stop();
    }
    emit answered(code);
}

QRect BarcodeScannerPage::viewfinder() const
{
    // Leaves 24 pixels at each side and ends at mid-height, away from the controls at the bottom.
    // A page of 800 x 600 gives a finder of 420 x 200 at (190, 100).
    const int w = qMin(width() - 48, 420);
    const int h = qMin(height() / 3, 220);
    return QRect((width() - w) / 2, qMax(24, height() / 2 - h), w, h);
}

void BarcodeScannerPage::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    update();
}

void BarcodeScannerPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (!m_frame.isNull()) {
        // The whole picture is shown, with black bars where the shapes differ: 1280 x 720 on a
        // page of 800 x 600 becomes 800 x 450, with 75 pixels left above and below.
        const QImage shown = m_frame.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        p.drawImage(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
    }
    if (!m_camera)
        return; // nothing to aim at: the page offers the typed code
    const QRect finder = viewfinder();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, 200), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(finder, 12, 12);
    const int y = finder.top() + int(m_linePos * finder.height());
    p.setPen(QPen(scanLineColor(), 2));
    p.drawLine(finder.left() + 8, y, finder.right() - 8, y);
}
