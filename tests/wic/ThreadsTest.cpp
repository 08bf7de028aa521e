// The decoders are registered with ThreadingModel Both: single-threaded and free-threaded callers
// make and use them in their own apartment, several threads decode at once, and one decoder and its
// frames may be used by several threads at the same time.
#include <atomic>
#include <thread>

#include "tests/wic/WicTest.h"
#include "wic/CodecGuids.h"

namespace {

const char* const kNames[] = {"gp-sunset24.gpc", "lz-rings8.bmp", "lz-tiles16.bmp", "lz-sunset24.bmp"};

// On a thread of its own, in an apartment of the given model: each named sample decodes `rounds`
// times through WIC to exactly the tool's pixels. Returns what went wrong, empty when nothing did.
std::string DecodeOnThread(DWORD model, int rounds) {
    std::string failure;
    std::thread thread([&] {
        const ComApartment com(model);
        if (FAILED(com.Result())) {
            failure = "CoInitializeEx failed with " + HexResult(com.Result());
            return;
        }
        const ComPtr<IWICImagingFactory> factory = ImagingFactory();
        for (int round = 0; round < rounds && failure.empty(); ++round) {
            for (const char* name : kNames) {
                Bgra expected;
                ComPtr<IWICBitmapDecoder> decoder;
                Bgra decoded;
                if (!ExpectedBgra(StemOf(name), &expected)) {
                    failure = std::string("no reference for ") + name;
                } else if (FAILED(DecoderFor(factory.Get(), SampleBytes(name), &decoder))) {
                    failure = std::string("no decoder for ") + name;
                } else {
                    failure = DecodeFrameToBgra(factory.Get(), decoder.Get(), &decoded);
                    if (failure.empty() && !(decoded == expected)) failure = std::string("other pixels for ") + name;
                }
                if (!failure.empty()) break;
            }
        }
    });
    thread.join();
    return failure;
}

using Threads = WicTest;

TEST_F(Threads, SingleAndFreeThreadedCallersDecode) {
    EXPECT_EQ(DecodeOnThread(COINIT_APARTMENTTHREADED, 1), "");
    EXPECT_EQ(DecodeOnThread(COINIT_MULTITHREADED, 1), "");
}

TEST_F(Threads, TwoThreadsDecodeAtOnce) {
    std::string first;
    std::string second;
    std::thread a([&] { first = DecodeOnThread(COINIT_MULTITHREADED, 20); });
    std::thread b([&] { second = DecodeOnThread(COINIT_APARTMENTTHREADED, 20); });
    a.join();
    b.join();
    EXPECT_EQ(first, "");
    EXPECT_EQ(second, "");
}

TEST_F(Threads, OneDecoderServesTwoThreadsAtOnce) {
    const ComPtr<IWICBitmapDecoder> decoder = MakeDecoder(CLSID_OrvaneKmlzDecoder);
    ASSERT_TRUE(decoder);
    const Bytes bytes = SampleBytes("lz-tiles16.bmp");
    Bgra expected;
    ASSERT_TRUE(ExpectedBgra("lz-tiles16", &expected));

    // Both initialise it at once: one does, the other finds it done.
    std::atomic<int> initialised{0};
    std::atomic<int> refused{0};
    std::atomic<int> failed{0};
    auto initialise = [&] {
        const ComApartment com(COINIT_MULTITHREADED);
        const HRESULT result = decoder->Initialize(MemoryStream(bytes).Get(), WICDecodeMetadataCacheOnDemand);
        ++(result == S_OK ? initialised : result == WINCODEC_ERR_WRONGSTATE ? refused : failed);
    };
    std::thread a(initialise);
    std::thread b(initialise);
    a.join();
    b.join();
    EXPECT_EQ(initialised.load(), 1);
    EXPECT_EQ(refused.load(), 1);
    EXPECT_EQ(failed.load(), 0);

    // Both take frames and pixels from it at once.
    std::atomic<int> wrong{0};
    auto decode = [&] {
        const ComApartment com(COINIT_MULTITHREADED);
        const ComPtr<IWICImagingFactory> threadFactory = ImagingFactory();
        for (int round = 0; round < 50; ++round) {
            Bgra decoded;
            if (!DecodeFrameToBgra(threadFactory.Get(), decoder.Get(), &decoded).empty() || !(decoded == expected)) ++wrong;
        }
    };
    std::thread c(decode);
    std::thread d(decode);
    c.join();
    d.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
