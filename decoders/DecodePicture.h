// The one way from a file's bytes to a picture, for every host of ours that is not an import-filter
// host (desktop loaders, image codecs, the browser build): the same decoders as the plug-in's
// exports, recognising both formats by content, the pixels exactly those the exports hand over.
// ProbePicture reads the header only; DecodePicture decodes the whole picture. Neither keeps any
// state, so both may run on several threads at once.
//
// As in the plug-in, pixel data that ends early leaves the rest of the picture black: a file cut
// short inside its rows still decodes. A file cut short inside its header does not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "decoders/PictureHeader.h"
#include "decoders/UprightPicture.h"

enum class PictureError {
    None,
    NotRecognised,  // neither a GP nor a KMLZ picture
    Damaged,        // one of ours by its signature, but its header cannot be read, or it has no pixels
    TooLarge,       // beyond the decoders' own limits (2 GB of rows), or the caller's
    OutOfMemory,    // the picture's blocks could not be allocated
};

// The largest picture the caller takes, in pixels (width x height); 0 leaves only the decoders'
// own limit: rows of at most 2 GB.
struct PictureLimits {
    std::uint64_t maxPixels = 0;
};

struct PictureProbe {
    PictureError error = PictureError::NotRecognised;
    std::string message;    // what went wrong, one sentence for a person; empty with None
    // With None. With Damaged or TooLarge its format still names the format whose signature the
    // bytes carry, for a host that says which of its formats refused the file.
    PictureHeader header;
};

struct DecodedPicture {
    PictureError error = PictureError::NotRecognised;
    std::string message;
    PictureHeader header;
    UprightPicture picture;  // with None
};

// ProbePicture answers for a whole file from no more than its first this many bytes (GP's header
// takes 42, KMLZ's 33 and at most 61 of LZSS data behind them): what hosts that peek should take.
constexpr std::size_t kProbeBytes = 2048;

// The header of the picture in bytes[0, size), or why it will not decode: None only when
// DecodePicture would go on to decode it (memory permitting).
PictureProbe ProbePicture(const void* bytes, std::size_t size, const PictureLimits& limits = {});

// The picture in bytes[0, size). bytes are only read, and may be released once this returns.
DecodedPicture DecodePicture(const void* bytes, std::size_t size, const PictureLimits& limits = {});
