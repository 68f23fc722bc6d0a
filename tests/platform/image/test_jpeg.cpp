/*
 * Tests the JPEG helpers for saving, loading, encoding and decoding. Compression loses detail, so
 * colours are compared within a tolerance. Transparent input is expected to come back white. Bad,
 * cut-short or empty data must give a null image or empty bytes rather than ending the process.
 * Files go in the test environment's home folder.
 */
#include "platform/image/Jpeg.h"
#include "support/TestEnv.h"
#include <gtest/gtest.h>
#include <QFile>
#include <QPainter>

namespace {

QImage sample(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(200, 40, 30));
    QPainter p(&img);
    // Left half blue, right half red. With a width of 121 the split falls at 60, so x=10 reads
    // blue and x=110 reads red, both far from the edge that compression blurs.
    p.fillRect(0, 0, w / 2, h, QColor(20, 60, 220));
    return img;
}

// Each channel may differ by up to tol (default 12), since JPEG does not keep exact colours.
bool near(QColor a, QColor b, int tol = 12) {
    return qAbs(a.red() - b.red()) <= tol && qAbs(a.green() - b.green()) <= tol && qAbs(a.blue() - b.blue()) <= tol;
}

} // namespace

TEST(Jpeg, RoundTripKeepsSizeAndColours) {
    const QImage img = sample(121, 67);
    const QString path = hvtest::homeDir() + "/pic.jpg";
    ASSERT_TRUE(hv::SaveJpeg(img, path));
    const QImage back = hv::LoadJpeg(path);
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), img.size());
    EXPECT_TRUE(near(back.pixelColor(10, 30), QColor(20, 60, 220)));
    EXPECT_TRUE(near(back.pixelColor(110, 30), QColor(200, 40, 30)));
    // A lower quality gives a smaller file of the same picture.
    EXPECT_LT(hv::EncodeJpeg(sample(300, 300), 10).size(), hv::EncodeJpeg(sample(300, 300), 95).size());
}

TEST(Jpeg, TransparentPartsBecomeWhite) {
    QImage img(20, 20, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    const QImage back = hv::DecodeJpeg(hv::EncodeJpeg(img));
    ASSERT_FALSE(back.isNull());
    EXPECT_TRUE(near(back.pixelColor(5, 5), Qt::white));
}

TEST(Jpeg, BadDataGivesANullImageWithoutEndingTheProcess) {
    const QByteArray good = hv::EncodeJpeg(sample(64, 64));
    ASSERT_FALSE(good.isEmpty());
    EXPECT_TRUE(hv::DecodeJpeg("not a picture at all").isNull());
    EXPECT_TRUE(hv::DecodeJpeg(good.left(20)).isNull());
    EXPECT_TRUE(hv::DecodeJpeg({}).isNull());
    // Cut short after the header: libjpeg fills the rest; the size still holds.
    QImage noisy(200, 150, QImage::Format_RGB32);
    for (int y = 0; y < noisy.height(); ++y)
        for (int x = 0; x < noisy.width(); ++x)
            noisy.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, (x + y * 53) % 256));
    const QByteArray long_ = hv::EncodeJpeg(noisy);
    // This pattern compresses poorly, so cutting the bytes in half still leaves the whole header
    // and part of the picture data.
    EXPECT_EQ(hv::DecodeJpeg(long_.left(long_.size() / 2)).size(), QSize(200, 150));
    EXPECT_TRUE(hv::EncodeJpeg(QImage()).isEmpty());
    EXPECT_TRUE(hv::LoadJpeg(hvtest::homeDir() + "/missing.jpg").isNull());
    EXPECT_FALSE(hv::SaveJpeg(sample(4, 4), hvtest::homeDir() + "/no/such/folder/x.jpg"));
}
