// The native stand-in for the kernel services: files, local memory, strings, and the seams that
// count calls and make a chosen one fail.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/ObjectHeap.h"
#include "platform/Platform.h"
#include "platform/PlatformSeams.h"
#include "tests/support/TempFile.h"

namespace {

HANDLE Open(const std::string& path, DWORD access) {
    return CreateFileA(path.c_str(), access, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

Bytes FileContent(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A move of zero from the current position returns where the pointer stands; it still counts as a
// SetFilePointer call.
DWORD Position(HANDLE file) { return SetFilePointer(file, 0, nullptr, FILE_CURRENT); }

// Resetting before and after each test keeps call counts, planned failures and the LocalAlloc
// limit from carrying into the next test.
class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override { seams::Reset(); }
    void TearDown() override { seams::Reset(); }
};

// A 20-byte file open for reading, standing at offset 10.
class PlatformFileTest : public PlatformTest {
protected:
    // Starting at offset 10 makes moves from the current position land apart from moves from the
    // beginning.
    void SetUp() override {
        PlatformTest::SetUp();
        handle = Open(file.Path(), GENERIC_READ);
        ASSERT_NE(handle, INVALID_HANDLE_VALUE);
        ASSERT_EQ(SetFilePointer(handle, 10, nullptr, FILE_BEGIN), 10u);
    }
    void TearDown() override {
        // Closing only a handle that opened keeps OpenHandles balanced for whatever test follows.
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
        PlatformTest::TearDown();
    }

    // Members initialise in declaration order, so content must come before file, which is built
    // from it.
    const Bytes content = PatternBytes(20, 7);
    TempFile file{content};
    HANDLE handle = INVALID_HANDLE_VALUE;
};

struct Move {
    LONG distance;
    DWORD method;
    DWORD expected;  // INVALID_SET_FILE_POINTER: refused
};

TEST_F(PlatformFileTest, SetFilePointerMovesFromEachOriginAndRefusesTargetsBeforeTheStart) {
    // Every target is traced from offset 10 in a 20-byte file: 10+3 = 13, 10-10 = 0, 20-4 = 16,
    // while 10-11 and 20-21 both reach -1 and are refused; the last target, 2147483657, still fits
    // in a DWORD.
    const Move moves[] = {
        {5, FILE_BEGIN, 5},
        {0, FILE_BEGIN, 0},
        {3, FILE_CURRENT, 13},
        {-10, FILE_CURRENT, 0},
        {-4, FILE_END, 16},
        {5, FILE_END, 25},       // past the end: accepted
        {1000, FILE_BEGIN, 1000},
        {-1, FILE_BEGIN, INVALID_SET_FILE_POINTER},
        {-11, FILE_CURRENT, INVALID_SET_FILE_POINTER},
        {-21, FILE_END, INVALID_SET_FILE_POINTER},
        {0x7fffffff, FILE_CURRENT, 0x7fffffffu + 10u},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(testing::Message() << "distance " << m.distance << " method " << m.method);
        // Each case starts again from offset 10, so FILE_CURRENT targets are relative to 10 and
        // not to the previous case.
        ASSERT_EQ(SetFilePointer(handle, 10, nullptr, FILE_BEGIN), 10u);
        EXPECT_EQ(SetFilePointer(handle, m.distance, nullptr, m.method), m.expected);
        // A refused move must leave the pointer where it was, at 10.
        const DWORD now = m.expected == INVALID_SET_FILE_POINTER ? 10u : m.expected;
        if (m.expected == INVALID_SET_FILE_POINTER) {
            EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
        }
        EXPECT_EQ(Position(handle), now);
        // The next read starts where the pointer stands, and delivers nothing past the end.
        std::uint8_t byte = 0;
        // Preset to 99 so that a read which never writes the count is caught.
        DWORD got = 99;
        ASSERT_TRUE(ReadFile(handle, &byte, 1, &got, nullptr));
        // Targets 20, 25 and 1000 lie at or past the end: the read still succeeds but delivers
        // zero bytes.
        if (now < content.size()) {
            ASSERT_EQ(got, 1u);
            EXPECT_EQ(byte, content[now]);
        } else {
            EXPECT_EQ(got, 0u);
        }
    }
}

// Method 3 is none of the three origins; it fails with ERROR_INVALID_PARAMETER and the pointer
// stays at 10.
TEST_F(PlatformFileTest, SetFilePointerRejectsAnUnknownMethodWithoutMoving) {
    EXPECT_EQ(SetFilePointer(handle, 0, nullptr, 3), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(Position(handle), 10u);
}

// From offset 10 a 32-byte request gets only the 10 bytes left; a read at the end returns TRUE
// with a count of zero, not an error.
TEST_F(PlatformFileTest, ReadFileDeliversWhatIsLeftThenSucceedsWithZeroAtTheEnd) {
    std::uint8_t buffer[32] = {};
    DWORD got = 0;
    ASSERT_TRUE(ReadFile(handle, buffer, sizeof buffer, &got, nullptr));
    ASSERT_EQ(got, 10u);
    EXPECT_EQ(Bytes(buffer, buffer + 10), Bytes(content.begin() + 10, content.end()));

    got = 99;
    EXPECT_TRUE(ReadFile(handle, buffer, sizeof buffer, &got, nullptr));
    EXPECT_EQ(got, 0u);
}

// The refused write must also set the count to zero and leave the file unchanged on disk.
TEST_F(PlatformFileTest, AReadOnlyHandleRefusesWritesAndAWritableOneStores) {
    const std::uint8_t bytes[3] = {1, 2, 3};
    DWORD put = 99;
    EXPECT_FALSE(WriteFile(handle, bytes, sizeof bytes, &put, nullptr));
    EXPECT_EQ(put, 0u);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(FileContent(file.Path()), content);

    // A new handle starts at offset 0, so its three bytes replace the first three of the file.
    HANDLE writable = Open(file.Path(), GENERIC_READ | GENERIC_WRITE);
    ASSERT_NE(writable, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(WriteFile(writable, bytes, sizeof bytes, &put, nullptr));
    EXPECT_EQ(put, 3u);
    CloseHandle(writable);
    Bytes expected = content;
    std::copy(bytes, bytes + 3, expected.begin());
    EXPECT_EQ(FileContent(file.Path()), expected);
}

// Neither failed open may raise the handle count; a directory is refused with ERROR_ACCESS_DENIED
// rather than not-found.
TEST_F(PlatformTest, CreateFileRefusesMissingFilesAndDirectoriesAndCountsOpenHandles) {
    const long open = seams::OpenHandles();
    const std::string missing =
        (std::filesystem::temp_directory_path() / "orvane-no-such-file.bin").string();
    EXPECT_EQ(Open(missing, GENERIC_READ), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Open(std::filesystem::temp_directory_path().string(), GENERIC_READ),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(seams::OpenHandles(), open);

    TempFile file(Bytes{1});
    HANDLE handle = Open(file.Path(), GENERIC_READ);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    EXPECT_EQ(seams::OpenHandles(), open + 1);
    EXPECT_TRUE(CloseHandle(handle));
    EXPECT_EQ(seams::OpenHandles(), open);
    // Closing INVALID_HANDLE_VALUE fails and leaves the count as it was.
    EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
    EXPECT_EQ(seams::OpenHandles(), open);
}

// The limit includes the terminator: at most limit-1 characters are copied, then a zero, and
// nothing past that zero is written.
TEST(PlatformStringTest, CopyNTakesAtMostOneLessThanTheLimitAndTerminates) {
    struct Case {
        const char* source;
        int limit;
        const char* expected;
    };
    const Case cases[] = {
        {"hello", 6, "hello"}, {"hello", 9, "hello"}, {"hello", 5, "hell"},
        {"hello", 2, "h"},     {"hello", 1, ""},      {"", 4, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.source << "\" limit " << c.limit);
        char buffer[12];
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(lstrcpynA(buffer, c.source, c.limit), buffer);
        EXPECT_STREQ(buffer, c.expected);
        // For "hell" that is 5 bytes, so buffer[5] to buffer[11] must still hold 'x'.
        const std::size_t written = std::strlen(c.expected) + 1;
        for (std::size_t i = written; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], 'x') << i;
    }
    // A limit of 0 writes nothing at all, not even a terminator.
    char untouched[4] = {'x', 'x', 'x', 'x'};
    lstrcpynA(untouched, "abc", 0);
    EXPECT_EQ(untouched[0], 'x');
}

TEST(PlatformStringTest, LengthCountsUpToTheTerminator) {
    EXPECT_EQ(lstrlenA("Orvane"), 6);
    EXPECT_EQ(lstrlenA(""), 0);
    // Counting stops at the first zero, so the embedded terminator cuts the length to 2; a null
    // pointer counts as 0.
    EXPECT_EQ(lstrlenA("ab\0cd"), 2);
    EXPECT_EQ(lstrlenA(nullptr), 0);
}

// LocalSize reports exactly the 37 bytes asked for, and LocalFree returns null on success.
TEST_F(PlatformTest, LocalBlocksKnowTheirSizeAndAreCountedUntilFreed) {
    const long live = seams::LiveLocalBlocks();
    HLOCAL block = LocalAlloc(LMEM_FIXED, 37);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(LocalSize(block), 37u);
    EXPECT_EQ(seams::LiveLocalBlocks(), live + 1);
    std::memset(block, 0xAB, 37);  // the whole block is usable
    EXPECT_EQ(LocalFree(block), nullptr);
    EXPECT_EQ(seams::LiveLocalBlocks(), live);
    // Freeing null returns null and does not lower the live count.
    EXPECT_EQ(LocalFree(nullptr), nullptr);
    EXPECT_EQ(seams::LiveLocalBlocks(), live);
}

// The block is dirtied and freed first so that a reused block would show 0xAB if LPTR's
// zero-initialisation were skipped.
TEST_F(PlatformTest, ZeroInitialisedBlocksAreZeroEvenWhenTheHeapReusesMemory) {
    HLOCAL dirty = LocalAlloc(LMEM_FIXED, 256);
    ASSERT_NE(dirty, nullptr);
    std::memset(dirty, 0xAB, 256);
    LocalFree(dirty);
    auto* block = static_cast<std::uint8_t*>(LocalAlloc(LPTR, 256));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(Bytes(block, block + 256), Bytes(256, 0));
    LocalFree(block);
}

// The limit is inclusive: 101 bytes are refused with ERROR_NOT_ENOUGH_MEMORY, 100 are granted.
TEST_F(PlatformTest, LocalAllocRefusesRequestsAboveTheLimitAndResetLiftsIt) {
    const long live = seams::LiveLocalBlocks();
    seams::SetLocalAllocLimit(100);
    EXPECT_EQ(LocalAlloc(LMEM_FIXED, 101), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    HLOCAL atLimit = LocalAlloc(LMEM_FIXED, 100);
    EXPECT_NE(atLimit, nullptr);
    LocalFree(atLimit);
    seams::Reset();
    HLOCAL large = LocalAlloc(LMEM_FIXED, 101);
    EXPECT_NE(large, nullptr);
    LocalFree(large);
    // Even with no limit set, a request of the largest SIZE_T is refused and leaves no block
    // behind.
    EXPECT_EQ(LocalAlloc(LMEM_FIXED, static_cast<SIZE_T>(-1)), nullptr);
    EXPECT_EQ(seams::LiveLocalBlocks(), live);
}

// One of each call, doubled for reads and lengths, so every counter's value can be told apart.
TEST_F(PlatformTest, EachCallIsCountedByKind) {
    TempFile file(Bytes{1, 2, 3});
    HANDLE handle = Open(file.Path(), GENERIC_READ);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    std::uint8_t byte;
    DWORD got;
    ReadFile(handle, &byte, 1, &got, nullptr);
    ReadFile(handle, &byte, 1, &got, nullptr);
    SetFilePointer(handle, 0, nullptr, FILE_BEGIN);
    CloseHandle(handle);
    LocalFree(LocalAlloc(LMEM_FIXED, 4));
    char text[4];
    lstrcpynA(text, "ab", 4);
    lstrlenA(text);
    lstrlenA(text);

    using seams::Call;
    EXPECT_EQ(seams::Calls(Call::CreateFile), 1);
    EXPECT_EQ(seams::Calls(Call::ReadFile), 2);
    EXPECT_EQ(seams::Calls(Call::WriteFile), 0);
    EXPECT_EQ(seams::Calls(Call::SetFilePointer), 1);
    EXPECT_EQ(seams::Calls(Call::CloseHandle), 1);
    EXPECT_EQ(seams::Calls(Call::LocalAlloc), 1);
    EXPECT_EQ(seams::Calls(Call::LocalFree), 1);
    EXPECT_EQ(seams::Calls(Call::CopyString), 1);
    EXPECT_EQ(seams::Calls(Call::StringLength), 2);
    // CloseHandle, LocalFree and the two string calls are counted by kind but are not fallible.
    EXPECT_EQ(seams::FallibleCalls(), 5);  // open, two reads, the move, the allocation

    seams::Reset();
    EXPECT_EQ(seams::Calls(Call::ReadFile), 0);
    EXPECT_EQ(seams::FallibleCalls(), 0);
}

// FailNth counts from 1 among calls of the named kind, so only the second open fails; it opens
// nothing, so two handles are added.
TEST_F(PlatformTest, FailNthFailsExactlyThePlannedCreateFile) {
    TempFile file(Bytes{1});
    const long open = seams::OpenHandles();
    seams::FailNth(seams::Call::CreateFile, 2);
    HANDLE first = Open(file.Path(), GENERIC_READ);
    HANDLE second = Open(file.Path(), GENERIC_READ);
    HANDLE third = Open(file.Path(), GENERIC_READ);
    EXPECT_NE(first, INVALID_HANDLE_VALUE);
    EXPECT_EQ(second, INVALID_HANDLE_VALUE);
    EXPECT_NE(third, INVALID_HANDLE_VALUE);
    EXPECT_EQ(seams::OpenHandles(), open + 2);
    CloseHandle(first);
    CloseHandle(third);
}

// The failed read sets the count to zero and does not advance the pointer, so the next read still
// starts at offset 0.
TEST_F(PlatformTest, APlannedReadFailureReportsNothingReadAndMovesNothing) {
    TempFile file(Bytes{5, 6, 7});
    HANDLE handle = Open(file.Path(), GENERIC_READ);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    seams::FailNth(seams::Call::ReadFile, 1);
    std::uint8_t buffer[3] = {0, 0, 0};
    DWORD got = 99;
    EXPECT_FALSE(ReadFile(handle, buffer, 3, &got, nullptr));
    EXPECT_EQ(got, 0u);
    EXPECT_TRUE(ReadFile(handle, buffer, 3, &got, nullptr));
    EXPECT_EQ(Bytes(buffer, buffer + got), (Bytes{5, 6, 7}));
    CloseHandle(handle);
}

// The planned failure is used up by the first LocalAlloc; the next one succeeds.
TEST_F(PlatformTest, APlannedLocalAllocFailureYieldsNoBlock) {
    const long live = seams::LiveLocalBlocks();
    seams::FailNth(seams::Call::LocalAlloc, 1);
    EXPECT_EQ(LocalAlloc(LMEM_FIXED, 8), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(seams::LiveLocalBlocks(), live);
    HLOCAL next = LocalAlloc(LMEM_FIXED, 8);
    EXPECT_NE(next, nullptr);
    LocalFree(next);
}

// Counts its constructions so that a test can see whether an object was built.
struct Probe {
    explicit Probe(int& constructed) { ++constructed; }
};

// NewObject passes its argument on to the constructor; a failed allocation must skip construction
// altogether.
TEST_F(PlatformTest, APlannedObjectAllocFailureYieldsNoObjectAndConstructsNothing) {
    const long live = seams::LiveObjects();
    int constructed = 0;
    seams::FailNth(seams::Call::ObjectAlloc, 1);
    EXPECT_EQ(NewObject<Probe>(constructed), nullptr);
    EXPECT_EQ(constructed, 0);
    EXPECT_EQ(seams::LiveObjects(), live);

    ObjectPtr<Probe> made(NewObject<Probe>(constructed));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(constructed, 1);
    EXPECT_EQ(seams::LiveObjects(), live + 1);
    made.reset();
    EXPECT_EQ(seams::LiveObjects(), live);
    // The failed attempt counts too, making two ObjectAlloc calls, while the reset ObjectPtr gives
    // the single ObjectFree.
    EXPECT_EQ(seams::Calls(seams::Call::ObjectAlloc), 2);
    EXPECT_EQ(seams::Calls(seams::Call::ObjectFree), 1);
}

// Traced from live: +100, then +150, which is the peak; freeing a leaves 50, and adding 30 gives
// 80 live.
TEST_F(PlatformTest, ObjectBytesCountWhatIsAliveAndTheMostAliveAtOnce) {
    const std::size_t live = seams::LiveObjectBytes();
    ASSERT_EQ(seams::PeakObjectBytes(), live);
    void* a = AllocateObject(100);
    void* b = AllocateObject(50);
    FreeObject(a);
    void* c = AllocateObject(30);
    EXPECT_EQ(seams::LiveObjectBytes(), live + 80);
    EXPECT_EQ(seams::PeakObjectBytes(), live + 150);
    // A failed allocation adds nothing.
    seams::FailNth(seams::Call::ObjectAlloc, 1);
    EXPECT_EQ(AllocateObject(1000), nullptr);
    EXPECT_EQ(seams::PeakObjectBytes(), live + 150);
    seams::Reset();
    // Reset lowers the peak to what is alive at that moment, 80; freeing b and c afterwards lowers
    // the live count but not the peak.
    EXPECT_EQ(seams::PeakObjectBytes(), live + 80);
    FreeObject(b);
    FreeObject(c);
    EXPECT_EQ(seams::LiveObjectBytes(), live);
    EXPECT_EQ(seams::PeakObjectBytes(), live + 80);
}

TEST_F(PlatformTest, FailNthFallibleCountsOnlyCallsThatCanFail) {
    // Counts only fallible calls of any kind: LocalAlloc is the first, the string length and the
    // free are skipped, and the first AllocateObject is the second, so it fails.
    seams::FailNthFallible(2);
    HLOCAL first = LocalAlloc(LMEM_FIXED, 4);  // fallible call 1
    lstrlenA("not counted");
    LocalFree(first);                                     // not counted
    EXPECT_EQ(AllocateObject(8), nullptr);                // fallible call 2: fails
    void* third = AllocateObject(8);
    EXPECT_NE(first, nullptr);
    EXPECT_NE(third, nullptr);
    FreeObject(third);
    // Three fallible calls in all: LocalAlloc and the two object allocations.
    EXPECT_EQ(seams::FallibleCalls(), 3);
}

// Reset discards both planned failures, and a count of 0 or -1 plans none, so the allocation must
// succeed.
TEST_F(PlatformTest, ResetAndNonPositiveCountsPlanNoFailure) {
    seams::FailNth(seams::Call::LocalAlloc, 1);
    seams::FailNthFallible(1);
    seams::Reset();
    seams::FailNth(seams::Call::LocalAlloc, 0);
    seams::FailNthFallible(-1);
    HLOCAL block = LocalAlloc(LMEM_FIXED, 4);
    EXPECT_NE(block, nullptr);
    LocalFree(block);
}

}  // namespace

namespace {

// The wide open: a UTF-16 name reaches the file system as its UTF-8 spelling, under the same seam as
// the narrow one; a name that is not valid UTF-16 names no file.
TEST_F(PlatformTest, CreateFileWOpensTheUtf8SpellingOfAUtf16Name) {
    // The suffix includes a character beyond U+FFFF, so the UTF-16 name carries a surrogate pair.
    const std::u16string suffix = u"-\u753b\u50cf-\u00e9-\U0001F600";
    const TempFile file(Bytes{4, 5, 6}, suffix);
    const std::u16string name = file.Utf16Path();
    // Copied element by element, since WCHAR and char16_t need not be the same type.
    const std::basic_string<WCHAR> wide(name.begin(), name.end());
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    std::uint8_t bytes[4] = {};
    DWORD got = 0;
    EXPECT_TRUE(ReadFile(handle, bytes, sizeof bytes, &got, nullptr));
    EXPECT_EQ(got, 3u);
    EXPECT_EQ(bytes[2], 6);
    CloseHandle(handle);
    // The wide open is counted under the same CreateFile kind as the narrow one.
    EXPECT_EQ(seams::Calls(seams::Call::CreateFile), 1);

    // A lone surrogate, high or low, spells no name.
    for (const std::u16string& bad : {name + u'\xD800', name + u'\xDC00' + u'x'}) {
        const std::basic_string<WCHAR> w(bad.begin(), bad.end());
        EXPECT_EQ(CreateFileW(w.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
    }
    // A failure planned on CreateFile also fails the wide open and is counted as one CreateFile
    // failure.
    seams::FailNth(seams::Call::CreateFile, 1);
    EXPECT_EQ(CreateFileW(wide.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(seams::Failures(seams::Call::CreateFile), 1);
}

// SetFilePointerEx moves by 64-bit distances (beyond 4 GB in a sparse file), refuses targets before
// the start without moving, and shares SetFilePointer's seam.
TEST_F(PlatformTest, SetFilePointerExMovesBy64BitDistances) {
    // far is 5 × 2^32 + 3; the file's three bytes begin at offset far, as the end at far+3 shows.
    const long long far = (5ll << 32) + 3;
    const TempFile file(Bytes{9, 8, 7}, far);
    HANDLE handle = Open(file.Path(), GENERIC_READ);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    LARGE_INTEGER move, reached;
    move.QuadPart = far + 1;
    ASSERT_TRUE(SetFilePointerEx(handle, move, &reached, FILE_BEGIN));
    EXPECT_EQ(reached.QuadPart, far + 1);
    std::uint8_t byte = 0;
    DWORD got = 0;
    EXPECT_TRUE(ReadFile(handle, &byte, 1, &got, nullptr));
    EXPECT_EQ(byte, 8);
    // After the read the pointer stands at far+2, so moving back by far+10 would reach -8 and is
    // refused.
    move.QuadPart = -(far + 10);
    EXPECT_FALSE(SetFilePointerEx(handle, move, &reached, FILE_CURRENT));
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
    move.QuadPart = 0;
    ASSERT_TRUE(SetFilePointerEx(handle, move, &reached, FILE_END));
    EXPECT_EQ(reached.QuadPart, far + 3) << "a refused move leaves the position; the end is where the bytes end";
    // SetFilePointerEx fails under the SetFilePointer seam, and a null reached pointer is
    // accepted.
    seams::FailNth(seams::Call::SetFilePointer, 1);
    EXPECT_FALSE(SetFilePointerEx(handle, move, nullptr, FILE_BEGIN));
    EXPECT_EQ(seams::Failures(seams::Call::SetFilePointer), 1);
    CloseHandle(handle);
}

// Same contract as lstrcpynA: placed = min(limit-1, 5); for a limit of 2, one unit is copied,
// buffer[1] is zero and buffer[2] keeps 'x'.
TEST(PlatformStringTest, WideCopyAndLengthAreTheNarrowOnesInUtf16) {
    const std::u16string source = u"h\u00e9llo";
    for (const int limit : {9, 6, 5, 2, 1}) {
        WCHAR buffer[12];
        for (WCHAR& c : buffer) c = u'x';
        // The UTF-16 source is passed as LPCWSTR by a pointer cast.
        EXPECT_EQ(lstrcpynW(buffer, reinterpret_cast<LPCWSTR>(source.c_str()), limit), buffer);
        const int placed = std::min<int>(limit - 1, static_cast<int>(source.size()));
        EXPECT_EQ(std::u16string(buffer, buffer + placed), source.substr(0, static_cast<std::size_t>(placed)));
        EXPECT_EQ(buffer[placed], 0);
        EXPECT_EQ(buffer[placed + 1], u'x');
        EXPECT_EQ(lstrlenW(buffer), placed);
    }
    EXPECT_EQ(lstrlenW(nullptr), 0);
}

}  // namespace
