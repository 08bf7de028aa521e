// IWICBitmapSource::CopyPixels on our frames: any rectangle inside the picture (NULL for all of
// it), any stride at least a row of the rectangle long, only the rectangle's own bytes of each row
// written, and bad arguments refused with the documented HRESULTs.
#include <climits>
#include "tests/wic/WicTest.h"

namespace {

// One picture of each depth, of widths whose rows are not a multiple of four bytes.
struct Depth {
    const char* name;
    // Bytes per stored pixel (1 for 8-bit indices, 2 for 16-bit, 3 for 24-bit), used to work out
    // where each row of raw CopyPixels output starts.
    UINT pixelBytes;
};
// SetUp pushes frames in this order, so frames[i] belongs to kDepths[i], and
// BadArgumentsAreRefused counts on entry 2 being the 7 x 4 24-bit picture. Row lengths here are
// 13, 14 and 21 bytes, none a multiple of four.
const Depth kDepths[] = {{"kmlz-8-13x3-16colours.bmp", 1}, {"kmlz-16-7x2-topdown.bmp", 2}, {"gp-7x4-topdown.gpc", 3}};

// Rectangles inside a width x height picture, odd ones among them.
std::vector<WICRect> Rectangles(INT width, INT height) {
    // Every rectangle stays inside the picture as long as the width is at least 3 and the height
    // at least 1, which all kDepths meet. For the 7 x 2 picture they are 0,0 7x2; 1,1 5x1; 6,1
    // 1x1; 0,1 7x1; 4,0 3x2 and 2,0 1x1.
    return {{0, 0, width, height},         {1, 1, width - 2, height - 1}, {width - 1, height - 1, 1, 1},
            {0, height - 1, width, 1},     {width - 3, 0, 3, height},     {2, 0, 1, 1}};
}

class CopyPixels : public WicTest {
protected:
    void SetUp() override {
        WicTest::SetUp();
        for (const Depth& depth : kDepths) {
            frames.push_back(FrameOf(SetPictureBytes(depth.name)));
            // A fatal failure in SetUp keeps the test body from running, so the tests can index
            // frames without checking it.
            ASSERT_TRUE(frames.back()) << depth.name;
        }
    }

    // The sizes are cast to INT because WICRect holds signed coordinates.
    static void SizeOf(IWICBitmapFrameDecode* frame, INT* width, INT* height) {
        UINT w = 0;
        UINT h = 0;
        frame->GetSize(&w, &h);
        *width = static_cast<INT>(w);
        *height = static_cast<INT>(h);
    }

    std::vector<ComPtr<IWICBitmapFrameDecode>> frames;
};

TEST_F(CopyPixels, EachRectangleGivesThoseOfTheToolsPixels) {
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(kDepths[i].name);
        Bgra expected;
        ASSERT_TRUE(ExpectedBgra(StemOf(kDepths[i].name), &expected));
        INT width = 0;
        INT height = 0;
        SizeOf(frames[i].Get(), &width, &height);
        for (const WICRect& rect : Rectangles(width, height)) {
            SCOPED_TRACE(testing::Message() << rect.X << "," << rect.Y << " " << rect.Width << "x" << rect.Height);
            Bgra part;
            // The rectangle is converted on its own and compared with the same part cut out of the
            // whole reference picture, so offsets and clipping have to agree with a full decode.
            ASSERT_EQ(ConvertToBgra(factory.Get(), frames[i].Get(), &rect, &part), S_OK);
            EXPECT_TRUE(part == Crop(expected, rect));
        }
    }
}

TEST_F(CopyPixels, RowsGoAStrideApartAndNothingElseIsWritten) {
    // Fill value for bytes that CopyPixels must leave alone; any byte still equal to it was never
    // written.
    constexpr BYTE kUntouched = 0xCD;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(kDepths[i].name);
        const UINT pixelBytes = kDepths[i].pixelBytes;
        INT width = 0;
        INT height = 0;
        SizeOf(frames[i].Get(), &width, &height);
        const UINT wholeRow = pixelBytes * static_cast<UINT>(width);
        Bytes whole(wholeRow * static_cast<UINT>(height));
        // The whole frame copied with a stride of exactly one row is the byte reference for each
        // rectangle. For the 13 x 3 8-bit picture that is 39 bytes.
        ASSERT_EQ(frames[i]->CopyPixels(nullptr, wholeRow, static_cast<UINT>(whole.size()), whole.data()), S_OK);

        for (const WICRect& rect : Rectangles(width, height)) {
            SCOPED_TRACE(testing::Message() << rect.X << "," << rect.Y << " " << rect.Width << "x" << rect.Height);
            const UINT row = pixelBytes * static_cast<UINT>(rect.Width);
            // Five bytes of padding make the stride odd, so the decoder cannot assume a four-byte
            // alignment.
            const UINT stride = row + 5;
            // Exactly as many bytes as the rows take: the last row has no stride's padding.
            const UINT size = stride * static_cast<UINT>(rect.Height - 1) + row;
            // For the whole 7 x 4 24-bit picture: row 21, stride 26, size 26 * 3 + 21 = 99, in a
            // buffer of 115 bytes whose last 16 must stay untouched.
            Bytes buffer(size + 16, kUntouched);
            ASSERT_EQ(frames[i]->CopyPixels(&rect, stride, size, buffer.data()), S_OK);
            for (INT y = 0; y < rect.Height; ++y) {
                // Source offset is the row (rect.Y + y) times the whole row plus rect.X pixels;
                // for rectangle 1,1 on the 7 x 2 16-bit picture that is 14 + 2 = 16.
                const auto from = whole.begin() + static_cast<long>((rect.Y + y) * wholeRow + rect.X * pixelBytes);
                const auto to = buffer.begin() + static_cast<long>(y * stride);
                EXPECT_TRUE(std::equal(from, from + row, to)) << "row " << y;
                if (y + 1 < rect.Height) {
                    // The padding after each row but the last must stay untouched; the last row
                    // has none inside size.
                    EXPECT_EQ(std::count(to + row, to + stride, kUntouched), 5) << "padding after row " << y;
                }
            }
            // CopyPixels may not write past the size it was given, even though the buffer is
            // longer.
            EXPECT_EQ(std::count(buffer.begin() + size, buffer.end(), kUntouched), 16) << "past the buffer";
        }
    }
}

TEST_F(CopyPixels, BadArgumentsAreRefused) {
    IWICBitmapFrameDecode* frame = frames[2].Get();  // 7 x 4, 24-bit: 21-byte rows
    const WICRect whole{0, 0, 7, 4};
    // Three full 21-byte strides plus a last row of 21 bytes give 84; the last row needs no
    // padding.
    const UINT needed = 21 * 3 + 21;
    // Every size in the cases is at most 200, so the real buffer is never smaller than the size
    // passed in.
    Bytes buffer(200, 0);
    // With stride 25 the rows need 25 * 3 + 21 = 96 bytes, so 95 is refused. A stride of 24 fits
    // the 8-pixel row, so the too-wide case is refused for its rectangle alone. 1 + INT_MAX
    // overflows INT and must still be caught, and an empty rectangle with a zero stride and size
    // succeeds.
    const struct {
        const char* what;
        WICRect rect;
        UINT stride;
        UINT size;
        // When set, a null buffer is passed in place of buffer.data().
        bool noBuffer;
        HRESULT expected;
    } cases[] = {
        {"a stride shorter than a row", whole, 20, 200, false, E_INVALIDARG},
        {"a buffer one byte short", whole, 21, needed - 1, false, WINCODEC_ERR_INSUFFICIENTBUFFER},
        {"a buffer that holds the rows exactly", whole, 21, needed, false, S_OK},
        {"a longer stride, buffer short by its padding", whole, 25, 25 * 3 + 20, false, WINCODEC_ERR_INSUFFICIENTBUFFER},
        {"a rectangle left of the picture", {-1, 0, 2, 1}, 21, 200, false, E_INVALIDARG},
        {"a rectangle above the picture", {0, -1, 1, 2}, 21, 200, false, E_INVALIDARG},
        {"a rectangle too wide", {0, 0, 8, 1}, 24, 200, false, E_INVALIDARG},
        {"a rectangle too tall", {0, 1, 7, 4}, 21, 200, false, E_INVALIDARG},
        {"a rectangle right of the picture", {7, 0, 1, 1}, 21, 200, false, E_INVALIDARG},
        {"a rectangle whose end overflows", {1, 0, INT_MAX, 1}, 21, 200, false, E_INVALIDARG},
        {"a negative size", {0, 0, -1, 1}, 21, 200, false, E_INVALIDARG},
        {"no buffer", whole, 21, 200, true, E_INVALIDARG},
        {"an empty rectangle", {3, 2, 0, 0}, 0, 0, false, S_OK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(frame->CopyPixels(&c.rect, c.stride, c.size, c.noBuffer ? nullptr : buffer.data()), c.expected);
    }
}

}  // namespace
