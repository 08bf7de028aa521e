// The codec's identities, generated once and fixed for good: programs, the registry and Windows'
// thumbnail cache know the decoders by them, so a changed GUID would be a different codec. Each is
// written here once, as the registry spells it; the GUID structures are read from that text.
#pragma once

#include <windows.h>

// The text of a GUID as the registry spells it: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
using GuidText = wchar_t[39];

inline constexpr GuidText kVendorOrvaneText = L"{4EECADC6-52F3-417C-B299-F28405C3A106}";
inline constexpr GuidText kContainerFormatGpcText = L"{F5E188E3-2145-4BC0-9243-1DA881E392CF}";
inline constexpr GuidText kGpcDecoderText = L"{A81802F6-37C2-40A9-8419-ED60FF81BAD4}";
inline constexpr GuidText kContainerFormatKmlzText = L"{C017EBE3-1D30-48E4-B42B-3D307614C0E4}";
inline constexpr GuidText kKmlzDecoderText = L"{F60BAAA0-E97C-4D22-A0A6-3DA796367533}";

namespace codec_guids {

constexpr unsigned long HexDigit(wchar_t c) {
    return c >= L'0' && c <= L'9' ? static_cast<unsigned long>(c - L'0')
                                  : static_cast<unsigned long>((c | 0x20) - L'a' + 10);
}

constexpr unsigned long Hex(const GuidText& text, int at, int digits) {
    unsigned long value = 0;
    for (int i = 0; i < digits; ++i) value = value << 4 | HexDigit(text[at + i]);
    return value;
}

constexpr GUID FromText(const GuidText& text) {
    return GUID{Hex(text, 1, 8),
                static_cast<unsigned short>(Hex(text, 10, 4)),
                static_cast<unsigned short>(Hex(text, 15, 4)),
                {static_cast<unsigned char>(Hex(text, 20, 2)), static_cast<unsigned char>(Hex(text, 22, 2)),
                 static_cast<unsigned char>(Hex(text, 25, 2)), static_cast<unsigned char>(Hex(text, 27, 2)),
                 static_cast<unsigned char>(Hex(text, 29, 2)), static_cast<unsigned char>(Hex(text, 31, 2)),
                 static_cast<unsigned char>(Hex(text, 33, 2)), static_cast<unsigned char>(Hex(text, 35, 2))}};
}

}  // namespace codec_guids

// The vendor of both decoders.
inline constexpr GUID GUID_VendorOrvane = codec_guids::FromText(kVendorOrvaneText);
// "GP" run-length pictures (.gpc) and their decoder.
inline constexpr GUID GUID_ContainerFormatGpc = codec_guids::FromText(kContainerFormatGpcText);
inline constexpr GUID CLSID_OrvaneGpcDecoder = codec_guids::FromText(kGpcDecoderText);
// "KMLZ" compressed bitmaps (.bmp) and their decoder.
inline constexpr GUID GUID_ContainerFormatKmlz = codec_guids::FromText(kContainerFormatKmlzText);
inline constexpr GUID CLSID_OrvaneKmlzDecoder = codec_guids::FromText(kKmlzDecoderText);
