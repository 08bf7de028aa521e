// The decoder of one format (IWICBitmapDecoder): it reads the stream whole at Initialize, decodes
// it through DecodePicture and hands out its one frame. One object may be called from several
// threads at once (ThreadingModel Both): Initialize is serialised, and the decoded picture never
// changes afterwards.
#pragma once

#include <windows.h>
#include <wincodec.h>

#include "wic/CodecFormats.h"

// A new decoder of `format` with one reference, or nullptr when memory runs out.
IWICBitmapDecoder* CreateBitmapDecoder(const CodecFormat& format);
