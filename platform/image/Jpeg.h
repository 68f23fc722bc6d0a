#pragma once
// JPEG pictures through libjpeg: chart pictures, screenshots, athlete pictures, splash.
// Every other format goes through QImage.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace hv {

// The quality a JPEG image is saved with unless its caller says otherwise.
constexpr int kDefaultJpegQuality = 75;

// Encodes the picture (transparent parts over white); empty on failure.
QByteArray EncodeJpeg(const QImage &image, int quality = kDefaultJpegQuality);
// Writes the file beside its place and renames it over, so a failure leaves the old file.
// why: the system's reason when the file could not be written (empty when it gave none).
bool SaveJpeg(const QImage &image, const QString &fileName, int quality = kDefaultJpegQuality,
              QString *why = nullptr);

// A null image when the data is not a JPEG picture libjpeg can read.
QImage DecodeJpeg(const QByteArray &data);
QImage LoadJpeg(const QString &fileName);

} // namespace hv
