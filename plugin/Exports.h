// The functions of the "00IN" import-filter interface, by their plain names, stdcall on 32-bit
// Windows: the five of every plug-in and the Unicode twins that 64-bit plug-ins add.
#pragma once

#include "platform/Platform.h"
#include "plugin/PictureInfo.h"
#include "plugin/ProgressCallback.h"

#if defined(_WIN32)
#define ORVANE_EXPORT
#else
#define ORVANE_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

// Information strings: 0 the interface version, 1 the title, then pattern and description of
// each format. Returns the characters placed in the buffer with the terminating zero, 0 when there
// is no such number.
ORVANE_EXPORT int WINAPI GetPluginInfo(int infoNumber, LPSTR buffer, int bufferLength);

// fileOrData: an open file handle when it fits in 16 bits, else the address of the file's first
// 2048 bytes. Nonzero when a format recognises the data.
ORVANE_EXPORT int WINAPI IsSupported(LPCSTR fileName, ULONG_PTR fileOrData);

// input and length: a path and the offset of the picture in the file (flag & 3 == 0), or the
// address and size of the picture in memory (flag & 3 == 1). Other flag bits are the host's.
// length and userData are as wide as a pointer.
ORVANE_EXPORT int WINAPI GetPictureInfo(LPCSTR input, LONG_PTR length, unsigned int flag, PictureInfo* info);
ORVANE_EXPORT int WINAPI GetPicture(LPCSTR input, LONG_PTR length, unsigned int flag, HLOCAL* infoBlockOut,
                                    HLOCAL* pixelBlockOut, ProgressCallback progress, LONG_PTR userData);
ORVANE_EXPORT int WINAPI GetPreview(LPCSTR input, LONG_PTR length, unsigned int flag, HLOCAL* infoBlockOut,
                                    HLOCAL* pixelBlockOut, ProgressCallback progress, LONG_PTR userData);

// The Unicode twins: the same answers, with the strings in UTF-16 and paths opened by their UTF-16
// names. The 64-bit plug-in exports them; the 32-bit one exports the five above only.
ORVANE_EXPORT int WINAPI GetPluginInfoW(int infoNumber, LPWSTR buffer, int bufferLength);
ORVANE_EXPORT int WINAPI IsSupportedW(LPCWSTR fileName, ULONG_PTR fileOrData);
ORVANE_EXPORT int WINAPI GetPictureInfoW(LPCWSTR input, LONG_PTR length, unsigned int flag, PictureInfo* info);
ORVANE_EXPORT int WINAPI GetPictureW(LPCWSTR input, LONG_PTR length, unsigned int flag, HLOCAL* infoBlockOut,
                                     HLOCAL* pixelBlockOut, ProgressCallback progress, LONG_PTR userData);
ORVANE_EXPORT int WINAPI GetPreviewW(LPCWSTR input, LONG_PTR length, unsigned int flag, HLOCAL* infoBlockOut,
                                     HLOCAL* pixelBlockOut, ProgressCallback progress, LONG_PTR userData);
}
