/*
 * Maps each decode failure to its WIC HRESULT. A value outside the enumeration falls past the
 * switch and yields E_UNEXPECTED.
 */
#include "wic/PictureResult.h"

#include <wincodec.h>

HRESULT PictureResult(PictureError error) {
    switch (error) {
    case PictureError::None:
        return S_OK;
    case PictureError::NotRecognised:
        return WINCODEC_ERR_UNKNOWNIMAGEFORMAT;
    case PictureError::Damaged:
        return WINCODEC_ERR_BADHEADER;
    case PictureError::TooLarge:
        return WINCODEC_ERR_IMAGESIZEOUTOFRANGE;
    case PictureError::OutOfMemory:
        return E_OUTOFMEMORY;
    }
    return E_UNEXPECTED;
}
