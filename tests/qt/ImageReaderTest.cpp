// The Qt image-format plug-in as programs use it, through QImageReader with this build's plug-in
// folder on QT_PLUGIN_PATH; compiled once against each Qt the plug-in is built for.
#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

#include "tests/qt/AllocationMeter.h"
#include "tests/qt/PictureFiles.h"

namespace {

using Expect = SetPicture::Expect;

QByteArray ToQBytes(const Bytes& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
}

std::string Text(const QString& text) { return text.toStdString(); }

// Empty when both images show the same pixels; else the first difference.
std::string Difference(const QImage& got, const QImage& want) {
    if (got.size() != want.size()) {
        return "size " + std::to_string(got.width()) + " x " + std::to_string(got.height()) + ", expected " +
               std::to_string(want.width()) + " x " + std::to_string(want.height());
    }
    // ARGB32 keeps a pixel outside an indexed image's colour table apart from opaque black.
    const QImage a = got.convertToFormat(QImage::Format_ARGB32);
    const QImage b = want.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                return "pixel " + std::to_string(x) + ", " + std::to_string(y) + " is " +
                       Text(QColor::fromRgba(a.pixel(x, y)).name(QColor::HexArgb)) + ", expected " +
                       Text(QColor::fromRgba(b.pixel(x, y)).name(QColor::HexArgb));
            }
        }
    }
    return "";
}

const PictureFile& FileNamed(const char* name) {
    for (const PictureFile& f : PictureFiles()) {
        if (f.name == QLatin1String(name)) return f;
    }
    throw std::runtime_error(std::string("no test picture ") + name);
}

QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A device over bytes that counts what it hands out, opened unbuffered so that every byte asked of
// it is counted.
class CountingDevice : public QIODevice {
public:
    explicit CountingDevice(QByteArray bytes) : bytes(std::move(bytes)) { open(ReadOnly | Unbuffered); }
    qint64 size() const override { return bytes.size(); }
    qint64 delivered = 0;

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 n = std::min(maxSize, bytes.size() - pos());
        std::memcpy(data, bytes.constData() + pos(), static_cast<std::size_t>(n));
        delivered += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray bytes;
};

// Reads bytes as a program reads a device it names no format for.
QImage ReadBytes(const QByteArray& bytes, QImageReader::ImageReaderError* error = nullptr) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QImage image = reader.read();
    if (error != nullptr) *error = reader.error();
    return image;
}

TEST(QtReader, EveryPictureGivesTheToolsPixels) {
    for (const PictureFile& f : PictureFiles()) {
        if (f.expect != Expect::Picture) continue;
        SCOPED_TRACE(Text(f.name));
        QImageReader reader(f.path);
        EXPECT_EQ(reader.format(), f.Format());
        const QSize size = reader.size();
        const QImage::Format format = reader.imageFormat();
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << Text(reader.errorString());
        EXPECT_EQ(image.size(), size);
        EXPECT_EQ(image.format(), format);

        const QImage png(ToolPng(f));
        ASSERT_FALSE(png.isNull()) << Text(ToolPng(f));
        // The tool writes 8-bit pictures, and only those, as palette PNGs.
        EXPECT_EQ(format, png.format() == QImage::Format_Indexed8 ? QImage::Format_Indexed8 : QImage::Format_RGB888);
        EXPECT_EQ(Difference(image, png), "");
    }
}

TEST(QtReader, TheResolutionIsTheHeaders) {
    for (const char* name : {"gp-3x3-72x144dpi.gpc", "kmlz-24-3x3-72x144dpi.bmp"}) {
        const QImage image(FileNamed(name).path);
        EXPECT_EQ(image.dotsPerMeterX(), 2835) << name;
        EXPECT_EQ(image.dotsPerMeterY(), 5669) << name;
    }
}

TEST(QtReader, RecognisesByContentWhateverTheName) {
    struct Case {
        const char* picture;
        const char* name;
    };
    const QTemporaryDir dir;
    for (const Case& c : {Case{"kmlz-24-3x2.bmp", "kmlz.gpc"}, Case{"kmlz-8-9x4.bmp", "kmlz"},
                          Case{"gp-5x3.gpc", "gp.png"}, Case{"gp-5x3.gpc", "gp.bmp"}, Case{"gp-5x3.gpc", "gp"}}) {
        SCOPED_TRACE(c.name);
        const PictureFile& f = FileNamed(c.picture);
        const QString path = dir.filePath(QLatin1String(c.name));
        ASSERT_TRUE(QFile::copy(f.path, path));
        const QImage want(ToolPng(f));

        QImageReader reader(path);
        EXPECT_TRUE(reader.canRead());
        EXPECT_EQ(reader.format(), f.Format());
        EXPECT_EQ(Difference(reader.read(), want), "") << Text(reader.errorString());
        // A device without a name.
        EXPECT_EQ(Difference(ReadBytes(Contents(path)), want), "");
    }
}

TEST(QtReader, OtherFilesAreNotClaimed) {
    for (const PictureFile& f : PictureFiles()) {
        if (f.expect != Expect::NotOurs) continue;
        SCOPED_TRACE(Text(f.name));
        QImageReader detected(f.path);
        EXPECT_NE(detected.format(), "gpc");
        EXPECT_NE(detected.format(), "kmlz");
        for (const char* format : {"gpc", "kmlz"}) {
            QImageReader forced(f.path, format);
            EXPECT_FALSE(forced.canRead()) << format;
            EXPECT_TRUE(forced.read().isNull()) << format;
            EXPECT_NE(forced.error(), QImageReader::UnknownError) << format;
        }
    }
}

TEST(QtReader, BadInputsFailWithAnError) {
    for (const PictureFile& f : PictureFiles()) {
        if (f.expect != Expect::Damaged && f.expect != Expect::TooLarge) continue;
        SCOPED_TRACE(Text(f.name));
        // Ours by the signature: taken, and refused as data that cannot be read.
        QImageReader reader(f.path);
        EXPECT_EQ(reader.format(), f.Format());
        EXPECT_TRUE(reader.read().isNull());
        EXPECT_EQ(reader.error(), QImageReader::InvalidDataError) << Text(reader.errorString());
        EXPECT_FALSE(reader.errorString().isEmpty());
    }
}

// Every length of two pictures cut short: the whole picture (data that ends inside the rows leaves
// the rest black) or an error, never anything else.
TEST(QtReader, FilesCutShortReadWholeOrFail) {
    for (const char* name : {"kmlz-8-13x3-16colours.bmp", "gp-7x4-topdown.gpc"}) {
        const PictureFile& f = FileNamed(name);
        const QByteArray bytes = Contents(f.path);
        const QSize size = QImage(f.path).size();
        for (int length = 0; length < bytes.size(); ++length) {
            QImageReader::ImageReaderError error = QImageReader::UnknownError;
            const QImage image = ReadBytes(bytes.left(length), &error);
            if (image.isNull()) {
                EXPECT_TRUE(error == QImageReader::InvalidDataError || error == QImageReader::UnsupportedFormatError)
                    << name << " cut to " << length << " bytes: error " << error;
            } else {
                EXPECT_EQ(image.size(), size) << name << " cut to " << length << " bytes";
            }
        }
    }
}

TEST(QtReader, SizeAndImageFormatComeFromTheHeaderAlone) {
    struct Case {
        const char* name;
        Bytes file;
        QSize size;
        QImage::Format format;
    };
    const Case cases[] = {
        {"GP 24-bit", GpFile(MakeHeader(400, 300, 24), GpLiteralPackets(PatternBytes(StrideOf(400, 24) * 300, 1))),
         QSize(400, 300), QImage::Format_RGB888},
        {"KMLZ 8-bit top-down",
         KmlzOf(BitmapFile(MakeHeader(600, -500, 8), PatternBytes(1024, 2), PatternBytes(600 * 500, 3))),
         QSize(600, 500), QImage::Format_Indexed8},
        {"KMLZ 16-bit", KmlzOf(BitmapFile(MakeHeader(300, 400, 16), Bytes{}, PatternBytes(600 * 400, 4))),
         QSize(300, 400), QImage::Format_RGB888},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountingDevice device(ToQBytes(c.file));
        QImageReader reader(&device);
        EXPECT_EQ(reader.size(), c.size);
        EXPECT_EQ(reader.imageFormat(), c.format);
        EXPECT_LE(device.delivered, 8192) << "of " << c.file.size() << " bytes";
        EXPECT_EQ(device.pos(), 0);

        const QImage image = reader.read();
        EXPECT_EQ(image.size(), c.size) << Text(reader.errorString());
        EXPECT_EQ(image.format(), c.format);
        EXPECT_EQ(reader.size(), c.size) << "after the read, too";
    }
}

// Refused from the header, before anything of the claimed size is allocated. The pictures beyond the
// decoders' own limit, and one within it whose image is beyond what Qt allows by default (Qt 6's
// allocation limit, our cap in Qt 5).
TEST(QtReader, HugePicturesFailWithoutBeingAllocated) {
    std::vector<std::pair<std::string, QByteArray>> files;
    for (const PictureFile& f : PictureFiles()) {
        if (f.expect == Expect::TooLarge) files.emplace_back(Text(f.name), Contents(f.path));
    }
    const QSize within(20000, 20000);  // 1.2 GB of rows
    files.emplace_back("GP 20000 x 20000", ToQBytes(GpFile(MakeHeader(within.width(), within.height(), 24),
                                                           Bytes{0x7F, 1, 2, 3})));
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        AllocationMeter::Reset();
        EXPECT_TRUE(reader.read().isNull());
        EXPECT_LT(AllocationMeter::Largest(), std::size_t{1} << 20);
        EXPECT_EQ(reader.error(), QImageReader::InvalidDataError);
    }
    // The size is still answered.
    QBuffer buffer;
    buffer.setData(files.back().second);
    buffer.open(QIODevice::ReadOnly);
    EXPECT_EQ(QImageReader(&buffer).size(), within);
}

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
TEST(QtReader, TheAllocationLimitIsKept) {
    const QByteArray file = ToQBytes(GpFile(MakeHeader(2000, 1500, 24), Bytes{0x7F, 1, 2, 3}));  // 9 MB as RGB888
    const int before = QImageReader::allocationLimit();
    for (const int limit : {4, 64}) {
        QImageReader::setAllocationLimit(limit);
        AllocationMeter::Reset();
        const QImage image = ReadBytes(file);
        EXPECT_EQ(image.isNull(), limit == 4) << limit;
        if (limit == 4) {
            EXPECT_LT(AllocationMeter::Largest(), std::size_t{1} << 20);
        }
    }
    QImageReader::setAllocationLimit(before);
}
#else
TEST(QtReader, ImagesOfMoreThan128MBAreRefused) {
    for (const int height : {16384, 16385}) {  // 8192-byte rows: 128 MB, and a row more
        const QByteArray file =
            ToQBytes(KmlzOf(BitmapFile(MakeHeader(8192, height, 8), PatternBytes(1024, 1), PatternBytes(8192, 2))));
        AllocationMeter::Reset();
        const QImage image = ReadBytes(file);
        EXPECT_EQ(image.isNull(), height == 16385) << height;
        if (height == 16385) {
            EXPECT_LT(AllocationMeter::Largest(), std::size_t{1} << 20);
        }
    }
}
#endif

TEST(QtReader, FormatsAndMimeTypesAreListed) {
    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    EXPECT_TRUE(formats.contains("gpc"));
    EXPECT_TRUE(formats.contains("kmlz"));
    const QList<QByteArray> types = QImageReader::supportedMimeTypes();
    EXPECT_TRUE(types.contains("image/x-gpc"));
    EXPECT_TRUE(types.contains("image/x-kmlz"));
    EXPECT_EQ(QImageReader::imageFormatsForMimeType("image/x-gpc"), QList<QByteArray>{"gpc"});
    EXPECT_EQ(QImageReader::imageFormatsForMimeType("image/x-kmlz"), QList<QByteArray>{"kmlz"});
}

TEST(QtReader, DevicesThatCannotBeReadAreRefused) {
    QBuffer buffer;
    buffer.setData(Contents(FileNamed("gp-5x3.gpc").path));
    buffer.open(QIODevice::WriteOnly | QIODevice::Append);
    for (const char* format : {"", "gpc"}) {
        QImageReader reader(&buffer, format);
        EXPECT_FALSE(reader.canRead()) << format;
        EXPECT_TRUE(reader.read().isNull()) << format;
        EXPECT_NE(reader.error(), QImageReader::UnknownError) << format;
    }
}

TEST(QtReader, TwoThreadsReadAtOnce) {
    // Every file, pictures and refusals (and what other readers make of files that are not ours),
    // and a larger picture of each depth, whose reads overlap for longer.
    std::vector<QByteArray> files;
    for (const PictureFile& f : PictureFiles()) files.push_back(Contents(f.path));
    for (const std::uint16_t bits : {8, 16, 24}) {
        files.push_back(ToQBytes(KmlzOf(BitmapFile(MakeHeader(700, 500, bits), PatternBytes(1024, bits),
                                                   PatternBytes(StrideOf(700, bits) * 500, bits + 1)))));
    }
    std::vector<QImage> alone;
    for (const QByteArray& file : files) alone.push_back(ReadBytes(file));
    std::atomic<int> differing{0};
    // The second thread a file ahead of the first, so that different pictures are read at once.
    const auto readEveryFile = [&](std::size_t ahead) {
        for (int round = 0; round < 8; ++round) {
            for (std::size_t n = 0; n < files.size(); ++n) {
                const std::size_t i = (n + ahead) % files.size();
                const QImage image = ReadBytes(files[i]);
                if (image != alone[i]) ++differing;
            }
        }
    };
    std::thread first(readEveryFile, 0), second(readEveryFile, 1);
    first.join();
    second.join();
    EXPECT_EQ(differing, 0);
}

}  // namespace
