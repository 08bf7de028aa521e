// The HRESULT that a WIC program expects for each way a picture fails to decode.
#pragma once

#include <windows.h>

#include "decoders/DecodePicture.h"

// NotRecognised: WINCODEC_ERR_UNKNOWNIMAGEFORMAT; Damaged (a header cut short or not served, no
// pixels): WINCODEC_ERR_BADHEADER; TooLarge: WINCODEC_ERR_IMAGESIZEOUTOFRANGE; OutOfMemory:
// E_OUTOFMEMORY; None: S_OK.
HRESULT PictureResult(PictureError error);
