// The two formats that the codec decodes, one decoder class each, and everything that WIC and the
// registry are told about them: names, identities, file extensions, MIME types, pixel formats and
// the pattern by which WIC recognises a file.
#pragma once

#include <windows.h>
#include <wincodec.h>

#include <cstddef>
#include <cstdint>

#include "decoders/PictureHeader.h"

struct CodecFormat {
    PictureFormat format;
    const GUID& decoder;              // the decoder's CLSID
    const wchar_t* decoderText;       // the same, as the registry spells it
    const GUID& container;            // the container format
    const wchar_t* containerText;
    const wchar_t* friendlyName;
    const wchar_t* fileExtensions;    // comma-separated, with the dot
    const wchar_t* mimeTypes;
    const WICPixelFormatGUID* const* pixelFormats;  // the frames' formats as stored
    std::size_t pixelFormatCount;
    // The bytes at the start of every file of the format, and which of their bits count.
    const std::uint8_t* pattern;
    const std::uint8_t* mask;
    std::uint32_t patternLength;
};

// Both formats, GP first.
const CodecFormat* CodecFormatsBegin();
const CodecFormat* CodecFormatsEnd();

// The format whose decoder has this CLSID, or nullptr.
const CodecFormat* FindCodecFormat(REFCLSID decoder);

// The frame's pixel format for a picture of this many bits per pixel (8, 16 or 24).
const WICPixelFormatGUID& PixelFormatOf(std::int32_t bitsPerPixel);
