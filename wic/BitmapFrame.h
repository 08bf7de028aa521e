// The one frame of a picture (IWICBitmapFrameDecode). It shares the decoded picture with its
// decoder and lives on after the decoder is released.
#pragma once

#include <windows.h>
#include <wincodec.h>

#include <memory>

#include "wic/FramePicture.h"

// A new frame with one reference, or nullptr when memory runs out.
IWICBitmapFrameDecode* CreateBitmapFrame(std::shared_ptr<const FramePicture> picture);
