// The test pictures as files, made once for the test program in a temporary folder: the picture set
// in its four folders (picture, notours, damaged, toolarge) and the samples, and the PNG that the
// built orvane tool converts each picture into (the pixels every reader of ours must give).
#pragma once

#include <QString>
#include <vector>

#include "tests/support/PictureSet.h"

struct PictureFile {
    QString name;  // the file name, as the set or the samples name it
    QString path;
    SetPicture::Expect expect;
    // "gpc" or "kmlz", by the name (set pictures begin gp- or kmlz-, samples gp- or lz-).
    QByteArray Format() const;
};

const std::vector<PictureFile>& PictureFiles();

// The tool's PNG of a picture (Expect::Picture only).
QString ToolPng(const PictureFile& picture);
