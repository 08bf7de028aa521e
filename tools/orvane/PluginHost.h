// The orvane tool as a host of a "00IN" import filter: it hands the plug-in a file's bytes in
// memory through the five exports only, takes over the two blocks that GetPicture returns and
// frees them with LocalFree.
#pragma once

#include <memory>
#include <string>

#include "tools/PluginLibrary.h"
#include "decoders/UprightPicture.h"
#include "tools/encoders/Bitmap.h"

class PluginHost {
public:
    // The plug-in at path, or throws std::runtime_error saying why it cannot be used.
    explicit PluginHost(const std::string& path);

    // name is the file's path, passed on as hosts do (the plug-in reads the bytes only).
    // What hosts hand IsSupported: the file's first 2048 bytes, zero-padded when it is shorter.
    static constexpr std::size_t kRecognitionBytes = 2048;

    // Whether the plug-in takes the file at all: it is not empty and IsSupported accepts its first
    // kRecognitionBytes bytes (file may hold just those).
    bool Recognises(const std::string& name, const Bytes& file) const;

    // The picture's description as GetPictureInfo gives it, after IsSupported has accepted the
    // file's first 2048 bytes; throws std::runtime_error with the reason otherwise.
    PictureInfo Describe(const std::string& name, const Bytes& file) const;

    // The picture as GetPicture hands it over, its two blocks taken over and checked against each
    // other. Throws std::runtime_error on failure.
    UprightPicture Decode(const std::string& name, const Bytes& file) const;

    const std::string& Path() const { return path; }

private:
    void CheckRecognised(const std::string& name, const Bytes& file) const;

    std::string path;
    std::unique_ptr<PluginLibrary> library;
};
