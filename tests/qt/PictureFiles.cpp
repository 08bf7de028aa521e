/*
 * Builds, on first use, a temporary folder with every set picture written under a subfolder named
 * by its expected outcome, adds the sample files found in the samples folder, then runs the orvane
 * tool's convert on every entry expected to be a picture so that a PNG of each lands in the
 * folder's png subfolder. TheFolder keeps the result in a function-local static, so this work
 * happens once per test program and the folder lasts until exit. PictureFiles and ToolPng both go
 * through it. Write and convert problems are recorded as non-fatal test failures, so the folder is
 * still returned.
 */
#include "tests/qt/PictureFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

struct Folder {
    QTemporaryDir dir;
    std::vector<PictureFile> files;
};

void Write(const QString& path, const Bytes& bytes) {
    QFile file(path);
    // A short write counts as a failure too, not only a failed open.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size())) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
    }
}

std::unique_ptr<Folder> MakeFolder() {
    auto folder = std::make_unique<Folder>();
    const QDir root(folder->dir.path());
    for (const SetPicture& p : PictureSet()) {
        const QString sub = QString::fromLatin1(ExpectName(p.expect));
        root.mkpath(sub);
        const QString path = root.filePath(sub + "/" + QString::fromStdString(p.name));
        Write(path, p.bytes);
        // Set pictures are listed first, in PictureSet order, then the samples in name order.
        folder->files.push_back({QString::fromStdString(p.name), path, p.expect});
    }
    const QDir samples(QStringLiteral(ORVANE_SAMPLES_DIR));
    for (const QFileInfo& sample : samples.entryInfoList({"*.gpc", "*.bmp"}, QDir::Files, QDir::Name)) {
        folder->files.push_back({sample.fileName(), sample.filePath(), SetPicture::Expect::Picture});
    }

    // Every converted picture goes into one png folder, so ToolPng finds it by base name alone.
    QStringList arguments{"convert", "-o", root.filePath("png")};
    for (const PictureFile& f : folder->files) {
        if (f.expect == SetPicture::Expect::Picture) arguments << f.path;
    }
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.start(QStringLiteral(ORVANE_TOOL_PATH), arguments);
    // Waits up to 60 seconds; a timeout, crash or nonzero exit is reported, and the PNGs may then
    // be missing.
    if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        ADD_FAILURE() << "orvane convert failed: " << tool.errorString().toStdString();
    }
    return folder;
}

Folder& TheFolder() {
    // Built once, on the first call, and kept alive until the program ends, which also keeps the
    // QTemporaryDir from being removed earlier.
    static const std::unique_ptr<Folder> folder = MakeFolder();
    return *folder;
}

}  // namespace

// Any name not beginning "gp-" counts as kmlz, samples included.
QByteArray PictureFile::Format() const { return name.startsWith("gp-") ? "gpc" : "kmlz"; }

const std::vector<PictureFile>& PictureFiles() { return TheFolder().files; }

QString ToolPng(const PictureFile& picture) {
    // completeBaseName drops only the last suffix, so "gp-5x3.gpc" maps to "png/gp-5x3.png".
    return QDir(TheFolder().dir.path()).filePath("png/" + QFileInfo(picture.name).completeBaseName() + ".png");
}
