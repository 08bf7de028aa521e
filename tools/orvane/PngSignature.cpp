/*
 * Recognises a PNG file by its first eight bytes; any file shorter than those is not one.
 */
#include <algorithm>

#include "tools/orvane/PngPictureReader.h"

bool IsPngFile(const Bytes& file) {
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return file.size() >= sizeof kSignature && std::equal(kSignature, kSignature + sizeof kSignature, file.begin());
}
