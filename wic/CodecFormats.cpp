/*
 * Holds the fixed table of the two formats and the lookups over it. Registration walks every row
 * through the begin and end pointers, the class factory finds a row by decoder CLSID, and frames
 * map a picture's bits per pixel to a WIC pixel format. Each row points at file-scope arrays, so
 * every pointer it holds stays valid for as long as the DLL is loaded.
 */
#include "wic/CodecFormats.h"

#include <iterator>

#include "wic/CodecGuids.h"

namespace {

const WICPixelFormatGUID* const kGpcPixelFormats[] = {&GUID_WICPixelFormat24bppBGR};
const WICPixelFormatGUID* const kKmlzPixelFormats[] = {&GUID_WICPixelFormat8bppIndexed, &GUID_WICPixelFormat16bppBGR555,
                                                       &GUID_WICPixelFormat24bppBGR};

// "GP" and a BITMAPINFOHEADER: its size (40) and its plane count (1) are the same in every GP
// picture; the width and height between them are not. Two letters alone would claim many files.
const std::uint8_t kGpcPattern[] = {'G', 'P', 40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0};
// Bytes 6 to 13 are masked out, so only the first six bytes and the last two take part in
// matching. A mask must be exactly as long as its pattern, because one patternLength serves both;
// the static_assert below checks this.
const std::uint8_t kGpcMask[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
const std::uint8_t kKmlzPattern[] = {'K', 'M', 'L', 'Z'};
const std::uint8_t kKmlzMask[] = {0xFF, 0xFF, 0xFF, 0xFF};

const CodecFormat kFormats[] = {
    {PictureFormat::Gpc, CLSID_OrvaneGpcDecoder, kGpcDecoderText, GUID_ContainerFormatGpc, kContainerFormatGpcText,
     L"Orvane GP Decoder", L".gpc", L"image/x-gpc", kGpcPixelFormats, std::size(kGpcPixelFormats), kGpcPattern,
     kGpcMask, sizeof kGpcPattern},
    {PictureFormat::Kmlz, CLSID_OrvaneKmlzDecoder, kKmlzDecoderText, GUID_ContainerFormatKmlz, kContainerFormatKmlzText,
     L"Orvane KMLZ Decoder", L".bmp", L"image/x-kmlz", kKmlzPixelFormats, std::size(kKmlzPixelFormats), kKmlzPattern,
     kKmlzMask, sizeof kKmlzPattern},
};

static_assert(sizeof kGpcPattern == sizeof kGpcMask && sizeof kKmlzPattern == sizeof kKmlzMask);

}  // namespace

const CodecFormat* CodecFormatsBegin() { return std::begin(kFormats); }
const CodecFormat* CodecFormatsEnd() { return std::end(kFormats); }

const CodecFormat* FindCodecFormat(REFCLSID decoder) {
    for (const CodecFormat& format : kFormats) {
        // A linear search over the two rows. An unknown CLSID falls through to nullptr, which
        // GetClassObject turns into CLASS_E_CLASSNOTAVAILABLE.
        if (IsEqualCLSID(decoder, format.decoder)) return &format;
    }
    return nullptr;
}

const WICPixelFormatGUID& PixelFormatOf(std::int32_t bitsPerPixel) {
    switch (bitsPerPixel) {
    case 8:
        return GUID_WICPixelFormat8bppIndexed;
    case 16:
        return GUID_WICPixelFormat16bppBGR555;
    // Any value but 8 or 16 lands here, so an unlisted depth reads as 24-bit BGR.
    default:
        return GUID_WICPixelFormat24bppBGR;
    }
}
