// Reads one GP or KMLZ picture from a device into a QImage, through the one entry point from a
// file's bytes to an upright picture. 8-bit pictures come out as Format_Indexed8 with their own
// colour table and their stored rows; 16- and 24-bit ones as Format_RGB888, expanded as every output
// of ours shows them. The header alone answers the size and the image format, peeked from the device
// without consuming it.
#pragma once

#include <QImageIOHandler>
#include <optional>

#include "decoders/DecodePicture.h"

class OrvaneImageHandler : public QImageIOHandler {
public:
    // Sets the format ("gpc" or "kmlz") by the content.
    bool canRead() const override;
    bool read(QImage* image) override;
    bool supportsOption(ImageOption option) const override;
    QVariant option(ImageOption option) const override;

    // Whether the device holds one of our pictures (or a damaged one, by its signature). Peeks only.
    static bool canRead(QIODevice* device);

private:
    bool Read(QImage* image);
    // The header of the picture read, or else the device's peeked.
    PictureProbe Header() const;

    std::optional<PictureHeader> readHeader;
};
