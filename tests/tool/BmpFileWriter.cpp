/*
 * Builds BMP files from a BmpContent and prepares their pixel data, as padded rows or as RLE8/RLE4
 * codes. BmpFile sizes a zero-filled buffer for the file header, info header, optional masks and
 * colour table, fills the fields at fixed offsets and appends the pixels unchanged. Callers
 * therefore pass pixels already made by StoredRows or RunLengthCoded. RunLengthCoded chooses, for
 * each stretch of a row, between an encoded run, an absolute run and single runs.
 */
#include "tests/tool/BmpFileWriter.h"

#include "tools/encoders/LittleEndian.h"

namespace {

void Put16(Bytes& out, std::size_t at, std::uint32_t v) {
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// A run of count pixels of one index: RLE4 packs two nibbles into the value byte.
void EncodedRun(Bytes& out, std::size_t count, std::uint32_t index, bool four) {
    // The count is cast to one byte, so callers keep it at or below 255.
    out.push_back(static_cast<std::uint8_t>(count));
    out.push_back(static_cast<std::uint8_t>(four ? index << 4 | index : index));
}

// Absolute mode: a 0, the count, the indices (RLE4: two a byte), padded to a 16-bit word.
void AbsoluteRun(Bytes& out, const std::uint32_t* indices, std::size_t count, bool four) {
    out.push_back(0);
    out.push_back(static_cast<std::uint8_t>(count));
    // Counts output bytes, not pixels: with RLE4, 5 indices take 3 bytes and get a pad byte, while
    // 4 indices take 2 and get none.
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (!four) {
            out.push_back(static_cast<std::uint8_t>(indices[i]));
            ++bytes;
        } else if (i % 2 == 0) {
            // The high nibble comes first, and the next index is ORed into the low nibble.
            out.push_back(static_cast<std::uint8_t>(indices[i] << 4));
            ++bytes;
        } else {
            out.back() = static_cast<std::uint8_t>(out.back() | indices[i]);
        }
    }
    if (bytes % 2 != 0) out.push_back(0);
}

}  // namespace

Bytes BmpFile(const BmpContent& content) {
    const bool core = content.headerSize == 12;
    // Masks follow the header only for bit fields with a 40-byte header; larger headers hold them
    // inside.
    const std::size_t masksAfter = content.compression == 3 && content.headerSize == 40 ? 12 : 0;
    const std::size_t entryBytes = core ? 3 : 4;
    // Each palette entry is 3 bytes here. For example, a 40-byte header with 4 entries gives 14 +
    // 40 + 0 + 16 = 70.
    const std::size_t offBits = 14 + content.headerSize + masksAfter + content.palette.size() / 3 * entryBytes;
    Bytes out(offBits, 0);
    out[0] = 'B';
    out[1] = 'M';
    StoreLe32(out.data() + 2, static_cast<std::uint32_t>(offBits + content.pixels.size()));
    StoreLe32(out.data() + 10, static_cast<std::uint32_t>(offBits));
    StoreLe32(out.data() + 14, content.headerSize);
    if (core) {
        // A core header holds width, height, planes and bits as 16-bit fields.
        Put16(out, 18, static_cast<std::uint32_t>(content.width));
        Put16(out, 20, static_cast<std::uint32_t>(content.height));
        Put16(out, 22, 1);
        Put16(out, 24, content.bits);
    } else {
        StoreLe32(out.data() + 18, static_cast<std::uint32_t>(content.width));
        StoreLe32(out.data() + 22, static_cast<std::uint32_t>(content.height));
        Put16(out, 26, 1);
        Put16(out, 28, content.bits);
        StoreLe32(out.data() + 30, content.compression);
        // biSizeImage is the length of the pixels as given, which is the coded length for
        // run-length data.
        StoreLe32(out.data() + 34, static_cast<std::uint32_t>(content.pixels.size()));
        StoreLe32(out.data() + 46, static_cast<std::uint32_t>(content.palette.size() / 3));
        // The masks come right after the first 40 bytes of the header, whether in it or after it.
        const std::size_t maskCount = content.headerSize == 40 ? masksAfter / 4 : 4;
        for (std::size_t i = 0; i < maskCount; ++i) StoreLe32(out.data() + 54 + 4 * i, content.masks[i]);
        if (content.headerSize >= 108) StoreLe32(out.data() + 14 + 56, 0x73524742);  // colour space 'sRGB'
    }
    std::size_t at = 14 + content.headerSize + masksAfter;
    for (std::size_t e = 0; e < content.palette.size() / 3; ++e, at += entryBytes) {
        // BMP stores entries blue, green, red, the reverse of the given order; the fourth byte of
        // non-core entries stays 0.
        out[at] = content.palette[3 * e + 2];
        out[at + 1] = content.palette[3 * e + 1];
        out[at + 2] = content.palette[3 * e];
    }
    out.insert(out.end(), content.pixels.begin(), content.pixels.end());
    return out;
}

Bytes StoredRows(const std::vector<std::uint32_t>& values, std::int32_t width, std::int32_t height, int bits) {
    const std::int32_t rows = height < 0 ? -height : height;
    // Rows are padded to 4 bytes. For example, width 5 at 4 bits is 20 bits, so (20 + 31) / 32 * 4
    // = 4 bytes.
    const std::size_t stride = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
    Bytes out(stride * rows, 0);
    for (std::int32_t y = 0; y < rows; ++y) {
        // Values are top row first, but a positive height stores the bottom row first.
        std::uint8_t* row = out.data() + stride * (height < 0 ? y : rows - 1 - y);
        for (std::int32_t x = 0; x < width; ++x) {
            const std::uint32_t v = values[static_cast<std::size_t>(y) * width + x];
            if (bits < 8) {
                // Pixels pack from the high bits: at 4 bits, x = 0 shifts by 4 and x = 1 by 0.
                row[x * bits / 8] = static_cast<std::uint8_t>(row[x * bits / 8] | v << (8 - bits - x * bits % 8));
            } else {
                // Least significant byte first, so 0x112233 at 24 bits is stored as 33 22 11.
                for (int b = 0; b < bits / 8; ++b) row[x * bits / 8 + b] = static_cast<std::uint8_t>(v >> (8 * b));
            }
        }
    }
    return out;
}

Bytes RunLengthCoded(const std::vector<std::uint32_t>& indices, std::int32_t width, std::int32_t rows, bool four) {
    Bytes out;
    for (std::int32_t y = rows - 1; y >= 0; --y) {
        const std::uint32_t* row = indices.data() + static_cast<std::size_t>(y) * width;
        std::int32_t x = 0;
        while (x < width) {
            std::int32_t same = 1;
            while (x + same < width && same < 255 && row[x + same] == row[x]) ++same;
            if (same >= 2) {
                EncodedRun(out, same, row[x], four);
                x += same;
                continue;
            }
            // Absolute runs take at least 3 pixels; singles before a run or the row end go as runs of 1.
            std::int32_t end = x + 1;
            while (end < width && end - x < 255 && !(end + 1 < width && row[end] == row[end + 1])) ++end;
            // In absolute mode, counts 0 to 2 after the 0 are escapes rather than lengths, so
            // fewer pixels go as runs of 1.
            if (end - x >= 3) {
                AbsoluteRun(out, row + x, static_cast<std::size_t>(end - x), four);
            } else {
                for (std::int32_t i = x; i < end; ++i) EncodedRun(out, 1, row[i], four);
            }
            x = end;
        }
        out.insert(out.end(), {0, 0});  // end of line
    }
    // The last row's 0,0 becomes 0,1.
    out.back() = 1;  // the last end of line becomes the end of the picture
    return out;
}
