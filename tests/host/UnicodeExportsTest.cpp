// The Unicode twins of the 64-bit plug-in: the same answers as the ANSI exports, with UTF-16 strings
// and paths opened by their UTF-16 names. The 32-bit plug-in has none of them.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "tests/host/HostCalls.h"
#include "tests/support/TempFile.h"

namespace {

// CJK, accented Latin and an emoji in one name: no single ANSI code page spells it.
const std::u16string kForeignName = u"-\u753b\u50cf-\u00e9t\u00e9-\U0001F600";

bool HasTwins() { return Plugin().GetPictureW != nullptr; }

std::u16string Utf16(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

TEST(UnicodeTwins, OnlyTheSixtyFourBitPluginHasThem) {
    const PluginApi& api = Plugin();
    const bool all = api.GetPluginInfoW && api.IsSupportedW && api.GetPictureInfoW && api.GetPictureW && api.GetPreviewW;
    EXPECT_EQ(all, sizeof(void*) == 8);
    EXPECT_EQ(HasTwins(), all);
}

TEST(UnicodeTwins, PluginInfoAnswersTheSameStringsInUtf16) {
    if (!HasTwins()) GTEST_SKIP() << "32-bit plug-ins have no Unicode twins";
    for (const int number : {0, 1, 2, 3, 4, 5, 6, -1, INT_MIN}) {
        for (const int length : {100, 6, 5, 4, 3, 1, 0, -5}) {
            SCOPED_TRACE(testing::Message() << "number " << number << ", length " << length);
            char narrow[128];
            WCHAR wide[128];
            std::memset(narrow, 'x', sizeof narrow);
            for (WCHAR& c : wide) c = u'x';
            const int n = Plugin().GetPluginInfo(number, narrow, length);
            ASSERT_EQ(Plugin().GetPluginInfoW(number, wide, length), n);
            // Characters placed, with the terminating zero: the same truncation, nothing after it.
            for (int i = 0; i < static_cast<int>(sizeof narrow); ++i) {
                ASSERT_EQ(wide[i], static_cast<WCHAR>(static_cast<unsigned char>(narrow[i]))) << "at " << i;
            }
        }
    }
}

TEST(UnicodeTwins, IsSupportedWAnswersAsIsSupportedAndReadsNoName) {
    if (!HasTwins()) GTEST_SKIP() << "32-bit plug-ins have no Unicode twins";
    // A name that cannot be read: neither function may touch it.
    const auto* badNarrow = reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(0x10));
    const auto* badWide = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(0x10));
    for (const Bytes& start : {MakeGp(4, 4, 1).file, MakeKmlz(4, 4, 8, 0, 1).file, PatternBytes(2048, 1), Bytes{}}) {
        Bytes buffer(2048, 0);
        std::copy_n(start.begin(), std::min<std::size_t>(start.size(), buffer.size()), buffer.begin());
        const auto address = reinterpret_cast<ULONG_PTR>(buffer.data());
        EXPECT_EQ(Plugin().IsSupportedW(badWide, address), Plugin().IsSupported(badNarrow, address));
    }
    // Over a host's handle, left where the accepting decoder stopped.
    const GpCase gp = MakeGp(3, 3, 2);
    const TempFile file(gp.file);
    HANDLE h = CreateFileA(file.Path().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Plugin().IsSupportedW(badWide, reinterpret_cast<ULONG_PTR>(h)), 1);
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 42u);
    CloseHandle(h);
}

// By a path that no ANSI code page spells, alone and at an offset: byte for byte what the ANSI
// function gives from memory.
TEST(UnicodeTwins, DecodeByAPathNoAnsiCodePageSpells) {
    if (!HasTwins()) GTEST_SKIP() << "32-bit plug-ins have no Unicode twins";
    const GpCase gp = MakeGp(6, 3, 51);
    const KmlzCase k = MakeKmlz(5, -4, 8, 7, 52);
    for (const Bytes& picture : {gp.file, k.file}) {
        const Received fromMemory = FromMemory(picture);
        ASSERT_EQ(fromMemory.result, 0);
        const TempFile alone(picture, kForeignName);
        const Received byName = FromWidePath(alone.Utf16Path(), 0);
        EXPECT_EQ(byName.result, 0);
        EXPECT_EQ(byName.info, fromMemory.info);
        EXPECT_EQ(byName.pixels, fromMemory.pixels);

        const Bytes before = PatternBytes(777, 53);
        const TempFile inside(Concat({before, picture, PatternBytes(50, 54)}), kForeignName);
        const Received atOffset = FromWidePath(inside.Utf16Path(), static_cast<LONG_PTR>(before.size()));
        EXPECT_EQ(atOffset.info, fromMemory.info);
        EXPECT_EQ(atOffset.pixels, fromMemory.pixels);

        PictureInfo narrow, wide;
        std::memset(&narrow, 0x11, sizeof narrow);
        std::memset(&wide, 0x22, sizeof wide);
        const std::u16string name = alone.Utf16Path();
        const std::basic_string<WCHAR> path(name.begin(), name.end());
        ASSERT_EQ(Plugin().GetPictureInfo(reinterpret_cast<LPCSTR>(picture.data()), static_cast<LONG_PTR>(picture.size()),
                                          kFromMemory, &narrow),
                  0);
        ASSERT_EQ(Plugin().GetPictureInfoW(path.c_str(), 0, kFromFile, &wide), 0);
        EXPECT_EQ(std::memcmp(&narrow, &wide, sizeof narrow), 0);
    }
}

// The twins give what the ANSI functions give on the same input, failures included.
TEST(UnicodeTwins, AnswerAsTheAnsiFunctionsOnEveryInput) {
    if (!HasTwins()) GTEST_SKIP() << "32-bit plug-ins have no Unicode twins";
    const GpCase gp = MakeGp(4, 2, 55);
    const TempFile file(gp.file);
    const TempFile noise(PatternBytes(300, 56));
    struct Case {
        std::string path;
        LONG_PTR offset;
        unsigned flag;
    } const cases[] = {
        {file.Path(), 0, 0},        {file.Path(), 0, 0x84},          {file.Path(), 1, 0},
        {file.Path(), -1, 0},       {noise.Path(), 0, 0},            {file.Path() + ".missing", 0, 0},
        {file.Path(), 0, 2},        {file.Path(), 0, 3},             {"", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.path << " at " << c.offset << ", flag " << c.flag);
        const Received narrow = FromPath(c.path, c.offset, c.flag);
        const Received wide = FromWidePath(Utf16(c.path), c.offset, c.flag);
        EXPECT_EQ(wide.result, narrow.result);
        EXPECT_EQ(wide.info, narrow.info);
        EXPECT_EQ(wide.pixels, narrow.pixels);
    }
    // Memory input through the twins: the input is the data's address, as for the ANSI functions.
    HLOCAL info = kUnset, pixels = kUnset;
    const int result = Plugin().GetPictureW(reinterpret_cast<LPCWSTR>(gp.file.data()), static_cast<LONG_PTR>(gp.file.size()),
                                            kFromMemory, &info, &pixels, nullptr, 0);
    ExpectPicture(Take(result, info, pixels), gp.info, gp.rows);
    info = pixels = kUnset;
    EXPECT_EQ(Plugin().GetPreviewW(reinterpret_cast<LPCWSTR>(gp.file.data()), static_cast<LONG_PTR>(gp.file.size()),
                                   kFromMemory, &info, &pixels, nullptr, 0),
              -1);
    EXPECT_EQ(info, kUnset);
}

}  // namespace
