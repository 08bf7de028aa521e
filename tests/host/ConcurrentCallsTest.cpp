// Hosts may call the plug-in from several threads at once: it keeps no shared mutable state, so two
// threads decoding side by side get exactly what each gets alone.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tests/host/HostCalls.h"
#include "tests/support/TempFile.h"
#include "tools/PictureBlocks.h"

namespace {

struct Job {
    Bytes file;
    Bytes info;
    Bytes rows;
};

// Decodes every job many times, from memory and by path, and counts what differs from the expected
// blocks. No test assertion runs off the main thread.
void DecodeRepeatedly(const std::vector<Job>& jobs, const std::vector<const TempFile*>& files,
                      std::atomic<int>& mismatches) {
    for (int round = 0; round < 40; ++round) {
        for (std::size_t j = 0; j < jobs.size(); ++j) {
            const Job& job = jobs[j];
            HLOCAL info = nullptr, pixels = nullptr;
            const bool fromMemory = (round + j) % 2 == 0;
            const int result =
                fromMemory ? Plugin().GetPicture(reinterpret_cast<LPCSTR>(job.file.data()),
                                                 static_cast<LONG_PTR>(job.file.size()), kFromMemory, &info, &pixels,
                                                 nullptr, 0)
                           : Plugin().GetPicture(files[j]->Path().c_str(), 0, kFromFile, &info, &pixels, nullptr, 0);
            if (result != 0) {
                ++mismatches;
                continue;
            }
            const PictureBlocks blocks = TakePictureBlocks(info, pixels);
            const bool same = blocks.info == job.info && blocks.pixels.size() == job.rows.size() + 768 &&
                              std::equal(job.rows.begin(), job.rows.end(), blocks.pixels.begin());
            if (!same) ++mismatches;
        }
    }
}

TEST(ConcurrentCalls, TwoThreadsDecodingAtOnceGetWhatEachGetsAlone) {
    const GpCase gp = MakeGp(61, 37, 71);
    const KmlzCase k8 = MakeKmlz(45, 30, 8, 0, 72);
    const KmlzCase k24 = MakeKmlz(33, -21, 24, 0, 73);
    const std::vector<Job> jobs{{gp.file, gp.info, gp.rows}, {k8.file, k8.info, k8.rows}};
    const TempFile gpFile(gp.file), k8File(k8.file);
    const std::vector<const TempFile*> files{&gpFile, &k8File};

    std::atomic<int> mismatches{0};
    std::thread other([&] { DecodeRepeatedly(jobs, files, mismatches); });
    DecodeRepeatedly(jobs, files, mismatches);
    other.join();
    EXPECT_EQ(mismatches, 0);
    // Still the same after the threads: no state was left behind.
    EXPECT_EQ(FromMemory(k24.file).info, k24.info);
}

}  // namespace
