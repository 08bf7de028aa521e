// What a Qt program sees of a picture: QImageReader with no plug-in path of its own (so the plug-ins
// come from Qt's own folder, where the package puts them), then every pixel compared with the PNG
// that orvane convert wrote. Built against Qt 5 or Qt 6 by the release test.
// Usage: QtReadsAsTheTool PICTURE TOOL_PNG    (exit 0 when the pixels are the same)
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PICTURE TOOL_PNG\n", argv[0]);
        return 2;
    }
    QImageReader reader(QString::fromLocal8Bit(argv[1]));
    const QImage picture = reader.read();
    if (picture.isNull()) {
        std::fprintf(stderr, "%s: %s\n", argv[1], qPrintable(reader.errorString()));
        return 1;
    }
    const QImage expected(QString::fromLocal8Bit(argv[2]));
    if (picture.convertToFormat(QImage::Format_ARGB32) != expected.convertToFormat(QImage::Format_ARGB32)) {
        std::fprintf(stderr, "%s: read as format %s, %dx%d, but its pixels are not the tool's\n", argv[1],
                     reader.format().constData(), picture.width(), picture.height());
        return 1;
    }
    std::printf("%s: %s, %dx%d, the tool's pixels\n", argv[1], reader.format().constData(), picture.width(),
                picture.height());
    return 0;
}
