// What DllRegisterServer writes into the registry, per machine, and DllUnregisterServer takes away
// again: for each decoder the keys that WIC reads (its CLSID with the codec's description, pixel
// formats, pattern and in-process server, and its entry in the decoders' category), and for .gpc
// files the shell's association with the system's photo thumbnail provider, where no other program
// has set it up, with a record of what was written so that unregistering takes away only that.
// Each DLL writes into the registry view of its own width: the 32-bit one into the 32-bit view that
// 32-bit programs read. KMLZ files are .bmp files, whose associations belong to the system and are
// left alone.
#pragma once

#include <windows.h>

// S_OK, or the registry's error after everything written so far has been taken away again.
HRESULT RegisterCodec(const wchar_t* serverPath);

// Removes every key and value that RegisterCodec writes, and nothing else. S_OK when nothing of
// ours is left, also when nothing was registered.
HRESULT UnregisterCodec();
