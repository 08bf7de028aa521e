/*
 * Builds test file bytes: info headers copied raw from the struct's memory, GP files made of a
 * "GP" signature, header and packets, Windows bitmap files, KMLZ containers around literal-only
 * LZSS, and repeatable pseudo-random filler. The pieces are meant to be joined with Concat, for
 * example KmlzOf(BitmapFile(header, table, rows)).
 */
#include "tests/support/Fixtures.h"

#include <cstring>

BitmapInfoHeader MakeHeader(std::int32_t width, std::int32_t height, std::uint16_t bitCount) {
    BitmapInfoHeader h{};
    h.biSize = 40;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = bitCount;
    return h;
}

std::int32_t StrideOf(std::int32_t width, std::int32_t bitCount) {
    // Rows are padded to whole 32-bit words; width 5 at 24 bits gives (120 + 31) & ~31 = 128 bits,
    // so 16 bytes.
    return ((width * bitCount + 31) & ~31) / 8;
}

Bytes HeaderBytes(const BitmapInfoHeader& header) {
    Bytes out(sizeof header);
    std::memcpy(out.data(), &header, sizeof header);
    return out;
}

Bytes DeliveredHeaderBytes(BitmapInfoHeader header) {
    // A top-down height of -4 is reported as 4, and biSizeImage is then recomputed from the padded
    // stride.
    if (header.biHeight < 0) header.biHeight = -header.biHeight;
    header.biSizeImage = static_cast<std::uint32_t>(StrideOf(header.biWidth, header.biBitCount) * header.biHeight);
    return HeaderBytes(header);
}

Bytes GpFile(const BitmapInfoHeader& header, const Bytes& packets) {
    return Concat({Bytes{'G', 'P'}, HeaderBytes(header), packets});
}

Bytes GpLiteralPackets(const Bytes& rowBytes) {
    Bytes units = rowBytes;
    while (units.size() % 3 != 0) units.push_back(0);
    Bytes out;
    for (std::size_t at = 0; at < units.size();) {
        // A packet holds at most 128 three-byte units; its first byte is count minus one shifted
        // left, so the low bit stays clear. For 16 row bytes, padding gives 18, so one packet:
        // 0x0A and then 18 bytes.
        const std::size_t count = std::min<std::size_t>(128, (units.size() - at) / 3);
        out.push_back(static_cast<std::uint8_t>((count - 1) << 1));
        out.insert(out.end(), units.begin() + static_cast<long>(at),
                   units.begin() + static_cast<long>(at + 3 * count));
        at += 3 * count;
    }
    return out;
}

Bytes LiteralLzss(const Bytes& data) {
    Bytes out;
    for (std::size_t i = 0; i < data.size(); ++i) {
        // A flag byte of 0xFF, every bit set, starts each group of up to eight literals; 10 bytes
        // give 0xFF, 8 bytes, 0xFF, 2 bytes.
        if (i % 8 == 0) out.push_back(0xFF);
        out.push_back(data[i]);
    }
    return out;
}

Bytes BitmapFile(const BitmapInfoHeader& header, const Bytes& colours, const Bytes& rows) {
    // The pixel offset assumes a 40-byte info header after the 14-byte file header.
    const std::uint32_t offBits = 14 + 40 + static_cast<std::uint32_t>(colours.size());
    const std::uint32_t fileSize = offBits + static_cast<std::uint32_t>(rows.size());
    Bytes file{'B', 'M'};
    // File size and pixel offset are written little-endian, with four reserved zero bytes between
    // them.
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<std::uint8_t>(fileSize >> (8 * i)));
    file.insert(file.end(), 4, 0);
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<std::uint8_t>(offBits >> (8 * i)));
    return Concat({file, HeaderBytes(header), colours, rows});
}

Bytes KmlzFile(std::int32_t declaredSize, const Bytes& compressed) {
    // The head is all zero apart from the magic at bytes 0 to 3 and the little-endian declared
    // size at bytes 9 to 12.
    Bytes head(33, 0);
    std::memcpy(head.data(), "KMLZ", 4);
    const auto size = static_cast<std::uint32_t>(declaredSize);
    for (int i = 0; i < 4; ++i) head[9 + i] = static_cast<std::uint8_t>(size >> (8 * i));
    return Concat({head, compressed});
}

Bytes KmlzOf(const Bytes& content) {
    return KmlzFile(static_cast<std::int32_t>(content.size()), LiteralLzss(content));
}

Bytes PatternBytes(std::size_t count, std::uint32_t seed) {
    Bytes out(count);
    // Xorshift state seeded from the seed; each output byte is the top byte of the state, so the
    // same seed always gives the same bytes.
    std::uint32_t x = seed * 2654435761u + 1;
    for (auto& b : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<std::uint8_t>(x >> 24);
    }
    return out;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
