// Draws barcodes with the ZXing writer and checks that BarcodeScanner::decode reads the same text
// back, so decoding is tested without a camera. The page tests feed BarcodeScannerPage a frame, a
// click or typed text and count its answered signals. Each spy is made before the action, because
// it records only what is emitted afterwards. The define comes before the includes, since a macro
// affects only headers read after it.
#define ZX_USE_UTF8 1
#include "platform/barcode_scanner.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The code drawn black on white with a quiet zone, as a camera would see it.
QImage encoded(ZXing::BarcodeFormat format, const QString& text)
{
    const ZXing::BitMatrix bits = ZXing::MultiFormatWriter(format).encode(text.toStdString(), 400, 120);
    // The 40 extra pixels leave a 20 pixel margin on each side, matching the offset used when
    // drawing: 400 modules across give an image 440 wide.
    QImage image(bits.width() + 40, bits.height() + 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < bits.height(); ++y)
        for (int x = 0; x < bits.width(); ++x)
            if (bits.get(x, y))
                image.setPixel(x + 20, y + 20, qRgb(0, 0, 0));
    return image;
}

} // namespace

class TestBarcodeScanner : public QObject {
    Q_OBJECT

private slots:
    void decodesWhatWasEncoded_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("text");
        // The last digit is a check digit: 17 + 3 × 22 = 83, and 7 brings it to 90.
        QTest::newRow("EAN-13") << int(ZXing::BarcodeFormat::EAN13) << "5901234123457";
        QTest::newRow("Code 128") << int(ZXing::BarcodeFormat::Code128) << "POS-Ab 12/x";
    }
    void decodesWhatWasEncoded()
    {
        QFETCH(int, format);
        QFETCH(QString, text);
        const QImage image = encoded(ZXing::BarcodeFormat(format), text);
        // An absent result becomes an empty text, so a failed decode shows up as a plain mismatch.
        QCOMPARE(BarcodeScanner::decode(image).value_or(QString()), text);
        // A scaled, colour picture as a camera gives it reads the same.
        const QImage photo = image.scaled(image.width() * 2, image.height() * 2).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(BarcodeScanner::decode(photo).value_or(QString()), text);
    }

    void blankPictureHasNoCode()
    {
        QImage blank(200, 100, QImage::Format_RGB32);
        blank.fill(Qt::white);
        QVERIFY(!BarcodeScanner::decode(blank));
        QVERIFY(!BarcodeScanner::decode(QImage()));
    }

    void pageAnswersOnce()
    {
        BarcodeScannerPage page;
        QSignalSpy spy(&page, &BarcodeScannerPage::answered);
        page.offerFrame(encoded(ZXing::BarcodeFormat::EAN13, "5901234123457"));
        // Cancelling after the frame was answered must not add a second answer.
        page.cancel();
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.first().first().toString(), QString("5901234123457"));
    }

    void cancelAnswersMinusOne()
    {
        BarcodeScannerPage page;
        QSignalSpy spy(&page, &BarcodeScannerPage::answered);
        page.findChild<QPushButton*>("cancel")->click();
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.first().first().toString(), QString("-1"));
        QCOMPARE(BarcodeScannerPage::scanLineColor(), QColor("#ff6666"));
    }

    void withoutCameraTheCodeIsTyped()
    {
        if (BarcodeScanner::hasCamera())
            QSKIP("this machine has a camera");
        BarcodeScannerPage page;
        QVERIFY(!page.usesCamera());
        QCOMPARE(page.findChild<QLabel*>("scannerMessage")->text(), QString("No camera found. Type the barcode instead."));
        QSignalSpy spy(&page, &BarcodeScannerPage::answered);
        // Blanks alone count as nothing typed, so no signal is sent; below, the Return key submits
        // the trimmed text.
        page.codeField()->setText("   ");
        page.submitTyped();
        QCOMPARE(spy.size(), 0);
        page.codeField()->setText("  AB-12 ");
        QTest::keyClick(page.codeField(), Qt::Key_Return);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.first().first().toString(), QString("AB-12"));
    }
};

QTEST_MAIN(TestBarcodeScanner)
#include "tst_barcode_scanner.moc"
