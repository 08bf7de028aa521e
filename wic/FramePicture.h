// A decoded picture as the codec's frames hand it out to WIC: its size, its pixel format as stored
// (8-bit indices, 16-bit 5-5-5, 24-bit blue-green-red), its rows top row first as WIC expects them,
// its resolution and its palette. It never changes once made, so frames on any number of threads
// read it at once without locks.
#pragma once

#include <windows.h>
#include <wincodec.h>

#include <vector>

#include "decoders/UprightPicture.h"

class FramePicture {
public:
    explicit FramePicture(UprightPicture picture);

    UINT Width() const { return static_cast<UINT>(picture.Width()); }
    UINT Height() const { return static_cast<UINT>(picture.Height()); }
    const WICPixelFormatGUID& PixelFormat() const;

    // Dots per inch from the header's pixels per metre, each axis where the header sets it; 96
    // where it does not.
    void Resolution(double* dpiX, double* dpiY) const;

    // 8-bit pictures: the colour table's entries, opaque. An index past the table shows black, as
    // everywhere else the pictures are shown, so the palette goes on with opaque black as far as
    // the highest index that a pixel uses. Empty for 16- and 24-bit pictures.
    const std::vector<WICColor>& Palette() const { return palette; }

    // IWICBitmapSource::CopyPixels: the rows of `rect` (nullptr: the whole picture), each at
    // buffer + y * stride, only the rectangle's own bytes of each row written. E_INVALIDARG for a
    // rectangle outside the picture, a stride shorter than a row of the rectangle or no buffer;
    // WINCODEC_ERR_INSUFFICIENTBUFFER when the rows do not fit in bufferSize bytes.
    HRESULT CopyPixels(const WICRect* rect, UINT stride, UINT bufferSize, BYTE* buffer) const;

private:
    UprightPicture picture;
    std::vector<WICColor> palette;
};
