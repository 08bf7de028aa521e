/*
 * Draws synthetic test pictures of five kinds at any size, every pixel computed from its position
 * through hashes, so equal arguments give equal pictures. DrawCollectionPicture builds the kind's
 * palette, then asks Paint for each pixel's index and colour from the kind's painter. 8-bit
 * bitmaps store the index, 16-bit ones the colour as 5 bits a channel, and any other depth three
 * bytes with blue first. Photographs map their colours to the palette through NearestEntry, which
 * caches each colour's nearest entry. Rows are stored bottom row first.
 */
#include "tools/samples/CollectionArt.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "tools/samples/PixelHash.h"

namespace {

struct Colour {
    std::uint8_t r, g, b;
};

// The hash of a pixel's place, for signed coordinates.
std::uint32_t Hash(std::int32_t x, std::int32_t y, std::uint32_t salt) {
    return PixelHash(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), salt);
}

std::uint8_t Clamp(std::int32_t v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

// A 5-bit level widened to 8 bits as 16-bit pictures show it, so the few-colour kinds look the
// same at every depth.
std::uint8_t Level(int v) { return static_cast<std::uint8_t>(v << 3 | v >> 2); }

// Outline black, a light ground, then ten colours for shapes and sprites.
const std::vector<Colour>& TwelveColours() {
    // Built once, on first use, from 5-bit red, green, blue levels (0 to 31); DrawingIndex and
    // PixelArtIndex refer to the entries by number, 0 the outline and 1 the ground.
    static const std::vector<Colour> colours = [] {
        const int levels[12][3] = {{1, 1, 3},   {29, 28, 25}, {27, 4, 4},  {4, 20, 8},  {5, 8, 26},  {30, 25, 5},
                                   {15, 7, 20}, {5, 24, 25},  {30, 15, 4}, {15, 15, 15}, {31, 21, 24}, {11, 6, 2}};
        std::vector<Colour> out;
        for (const auto& l : levels) out.push_back({Level(l[0]), Level(l[1]), Level(l[2])});
        return out;
    }();
    return colours;
}

Colour PhotoColour(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);

// The kind's palette: the colours of a few-colour kind, colours of the scene for photographs,
// random colours for noise.
std::vector<Colour> Palette(CollectionKind kind) {
    std::vector<Colour> palette;
    switch (kind) {
    case CollectionKind::Drawing:
    case CollectionKind::PixelArt:
        return TwelveColours();
    case CollectionKind::Dithered:
        // Four levels a channel (0, 85, 170, 255): index i holds red in bits 4 and 5, green in 2
        // and 3, blue in 0 and 1, the layout DitheredIndex composes. i = 27 is 85, 170, 255.
        for (int i = 0; i < 64; ++i) {
            palette.push_back({static_cast<std::uint8_t>(85 * (i >> 4)), static_cast<std::uint8_t>(85 * (i >> 2 & 3)),
                               static_cast<std::uint8_t>(85 * (i & 3))});
        }
        return palette;
    case CollectionKind::Photo:
        // As a palette made for the picture holds it: its own colours, taken at 256 places of a
        // picture of the scene (the same for every size).
        for (std::int32_t i = 0; i < 256; ++i) {
            // The low 10 bits of the hash give x modulo 1024 and the bits above them y modulo 768,
            // on a fixed 1024 x 768 scene.
            const std::uint32_t at = Hash(i, 0, 77);
            palette.push_back(PhotoColour(static_cast<std::int32_t>(at % 1024), static_cast<std::int32_t>((at >> 10) % 768), 1024, 768));
        }
        return palette;
    case CollectionKind::Noise:
        for (int i = 0; i < 256; ++i) {
            // Each entry comes from one hash: its low byte red, the next green, the next blue.
            const std::uint32_t h = Hash(i, 0, 99);
            palette.push_back({static_cast<std::uint8_t>(h), static_cast<std::uint8_t>(h >> 8), static_cast<std::uint8_t>(h >> 16)});
        }
        return palette;
    }
    return palette;
}

// Shapes in a grid of cells: outlined rectangles and discs, striped bands, empty ground.
std::uint8_t DrawingIndex(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    // Cells are an eighth of the width and a sixth of the height, at least 8 pixels each. A cell's
    // hash picks its shape (its low two bits), its fill (2 to 11) and a second stripe colour. t,
    // the outline width, grows one pixel per 480 of width: 4 at 1920.
    const std::int32_t cw = std::max(w / 8, 8), ch = std::max(h / 6, 8);
    const std::int32_t cx = x / cw, cy = y / ch, px = x % cw, py = y % ch;
    const std::uint32_t cell = Hash(cx, cy, 11);
    const std::uint8_t fill = static_cast<std::uint8_t>(2 + (cell >> 8) % 10);
    const std::int32_t margin = cw / 8, t = std::max(1, w / 480);
    switch (cell % 4) {
    case 0: {
        const std::int32_t left = margin, top = margin, right = cw - margin, bottom = ch - margin;
        if (px < left || px >= right || py < top || py >= bottom) return 1;
        const bool edge = px < left + t || px >= right - t || py < top + t || py >= bottom - t;
        return edge ? 0 : fill;
    }
    case 1: {
        // The radius is half the smaller cell side less half the margin; for a 240 x 180 cell,
        // margin 30 gives r = 90 - 15 = 75. Inside r - t is the fill, the ring up to r is outline
        // 0, and beyond it is ground 1.
        const std::int64_t r = std::min(cw, ch) / 2 - margin / 2, dx = px - cw / 2, dy = py - ch / 2;
        const std::int64_t d2 = dx * dx + dy * dy;
        if (d2 >= r * r) return 1;
        return d2 >= (r - t) * (r - t) ? 0 : fill;
    }
    case 2:
        // Bands a sixth of the cell high alternate between two hash-picked colours, which may be
        // the same one.
        return (py / std::max(ch / 6, 1)) % 2 ? fill : static_cast<std::uint8_t>(2 + (cell >> 16) % 10);
    default:
        return 1;
    }
}

// Flat bands of sky, brick ground, mirrored sprites; every art pixel a block of scale x scale.
std::uint8_t PixelArtIndex(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    // Art pixels are at least 2 x 2 and grow with the width; at w = 1280, scale is 4, giving 320
    // art pixels across.
    const std::int32_t scale = std::max(2, w / 320);
    const std::int32_t vx = x / scale, vy = y / scale, vh = std::max(h / scale, 1);
    // The bottom quarter is brick: courses 8 art pixels high with mortar (colour 9), joints every
    // 16, shifted by 8 on alternate courses. A hash of each 16 x 8 block makes about one in four
    // colour 11, the rest 2.
    if (vy >= vh * 3 / 4) {
        const bool mortar = vy % 8 == 0 || (vx + (vy / 8 % 2) * 8) % 16 == 0;
        return mortar ? 9 : (Hash(vx / 16, vy / 8, 5) % 4 == 0 ? 11 : 2);
    }
    const std::int32_t tx = vx / 16, ty = vy / 16, sx = vx % 16, sy = vy % 16;
    const std::uint32_t tile = Hash(tx, ty, 21);
    // About one 16 x 16 tile in four carries a sprite. mx mirrors columns 8 to 15 onto 0 to 7, so
    // the sprite is symmetric. A pixel is set in colours 3 to 7 when it lies within about 7 art
    // pixels of the tile's centre and its hash is not a multiple of three.
    if (tile % 4 == 0) {
        const std::int32_t mx = sx < 8 ? sx : 15 - sx;
        const std::int32_t dx = 2 * mx - 15, dy = 2 * sy - 15;
        if (dx * dx + dy * dy < 200 && Hash(mx, sy, tile) % 3 != 0) {
            return static_cast<std::uint8_t>(3 + Hash(mx, sy, tile + 1) % 5);
        }
    }
    // The sky, the top three quarters, is four horizontal bands alternating colours 4 and 7.
    return static_cast<std::uint8_t>(vy * 4 / std::max(vh * 3 / 4, 1) % 2 ? 7 : 4);
}

// A smooth outdoor scene: a sky of gradients with a glowing sun, arched hills, lit ground.
Colour Scene(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    // The horizon is at 11/20 of the height. Hills are parabolic arches, one per third of the
    // width: 4 p (period - p) / period² is 1 at an arch's middle and 0 at its ends, so the
    // hilltops rise h/8 above the horizon.
    const std::int32_t horizon = h * 11 / 20;
    const std::int32_t period = std::max(w / 3, 1), p = x % period;
    const std::int32_t hillTop =
        horizon - static_cast<std::int32_t>(static_cast<std::int64_t>(h / 8) * 4 * p * (period - p) / (static_cast<std::int64_t>(period) * period));
    if (y < hillTop) {
        // up runs from 0 at the top to 255 at the horizon, brightening the sky downward; across
        // tilts the colour slightly from left to right.
        const std::int32_t up = 256 * y / std::max(horizon, 1), across = 40 * x / std::max(w, 1);
        Colour c{Clamp(60 + up * 140 / 256 + across / 2), Clamp(110 + up * 110 / 256), Clamp(200 + up * 40 / 256 - across / 4)};
        // The sun is a disc of radius h/10 centred at 7/10 of the width and a quarter of the
        // height. Its glow falls from 96 at the disc's edge to 0 at twice the radius, where d2 is
        // 4 r².
        const std::int64_t dx = x - w * 7 / 10, dy = y - h / 4, r = std::max(h / 10, 1);
        const std::int64_t d2 = dx * dx + dy * dy;
        if (d2 < r * r) return {255, 245, 200};
        if (d2 < 4 * r * r) {
            const std::int32_t glow = static_cast<std::int32_t>(96 - 96 * (d2 - r * r) / (3 * r * r));
            c = {Clamp(c.r + glow), Clamp(c.g + glow * 3 / 4), Clamp(c.b + glow / 4)};
        }
        return c;
    }
    if (y < horizon) {
        // shade runs from 0 at the hilltop to 40 at the horizon.
        const std::int32_t shade = 40 * (y - hillTop) / std::max(horizon - hillTop, 1);
        return {Clamp(70 + shade), Clamp(100 + shade / 2), Clamp(80 + shade / 3)};
    }
    // The ground darkens by up to 60 toward the bottom and lightens by up to 30 toward the right.
    const std::int32_t down = 60 * (y - horizon) / std::max(h - horizon, 1), across = 30 * x / std::max(w, 1);
    return {Clamp(90 - down / 2 + across), Clamp(120 - down + across), Clamp(60 - down / 2)};
}

// The scene with grain on every pixel, more on the ground than in the sky.
Colour PhotoColour(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    const Colour c = Scene(x, y, w, h);
    const std::uint32_t grain = Hash(x, y, 5);
    // spread is 5 above the horizon and 13 below, so n ranges over -2 to 2 or -6 to 6. chroma, -1
    // to 2 from two further hash bits, pushes red and blue apart.
    const std::int32_t spread = y < h * 11 / 20 ? 5 : 13;
    const std::int32_t n = static_cast<std::int32_t>(grain % static_cast<std::uint32_t>(spread)) - spread / 2;
    const std::int32_t chroma = static_cast<std::int32_t>(grain >> 16 & 3) - 1;
    return {Clamp(c.r + n + chroma), Clamp(c.g + n), Clamp(c.b + n - chroma)};
}

const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// One channel of pixel (x, y) dithered to steps + 1 levels with a 4 x 4 Bayer matrix: the level.
int DitherLevel(int v, int steps, std::int32_t x, std::int32_t y) {
    // The threshold (2t + 1) / 32 of a step is added before the level is rounded down, and min
    // caps the level at steps. For v = 128 and steps 3: t = 0 gives (12288 + 255) / 8160 = 1; t =
    // 15 gives (12288 + 7905) / 8160 = 2.
    const int t = kBayer[y & 3][x & 3];
    return std::min(steps, (v * steps * 32 + (2 * t + 1) * 255) / (255 * 32));
}

// The scene dithered to 4 levels a channel: an index into the 64 colours.
std::uint8_t DitheredIndex(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    const Colour c = Scene(x, y, w, h);
    // Packing red << 4 | green << 2 | blue matches the order of the Dithered palette's entries.
    return static_cast<std::uint8_t>(DitherLevel(c.r, 3, x, y) << 4 | DitherLevel(c.g, 3, x, y) << 2 | DitherLevel(c.b, 3, x, y));
}

struct Pixel {
    std::uint8_t index;  // into the kind's palette
    Colour colour;
};

// The palette entry nearest to a colour, remembered for the colours met before.
class NearestEntry {
public:
    // palette is held by reference, so it must outlive this object, as it does in
    // DrawCollectionPicture.
    explicit NearestEntry(const std::vector<Colour>& palette) : palette(palette), seen(kSlots, kNone) {}
    std::uint8_t operator()(Colour c) {
        const std::uint32_t key = static_cast<std::uint32_t>(c.r) << 16 | c.g << 8 | c.b;
        // The top bits of the hashed colour choose one of 65536 slots. A colour that finds another
        // colour in its slot is searched again and takes the slot over, so collisions cost time,
        // never a different answer.
        std::uint32_t& slot = seen[(key * 0x9E3779B1u) >> (32 - kBits)];
        if (slot >> 8 == key) return static_cast<std::uint8_t>(slot);
        // A linear search by squared RGB distance; with the strict comparison, ties keep the lower
        // index.
        std::int32_t best = 0, bestDistance = INT32_MAX;
        for (std::size_t i = 0; i < palette.size(); ++i) {
            const std::int32_t dr = c.r - palette[i].r, dg = c.g - palette[i].g, db = c.b - palette[i].b;
            const std::int32_t d = dr * dr + dg * dg + db * db;
            if (d < bestDistance) bestDistance = d, best = static_cast<std::int32_t>(i);
        }
        // The colour takes the top 24 bits and the entry the low 8, which holds because every
        // palette here has at most 256 entries.
        slot = key << 8 | static_cast<std::uint32_t>(best);
        return static_cast<std::uint8_t>(best);
    }

private:
    static constexpr int kBits = 16;
    static constexpr std::size_t kSlots = std::size_t{1} << kBits;
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;  // no colour: colours are 24 bits
    const std::vector<Colour>& palette;
    std::vector<std::uint32_t> seen;  // colour << 8 | entry
};

// The index-drawing kinds return their index and its palette colour. Photo returns its own colour
// and the nearest palette entry. Noise takes its index from the hash's top byte and its colour
// from the low three bytes, independently of each other.
Pixel Paint(CollectionKind kind, const std::vector<Colour>& palette, NearestEntry& nearest, std::int32_t x,
            std::int32_t y, std::int32_t w, std::int32_t h) {
    std::uint8_t index = 0;
    switch (kind) {
    case CollectionKind::Drawing:
        index = DrawingIndex(x, y, w, h);
        break;
    case CollectionKind::PixelArt:
        index = PixelArtIndex(x, y, w, h);
        break;
    case CollectionKind::Dithered:
        index = DitheredIndex(x, y, w, h);
        break;
    case CollectionKind::Photo: {
        const Colour c = PhotoColour(x, y, w, h);
        return {nearest(c), c};
    }
    case CollectionKind::Noise: {
        const std::uint32_t v = Hash(x, y, 3);
        return {static_cast<std::uint8_t>(v >> 24), {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                                     static_cast<std::uint8_t>(v >> 16)}};
    }
    }
    return {index, palette[index]};
}

}  // namespace

std::string CollectionKindName(CollectionKind kind) {
    switch (kind) {
    case CollectionKind::Drawing:
        return "drawing";
    case CollectionKind::PixelArt:
        return "pixel art";
    case CollectionKind::Dithered:
        return "dithered";
    case CollectionKind::Photo:
        return "photo";
    case CollectionKind::Noise:
        return "noise";
    }
    return "?";
}

// The palette is built at every depth, because 16- and 24-bit pixels of the index-drawing kinds
// take their colours from it. Only 8-bit pictures store it, as a colour table of blue, green, red,
// zero with biClrUsed giving its length.
Bitmap DrawCollectionPicture(CollectionKind kind, std::int32_t width, std::int32_t height, std::uint16_t bits) {
    Bitmap bitmap;
    bitmap.header = MakeBitmapHeader(width, height, bits);
    const std::vector<Colour> palette = Palette(kind);
    if (bits == 8) {
        bitmap.header.biClrUsed = static_cast<std::uint32_t>(palette.size());
        for (const Colour& c : palette) bitmap.colours.insert(bitmap.colours.end(), {c.b, c.g, c.r, 0});
    }
    NearestEntry nearest(palette);
    const std::int64_t stride = RowStride(bitmap.header);
    // The rows are zero-filled, so each row's padding after its last pixel stays zero.
    bitmap.rows.assign(static_cast<std::size_t>(stride * height), 0);
    for (std::int32_t y = 0; y < height; ++y) {
        std::uint8_t* row = bitmap.rows.data() + stride * (height - 1 - y);  // bottom row first
        for (std::int32_t x = 0; x < width; ++x) {
            const Pixel p = Paint(kind, palette, nearest, x, y, width, height);
            if (bits == 8) {
                row[x] = p.index;
            } else if (bits == 16) {
                // Five bits a channel with red highest, stored low byte first: for 255, 128, 0, v
                // = 31 << 10 | 16 << 5 = 0x7E00.
                const std::uint16_t v = static_cast<std::uint16_t>((p.colour.r >> 3) << 10 | (p.colour.g >> 3) << 5 | p.colour.b >> 3);
                row[2 * x] = static_cast<std::uint8_t>(v);
                row[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
            } else {
                row[3 * x] = p.colour.b;
                row[3 * x + 1] = p.colour.g;
                row[3 * x + 2] = p.colour.r;
            }
        }
    }
    // biSizeImage counts the whole row buffer, padding included.
    bitmap.header.biSizeImage = static_cast<std::uint32_t>(bitmap.rows.size());
    return bitmap;
}
