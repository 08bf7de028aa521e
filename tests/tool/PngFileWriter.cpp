/*
 * Writes uncompressed PNG files from given samples, so the tests get PNGs of any colour type,
 * depth and interlacing made without the tool's reader. PngFile lays out the chunks. RawImage
 * packs the rows, or the Adam7 passes, with filter byte 0 through AppendRow. StoredZlib wraps the
 * result in a zlib stream of stored blocks, and Chunk adds each chunk's length and CRC-32.
 */
#include "tests/tool/PngFileWriter.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0xFFFFFFFFu) {
    // The table is built once, on the first call.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    // The CRC starts from all ones by default; Chunk inverts the result.
    for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

void PutBe32(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void Chunk(Bytes& out, const char* type, const Bytes& data) {
    PutBe32(out, static_cast<std::uint32_t>(data.size()));
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    // The CRC covers the type and the data but not the length.
    PutBe32(out, Crc32(typed.data(), typed.size()) ^ 0xFFFFFFFFu);
}

int Channels(int colourType) {
    switch (colourType) {
    case 0:
    case 3:
        return 1;
    case 4:
        return 2;
    case 6:
        return 4;
    default:
        // Colour type 2, RGB, takes the default of three channels.
        return 3;
    }
}

// Filter byte 0, then the samples of the given pixels of row y packed at the bit depth.
void AppendRow(const PngContent& content, int y, int x0, int step, Bytes& out) {
    out.push_back(0);
    const int channels = Channels(content.colourType);
    int bitsUsed = 0;
    for (int x = x0; x < content.width; x += step) {
        for (int c = 0; c < channels; ++c) {
            const std::uint16_t v = content.samples[(static_cast<std::size_t>(y) * content.width + x) * channels + c];
            if (content.bitDepth == 16) {
                out.insert(out.end(), {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
            } else if (content.bitDepth == 8) {
                out.push_back(static_cast<std::uint8_t>(v));
            } else {
                // Samples narrower than a byte are packed from the high bits down, and a new byte
                // starts when the last one is full. bitsUsed starts at 0 for each row, so every
                // row begins on a fresh byte. At depth 2, samples 1, 2, 3 give 0x40 | 0x20 | 0x0C
                // = 0x6C.
                if (bitsUsed % 8 == 0) out.push_back(0);
                out.back() = static_cast<std::uint8_t>(out.back() | v << (8 - content.bitDepth - bitsUsed % 8));
                bitsUsed += content.bitDepth;
            }
        }
    }
}

Bytes RawImage(const PngContent& content) {
    Bytes raw;
    if (!content.interlaced) {
        for (int y = 0; y < content.height; ++y) AppendRow(content, y, 0, 1, raw);
        return raw;
    }
    // Adam7: seven passes over sub-grids, each a small image of its own rows (none when empty).
    const int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    for (const auto& p : passes) {
        // A pass with no column inside the picture adds no rows, not even filter bytes, and a pass
        // with no row gets none from the loop; a 1-pixel-wide picture keeps passes one, three,
        // five and seven.
        if (p[0] >= content.width) continue;
        for (int y = p[1]; y < content.height; y += p[3]) AppendRow(content, y, p[0], p[2], raw);
    }
    return raw;
}

Bytes StoredZlib(const Bytes& raw) {
    // 0x78 0x01 is a zlib header with no preset dictionary.
    Bytes z{0x78, 0x01};
    std::size_t at = 0;
    // The do-while writes one final, empty block even when raw is empty.
    do {
        // A stored block holds at most 65535 bytes.
        const std::size_t length = std::min<std::size_t>(65535, raw.size() - at);
        const bool last = at + length == raw.size();
        // In the block header byte, 1 marks the final block and the block type bits stay 0 for
        // stored.
        z.push_back(last ? 1 : 0);
        // LEN and then its complement NLEN, both little-endian.
        z.insert(z.end(), {static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
                           static_cast<std::uint8_t>(~length), static_cast<std::uint8_t>(~length >> 8)});
        z.insert(z.end(), raw.begin() + static_cast<long>(at), raw.begin() + static_cast<long>(at + length));
        at += length;
    } while (at < raw.size());
    // The Adler-32 of the uncompressed bytes is appended big-endian, as zlib ends its streams.
    std::uint32_t a = 1, b = 0;
    for (const std::uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    PutBe32(z, b << 16 | a);
    return z;
}

}  // namespace

Bytes PngFile(const PngContent& content) {
    Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    PutBe32(header, static_cast<std::uint32_t>(content.width));
    PutBe32(header, static_cast<std::uint32_t>(content.height));
    // Compression and filter method 0, then 1 for Adam7 interlacing.
    header.insert(header.end(), {static_cast<std::uint8_t>(content.bitDepth), static_cast<std::uint8_t>(content.colourType), 0, 0,
                                 static_cast<std::uint8_t>(content.interlaced ? 1 : 0)});
    Chunk(out, "IHDR", header);
    // PLTE and tRNS are written only when given, ahead of IDAT; all image data goes into one IDAT.
    if (!content.palette.empty()) Chunk(out, "PLTE", content.palette);
    if (!content.transparency.empty()) Chunk(out, "tRNS", content.transparency);
    Chunk(out, "IDAT", StoredZlib(RawImage(content)));
    Chunk(out, "IEND", {});
    return out;
}
