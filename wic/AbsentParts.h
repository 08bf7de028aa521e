// What the pictures of both formats do not have: metadata, colour profiles, previews and
// thumbnails. The decoder and its frame answer alike, with what WIC documents for each: programs
// test for these results (a thumbnail's absence is WINCODEC_ERR_CODECNOTHUMBNAIL, not E_NOTIMPL).
#pragma once

#include <windows.h>
#include <wincodec.h>

inline HRESULT NoMetadata(IWICMetadataQueryReader** reader) {
    if (reader != nullptr) *reader = nullptr;
    return WINCODEC_ERR_UNSUPPORTEDOPERATION;
}

inline HRESULT NoColorContexts(UINT* count) {
    if (count != nullptr) *count = 0;
    return WINCODEC_ERR_UNSUPPORTEDOPERATION;
}

inline HRESULT NoPreview(IWICBitmapSource** preview) {
    if (preview != nullptr) *preview = nullptr;
    return WINCODEC_ERR_UNSUPPORTEDOPERATION;
}

inline HRESULT NoThumbnail(IWICBitmapSource** thumbnail) {
    if (thumbnail != nullptr) *thumbnail = nullptr;
    return WINCODEC_ERR_CODECNOTHUMBNAIL;
}
