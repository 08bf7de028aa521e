// A picture's bytes from the stream that a WIC program hands over. The decoders take a file whole,
// so the stream is read from its start (a caller may hand it over anywhere, WIC itself just past
// its pattern check) to its end, through IStream::Read alone, which may give fewer bytes than
// asked at any time. A stream that is no picture of ours, or one whose header claims more than
// the decoders take, is read only as far as its header: ProbePicture and DecodePicture say the
// same of those bytes as of the whole stream, without a large file being read into memory first.
#pragma once

#include <objidl.h>

#include <cstdint>
#include <vector>

// S_OK with the bytes, or the stream's own failure. Throws std::bad_alloc when memory runs out.
HRESULT ReadPictureBytes(IStream* stream, std::vector<std::uint8_t>* bytes);

// The stream's first bytes from its start, as many as ProbePicture needs to answer for it whole.
HRESULT ReadPictureHead(IStream* stream, std::vector<std::uint8_t>* bytes);
