#include "tools/PictureBlocks.h"

namespace {

std::vector<std::uint8_t> TakeBlock(HLOCAL block) {
    if (block == nullptr) return {};
#ifdef _WIN32
    // Some hosts lock even fixed blocks; for a fixed block the lock is its address.
    const auto* bytes = static_cast<const std::uint8_t*>(LocalLock(block));
#else
    const auto* bytes = static_cast<const std::uint8_t*>(block);
#endif
    std::vector<std::uint8_t> copy(bytes, bytes + LocalSize(block));
#ifdef _WIN32
    LocalUnlock(block);
#endif
    LocalFree(block);
    return copy;
}

}  // namespace

PictureBlocks TakePictureBlocks(HLOCAL info, HLOCAL pixels) {
    PictureBlocks blocks;
    blocks.info = TakeBlock(info);
    blocks.pixels = TakeBlock(pixels);
    return blocks;
}

void ReleaseTextInfo(PictureInfo& info) {
    if (info.textInfo != nullptr) LocalFree(info.textInfo);
    info.textInfo = nullptr;
}
