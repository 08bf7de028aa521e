// The WIC codec's test program, run under Wine once while orvane-wic.dll is registered and once
// after it was unregistered:
//   orvane_wic_tests --samples DIR --expected DIR   every test but the Unregistered ones
//   orvane_wic_tests --unregistered                 the Unregistered tests only
// --expected holds NAME.png, written by the native orvane convert, for each sample and each picture
// of the picture set.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/wic/WicClient.h"

namespace {

// Every object of the codec is freed once the tests are done: the DLL may then be unloaded.
class CodecReleased : public testing::Environment {
public:
    void TearDown() override { EXPECT_EQ(CodecCanUnloadNow(), S_OK) << "an object of the codec is still alive"; }
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    TestFolders folders;
    bool unregistered = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--unregistered") == 0) {
            unregistered = true;
        } else if (std::strcmp(argv[i], "--samples") == 0 && i + 1 < argc) {
            folders.samples = argv[++i];
        } else if (std::strcmp(argv[i], "--expected") == 0 && i + 1 < argc) {
            folders.expected = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s --samples DIR --expected DIR | --unregistered\n", argv[0]);
            return 2;
        }
    }
    if (!unregistered && (folders.samples.empty() || folders.expected.empty())) {
        std::fprintf(stderr, "%s: --samples and --expected are needed\n", argv[0]);
        return 2;
    }
    SetFolders(folders);
    if (testing::GTEST_FLAG(filter) == "*") {
        testing::GTEST_FLAG(filter) = unregistered ? "Unregistered.*" : "-Unregistered.*";
    }
    if (!unregistered) testing::AddGlobalTestEnvironment(new CodecReleased);
    // COM for the whole run: the DLL stays loaded between the tests, whose own apartments come and go,
    // so that the end can ask it whether anything of it is still alive.
    const ComApartment com(COINIT_MULTITHREADED);
    return RUN_ALL_TESTS();
}
