// The fixture of the codec's tests: a free-threaded COM apartment and WIC's imaging factory on the
// test's thread.
#pragma once

#include <gtest/gtest.h>

#include "tests/wic/WicClient.h"

class WicTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(com.Result())) << HexResult(com.Result());
        ASSERT_TRUE(factory) << "no WIC imaging factory";
    }

    // Frame 0 of the decoder that WIC picks for bytes; null (and a failure) when there is none.
    ComPtr<IWICBitmapFrameDecode> FrameOf(const Bytes& bytes) {
        ComPtr<IWICBitmapDecoder> decoder;
        ComPtr<IWICBitmapFrameDecode> frame;
        const HRESULT result = DecoderFor(factory.Get(), bytes, &decoder);
        EXPECT_EQ(result, S_OK) << HexResult(result);
        if (decoder) {
            EXPECT_EQ(decoder->GetFrame(0, &frame), S_OK);
        }
        return frame;
    }

    ComApartment com{COINIT_MULTITHREADED};
    ComPtr<IWICImagingFactory> factory = ImagingFactory();
};
