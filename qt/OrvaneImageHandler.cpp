#include "qt/OrvaneImageHandler.h"

#include <QFileDevice>
#include <QImage>
#include <QLoggingCategory>
#include <QVariant>
#include <QVector>
#include <cstring>
#include <new>
#include <string>

#include "decoders/PixelExpander.h"

namespace {

Q_LOGGING_CATEGORY(orvaneLog, "orvane.imageformats", QtWarningMsg)

// Why a picture was not read, for the program's log (QImageReader itself only says that reading
// failed), with the file's name where the device is a file. Throws nothing, for the handlers of
// exceptions too.
void Warn(const QIODevice* device, const char* message) noexcept {
    try {
        const auto* file = qobject_cast<const QFileDevice*>(device);
        if (file != nullptr && !file->fileName().isEmpty()) {
            qCWarning(orvaneLog, "%s: %s", qUtf8Printable(file->fileName()), message);
        } else {
            qCWarning(orvaneLog, "%s", message);
        }
    } catch (...) {
    }
}

std::string SizeText(QSize size) {
    return std::to_string(size.width()) + " x " + std::to_string(size.height()) + " pixels";
}

// The header of the picture at the device's position, from bytes peeked (nothing is consumed).
PictureProbe Peek(QIODevice* device) {
    if (device == nullptr || !device->isReadable()) {
        PictureProbe probe;
        probe.message = "the device cannot be read";
        return probe;
    }
    const QByteArray head = device->peek(static_cast<qint64>(kProbeBytes));
    return ProbePicture(head.constData(), static_cast<std::size_t>(head.size()));
}

// One of ours, a picture or one refused by its own format's rules.
bool Ours(const PictureProbe& probe) {
    return probe.error == PictureError::None || probe.error == PictureError::Damaged ||
           probe.error == PictureError::TooLarge;
}

QImage::Format ImageFormatOf(const PictureHeader& header) {
    return header.bitsPerPixel == 8 ? QImage::Format_Indexed8 : QImage::Format_RGB888;
}

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
// Within QImageReader::allocationLimit(), which Qt checks (and says so when it refuses).
bool AllocateImage(const QIODevice* device, QSize size, QImage::Format format, QImage* image) {
    if (QImageIOHandler::allocateImage(size, format, image)) return true;
    Warn(device, ("an image of " + SizeText(size) + " is beyond the memory allowed for images").c_str());
    return false;
}
#else
// Qt 5 limits the memory of an image read in no way: a file of a few bytes could make a viewer or a
// thumbnailer take gigabytes. Images of more than 128 MB are refused, the limit that Qt 6 sets by
// default.
constexpr qint64 kQt5ImageBytes = qint64{128} * 1024 * 1024;

bool AllocateImage(const QIODevice* device, QSize size, QImage::Format format, QImage* image) {
    const qint64 depth = format == QImage::Format_Indexed8 ? 8 : 24;
    const qint64 bytes = (size.width() * depth + 31) / 32 * 4 * size.height();
    if (bytes > kQt5ImageBytes) {
        Warn(device, ("an image of " + SizeText(size) + " takes more than the 128 MB allowed for an image").c_str());
        return false;
    }
    *image = QImage(size, format);
    if (!image->isNull()) return true;
    Warn(device, ("there is not enough memory for an image of " + SizeText(size)).c_str());
    return false;
}
#endif

// The stored rows and the colour table, as far as the rows' indices reach: an index past the
// picture's colours is black in every output of ours (Qt would show it transparent).
void CopyIndexed(const UprightPicture& picture, QImage* image) {
    const auto width = static_cast<std::size_t>(picture.Width());
    for (std::int32_t y = 0; y < picture.Height(); ++y) std::memcpy(image->scanLine(y), picture.Row(y), width);
    const int entries = picture.PaletteEntries();
    const std::uint8_t* bgrx = picture.ColourTable();
    QVector<QRgb> table(entries);
    for (int i = 0; i < entries; ++i) table[i] = qRgb(bgrx[4 * i + 2], bgrx[4 * i + 1], bgrx[4 * i]);
    image->setColorTable(table);
}

}  // namespace

bool OrvaneImageHandler::canRead(QIODevice* device) {
    try {
        return Ours(Peek(device));
    } catch (...) {
        return false;
    }
}

bool OrvaneImageHandler::canRead() const {
    try {
        const PictureProbe probe = Peek(device());
        if (!Ours(probe)) return false;
        setFormat(PictureFormatName(probe.header.format));
        return true;
    } catch (...) {
        return false;
    }
}

bool OrvaneImageHandler::read(QImage* image) {
    try {
        return Read(image);
    } catch (const std::bad_alloc&) {
        Warn(device(), "there is not enough memory to read the picture");
    } catch (...) {
        Warn(device(), "the picture could not be read");
    }
    return false;
}

bool OrvaneImageHandler::Read(QImage* image) {
    QIODevice* in = device();
    // The header first: a picture beyond the limits is refused before the file is read or anything
    // is allocated for its pixels.
    const PictureProbe probe = Peek(in);
    if (probe.error != PictureError::None) {
        Warn(in, probe.message.c_str());
        return false;
    }
    const PictureHeader& header = probe.header;
    const QSize size(header.width, header.height);
    QImage result;
    if (!AllocateImage(in, size, ImageFormatOf(header), &result)) return false;

    const QByteArray bytes = in->readAll();
    const DecodedPicture decoded = DecodePicture(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    if (decoded.error != PictureError::None) {
        Warn(in, decoded.message.c_str());
        return false;
    }
    // The image was made by the peeked header: rows of another size would not fit it.
    const UprightPicture& picture = decoded.picture;
    if (picture.Width() != header.width || picture.Height() != header.height ||
        picture.BitsPerPixel() != header.bitsPerPixel) {
        Warn(in, "the picture read is not the one whose header was peeked");
        return false;
    }
    if (picture.BitsPerPixel() == 8) {
        CopyIndexed(picture, &result);
    } else {
        PixelExpander(picture, ExpandedFormat::Rgb)
            .ExpandRows(result.bits(), static_cast<std::size_t>(result.bytesPerLine()));
    }
    if (header.xPelsPerMeter > 0) result.setDotsPerMeterX(header.xPelsPerMeter);
    if (header.yPelsPerMeter > 0) result.setDotsPerMeterY(header.yPelsPerMeter);

    readHeader = decoded.header;
    *image = std::move(result);
    return true;
}

bool OrvaneImageHandler::supportsOption(ImageOption option) const {
    return option == Size || option == ImageFormat;
}

PictureProbe OrvaneImageHandler::Header() const {
    if (!readHeader) return Peek(device());
    PictureProbe probe;
    probe.error = PictureError::None;
    probe.header = *readHeader;
    return probe;
}

QVariant OrvaneImageHandler::option(ImageOption option) const {
    if (!supportsOption(option)) return {};
    try {
        const PictureProbe probe = Header();
        if (probe.error != PictureError::None) return {};
        if (option == Size) return QSize(probe.header.width, probe.header.height);
        return static_cast<int>(ImageFormatOf(probe.header));
    } catch (...) {
        return {};
    }
}
