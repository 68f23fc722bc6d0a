/*
 * Encodes and decodes JPEG pictures in memory through libjpeg, with file saving and loading built
 * on those two. Each codec function installs an ErrorManager whose error_exit longjmps back to its
 * setjmp, where the libjpeg object is destroyed and an empty result returned. Encoding flattens
 * the picture to packed RGB rows first. Decoding reads the header to pick RGBX or CMYK output,
 * refuses empty or oversized pictures, and turns CMYK into RGB after libjpeg is done.
 */
#include "platform/image/Jpeg.h"
#include "platform/core/SaveFile.h"

#include <QFile>
#include <QPainter>
#include <QSaveFile>
#include <cstdio>
#include <cstdlib>
#include <csetjmp>
#include <jpeglib.h>

namespace hv {

namespace {

// libjpeg ends the process on an error unless told otherwise: jump back instead.
// No object with a destructor may be created between setjmp and the end of the
// libjpeg calls it guards.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

extern "C" void onJpegError(j_common_ptr cinfo) {
    auto *err = reinterpret_cast<ErrorManager *>(cinfo->err);
    std::longjmp(err->jump, 1);
}

extern "C" void onJpegMessage(j_common_ptr) {}  // warnings (a truncated file) stay quiet

// Pictures above this many pixels are refused rather than allocated.
constexpr qint64 kMaxPixels = qint64(1) << 28;

} // namespace

QByteArray EncodeJpeg(const QImage &image, int quality) {
    if (image.isNull())
        return QByteArray();
    QImage rgb;
    // RGB888 has no alpha, so the picture is painted over a white fill: fully transparent pixels
    // come out white.
    if (image.hasAlphaChannel()) {
        rgb = QImage(image.size(), QImage::Format_RGB888);
        rgb.fill(Qt::white);
        QPainter p(&rgb);
        p.drawImage(0, 0, image);
    } else {
        rgb = image.convertToFormat(QImage::Format_RGB888);
    }
    if (rgb.isNull())
        return QByteArray();

    jpeg_compress_struct cinfo;
    ErrorManager err;
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    QByteArray out;
    // The error manager must be in place before jpeg_create_compress, which can already report
    // errors through it.
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = onJpegError;
    err.pub.output_message = onJpegMessage;
    // Nonzero only when onJpegError jumps back. buffer is null until jpeg_mem_dest allocates it,
    // so the free is harmless on an early error.
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        return QByteArray();
    }
    jpeg_create_compress(&cinfo);
    // libjpeg allocates the output buffer and sets size when compression finishes; it is released
    // with std::free below.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(rgb.width());
    cinfo.image_height = JDIMENSION(rgb.height());
    // Three components in JCS_RGB match RGB888's byte order, R then G then B. They are set before
    // jpeg_set_defaults, which reads in_color_space.
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // Out-of-range qualities are clamped: 0 becomes 1 and 150 becomes 100.
    jpeg_set_quality(&cinfo, qBound(1, quality, 100), TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg's row type is non-const, but compression only reads the rows.
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // size holds the final length only after jpeg_finish_compress.
    out = QByteArray(reinterpret_cast<const char *>(buffer), qsizetype(size));
    std::free(buffer);
    return out;
}

bool SaveJpeg(const QImage &image, const QString &fileName, int quality, QString *why) {
    const QByteArray data = EncodeJpeg(image, quality);
    // An empty result stands for a failed encoding, so nothing is written and why is not set here.
    if (data.isEmpty())
        return false;
    return SaveFileWhole(fileName, [&data](QSaveFile &f) { return WriteAll(f, data); }, why);
}

QImage DecodeJpeg(const QByteArray &data) {
    if (data.isEmpty())
        return QImage();
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    QImage img;
    bool cmyk = false;
    bool inverted = false;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = onJpegError;
    err.pub.output_message = onJpegMessage;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return QImage();
    }
    jpeg_create_decompress(&cinfo);
    // libjpeg reads straight from data's bytes, which stay alive for the whole call.
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char *>(data.constData()), (unsigned long)data.size());
    jpeg_read_header(&cinfo, TRUE);
    // libjpeg hands out YCCK files as CMYK too.
    cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    // With an Adobe marker, CMYK bytes are taken as already inverted (255 is no ink); otherwise
    // they are flipped below.
    inverted = cmyk && cinfo.saw_Adobe_marker;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBX;
    jpeg_start_decompress(&cinfo);
    // Output sizes are known only after jpeg_start_decompress. The product is taken in 64 bits so
    // it cannot overflow; for example, 20000 x 20000 is 400 million, above the 2^28 limit of
    // 268,435,456, and is refused.
    if (cinfo.output_width == 0 || cinfo.output_height == 0
        || qint64(cinfo.output_width) * qint64(cinfo.output_height) > kMaxPixels) {
        jpeg_destroy_decompress(&cinfo);
        return QImage();
    }
    // Both output forms are four bytes a pixel; CMYK is turned into RGB below.
    img = QImage(int(cinfo.output_width), int(cinfo.output_height), QImage::Format_RGBX8888);
    if (img.isNull()) {
        jpeg_destroy_decompress(&cinfo);
        return QImage();
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        // Each row is decoded straight into the image, four bytes a pixel.
        JSAMPROW row = img.scanLine(int(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);

    if (cmyk) {
        for (int y = 0; y < img.height(); ++y) {
            uchar *p = img.scanLine(y);
            for (int x = 0; x < img.width(); ++x, p += 4) {
                int c = p[0], m = p[1], yy = p[2], k = p[3];
                if (!inverted) {
                    c = 255 - c; m = 255 - m; yy = 255 - yy; k = 255 - k;
                }
                // Each channel is multiplied by the black level: an inverted cyan of 128 with k
                // 255 gives red 128, and k 0 gives 0, which is black.
                p[0] = uchar(c * k / 255);
                p[1] = uchar(m * k / 255);
                p[2] = uchar(yy * k / 255);
                // The fourth byte becomes the RGBX padding value.
                p[3] = 255;
            }
        }
    }
    return img.convertToFormat(QImage::Format_RGB32);
}

QImage LoadJpeg(const QString &fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return QImage();
    // A file that is unreadable after opening yields empty data, which DecodeJpeg turns into a
    // null image.
    return DecodeJpeg(f.readAll());
}

} // namespace hv
