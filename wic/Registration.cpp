#include "wic/Registration.h"

#include <wincodec.h>

#include <algorithm>
#include <string>
#include <vector>

#include "orvane/Version.h"
#include "wic/CodecFormats.h"
#include "wic/CodecGuids.h"

namespace {

const wchar_t kClasses[] = L"Software\\Classes\\";
const wchar_t kDecoderCategory[] = L"CLSID\\{7ED96837-96F0-4812-B211-F13C24117ED3}\\Instance\\";
const wchar_t kAuthor[] = L"the Orvane developers";
const wchar_t kVersion[] = L"" ORVANE_VERSION ".0";
// The version of the formats the decoders follow, and of the colour handling (none: sRGB).
const wchar_t kFormatVersion[] = L"1.0.0.0";

// The shell's thumbnails for .gpc files through the system's WIC thumbnail provider: the
// extension's IThumbnailProvider handler, both where the extension names it and where the system's
// own associations do, and the perceived type and content type that make the shell treat the
// files as pictures. KMLZ files are .bmp files: their associations are the system's.
const wchar_t kThumbnailHandler[] = L"\\ShellEx\\{e357fccd-a995-4576-b01f-234630154e96}";
const wchar_t kPhotoThumbnailProvider[] = L"{C7657C4A-9F68-40fa-A4DF-96BC08EB3551}";

struct ShellValue {
    std::wstring key;     // below Software\Classes
    const wchar_t* name;  // nullptr: the key's default value
    std::wstring value;

    // How the record below names this value: its key and its name, "|" between.
    std::wstring Entry() const { return key + L"|" + (name != nullptr ? name : L""); }
};

// Another program may have set the same values or made the same keys before us, with the same
// data (the content type and perceived type of an image extension are common property). So
// registering keeps a record of the values it wrote and the keys it made, in the GP decoder's own
// key, and unregistering takes away exactly those.
const wchar_t kShellValuesWritten[] = L"ShellValuesWritten";
const wchar_t kShellKeysCreated[] = L"ShellKeysCreated";

struct ShellRecord {
    std::vector<std::wstring> values;  // ShellValue::Entry of each value written
    std::vector<std::wstring> keys;    // below Software\Classes
};

bool Holds(const std::vector<std::wstring>& list, const std::wstring& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}
void AddOnce(std::vector<std::wstring>& list, const std::wstring& item) {
    if (!Holds(list, item)) list.push_back(item);
}

std::vector<ShellValue> ShellValues() {
    const CodecFormat& gpc = *FindCodecFormat(CLSID_OrvaneGpcDecoder);
    const std::wstring extension = gpc.fileExtensions;
    return {
        {extension, L"PerceivedType", L"image"},
        {extension, L"Content Type", gpc.mimeTypes},
        {extension + kThumbnailHandler, nullptr, kPhotoThumbnailProvider},
        {L"SystemFileAssociations\\" + extension + kThumbnailHandler, nullptr, kPhotoThumbnailProvider},
    };
}

// A registry key owned for a scope.
class Key {
public:
    Key() = default;
    ~Key() {
        if (key != nullptr) RegCloseKey(key);
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;

    // Software\Classes\path, made with its parents where missing; with created, each key of the
    // path that this makes, a parent or the path's own, is added to it.
    LONG Create(const std::wstring& path, std::vector<std::wstring>* created = nullptr) {
        if (created != nullptr) {
            // The parents one at a time: the registry tells whether it made a key for that key only.
            for (std::size_t end = path.find(L'\\'); end != std::wstring::npos; end = path.find(L'\\', end + 1)) {
                Key parent;
                const LONG status = parent.CreateOne(path.substr(0, end), created);
                if (status != ERROR_SUCCESS) return status;
            }
        }
        return CreateOne(path, created);
    }
    LONG Open(const std::wstring& path, REGSAM access) {
        return RegOpenKeyExW(HKEY_LOCAL_MACHINE, (kClasses + path).c_str(), 0, access, &key);
    }

    LONG SetString(const wchar_t* name, const std::wstring& value) const {
        return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                              static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }
    LONG SetDword(const wchar_t* name, DWORD value) const {
        return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    }
    LONG SetBinary(const wchar_t* name, const std::uint8_t* bytes, DWORD length) const {
        return RegSetValueExW(key, name, 0, REG_BINARY, bytes, length);
    }

    // The string value `name`; false when there is none, or it is not a string.
    bool GetString(const wchar_t* name, std::wstring* value) const {
        DWORD bytes = 0;
        DWORD type = 0;
        if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS || type != REG_SZ) return false;
        std::vector<wchar_t> text(bytes / sizeof(wchar_t) + 1, L'\0');
        if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &bytes) != ERROR_SUCCESS) {
            return false;
        }
        *value = text.data();
        return true;
    }

    // The strings of the REG_MULTI_SZ value `name`; none when there is no such value.
    std::vector<std::wstring> GetStrings(const wchar_t* name) const {
        std::vector<std::wstring> strings;
        DWORD bytes = 0;
        DWORD type = 0;
        if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS || type != REG_MULTI_SZ) {
            return strings;
        }
        std::vector<wchar_t> text(bytes / sizeof(wchar_t) + 2, L'\0');
        if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &bytes) != ERROR_SUCCESS) {
            return strings;
        }
        for (const wchar_t* at = text.data(); *at != L'\0'; at += strings.back().size() + 1) strings.emplace_back(at);
        return strings;
    }
    LONG SetStrings(const wchar_t* name, const std::vector<std::wstring>& strings) const {
        std::wstring text;
        for (const std::wstring& string : strings) text += string + L'\0';
        text += L'\0';
        return RegSetValueExW(key, name, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(text.data()),
                              static_cast<DWORD>(text.size() * sizeof(wchar_t)));
    }

    bool Empty() const {
        DWORD subkeys = 0;
        DWORD values = 0;
        return RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                                nullptr, nullptr) == ERROR_SUCCESS &&
               subkeys == 0 && values == 0;
    }

    HKEY Handle() const { return key; }

private:
    // The key at path, the registry making missing parents too; whether it made this one goes to
    // created, if given.
    LONG CreateOne(const std::wstring& path, std::vector<std::wstring>* created) {
        DWORD disposition = 0;
        const LONG status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, (kClasses + path).c_str(), 0, nullptr,
                                            REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr, &key, &disposition);
        if (status == ERROR_SUCCESS && created != nullptr && disposition == REG_CREATED_NEW_KEY) AddOnce(*created, path);
        return status;
    }

    HKEY key = nullptr;
};

// The first failure of a sequence of registry calls.
class Outcome {
public:
    Outcome& operator<<(LONG status) {
        if (error == ERROR_SUCCESS) error = status;
        return *this;
    }
    bool Failed() const { return error != ERROR_SUCCESS; }
    LONG Error() const { return error; }
    HRESULT Result() const { return HRESULT_FROM_WIN32(error); }

private:
    LONG error = ERROR_SUCCESS;
};

std::wstring ClsidKey(const CodecFormat& format) { return std::wstring(L"CLSID\\") + format.decoderText; }

std::wstring GuidString(const GUID& guid) {
    wchar_t text[39] = {};
    StringFromGUID2(guid, text, 39);
    return text;
}

LONG WriteDecoder(const CodecFormat& format, const wchar_t* serverPath) {
    Outcome outcome;
    const std::wstring clsid = ClsidKey(format);
    {
        Key key;
        outcome << key.Create(clsid);
        if (outcome.Failed()) return outcome.Error();
        outcome << key.SetString(nullptr, format.friendlyName) << key.SetString(L"FriendlyName", format.friendlyName)
                << key.SetString(L"Author", kAuthor) << key.SetString(L"Vendor", kVendorOrvaneText)
                << key.SetString(L"ContainerFormat", format.containerText) << key.SetString(L"Version", kVersion)
                << key.SetString(L"SpecVersion", kFormatVersion)
                << key.SetString(L"ColorManagementVersion", kFormatVersion)
                << key.SetString(L"FileExtensions", format.fileExtensions)
                << key.SetString(L"MimeTypes", format.mimeTypes) << key.SetDword(L"SupportAnimation", 0)
                << key.SetDword(L"SupportChromakey", 0) << key.SetDword(L"SupportLossless", 1)
                << key.SetDword(L"SupportMultiframe", 0);
    }
    for (std::size_t i = 0; i < format.pixelFormatCount; ++i) {
        Key key;
        outcome << key.Create(clsid + L"\\Formats\\" + GuidString(*format.pixelFormats[i]));
    }
    {
        Key key;
        outcome << key.Create(clsid + L"\\Patterns\\0");
        if (key.Handle() != nullptr) {
            outcome << key.SetDword(L"Position", 0) << key.SetDword(L"Length", format.patternLength)
                    << key.SetBinary(L"Pattern", format.pattern, format.patternLength)
                    << key.SetBinary(L"Mask", format.mask, format.patternLength) << key.SetDword(L"EndOfStream", 0);
        }
    }
    {
        Key key;
        outcome << key.Create(clsid + L"\\InprocServer32");
        if (key.Handle() != nullptr) {
            outcome << key.SetString(nullptr, serverPath) << key.SetString(L"ThreadingModel", L"Both");
        }
    }
    {
        Key key;
        outcome << key.Create(std::wstring(kDecoderCategory) + format.decoderText);
        if (key.Handle() != nullptr) {
            outcome << key.SetString(L"CLSID", format.decoderText) << key.SetString(L"FriendlyName", format.friendlyName);
        }
    }
    return outcome.Error();
}

// The shell's association belongs to the DLL of the system's own width: the shell, a program of
// that width, takes thumbnails from that DLL's decoders. The 32-bit DLL on 64-bit Windows leaves it
// alone, so that registering or unregistering it never changes what the 64-bit one set up.
bool OwnsShellAssociation() {
    BOOL wow64 = FALSE;
    return !IsWow64Process(GetCurrentProcess(), &wow64) || !wow64;
}

std::wstring RecordKey() { return ClsidKey(*FindCodecFormat(CLSID_OrvaneGpcDecoder)); }

// The record of an earlier registration; empty when there is none.
ShellRecord ReadShellRecord() {
    ShellRecord record;
    Key key;
    if (key.Open(RecordKey(), KEY_READ) != ERROR_SUCCESS) return record;
    record.values = key.GetStrings(kShellValuesWritten);
    record.keys = key.GetStrings(kShellKeysCreated);
    return record;
}

LONG WriteShellRecord(const ShellRecord& record) {
    Key key;
    Outcome outcome;
    outcome << key.Open(RecordKey(), KEY_SET_VALUE);
    if (outcome.Failed()) return outcome.Error();
    outcome << key.SetStrings(kShellValuesWritten, record.values) << key.SetStrings(kShellKeysCreated, record.keys);
    return outcome.Error();
}

// Writes the value where it is missing; one that another program has set is left as it is. What
// this writes and makes goes into the record.
LONG ClaimShellValue(const ShellValue& shell, ShellRecord& record) {
    Key key;
    const LONG status = key.Create(shell.key, &record.keys);
    if (status != ERROR_SUCCESS) return status;
    std::wstring present;
    if (key.GetString(shell.name, &present)) return ERROR_SUCCESS;
    const LONG written = key.SetString(shell.name, shell.value);
    if (written == ERROR_SUCCESS) AddOnce(record.values, shell.Entry());
    return written;
}

// Removes the values that the record says we wrote, where they still hold ours, then the keys that
// we made, deepest first, where they are left empty. Only what our own values name is considered,
// whatever else a damaged record may say.
void ReleaseShellValues(const ShellRecord& record) {
    std::vector<std::wstring> made;
    for (const ShellValue& shell : ShellValues()) {
        if (Holds(record.values, shell.Entry())) {
            Key key;
            std::wstring present;
            if (key.Open(shell.key, KEY_READ | KEY_SET_VALUE) == ERROR_SUCCESS && key.GetString(shell.name, &present) &&
                present == shell.value) {
                RegDeleteValueW(key.Handle(), shell.name);
            }
        }
        // The value's key and each of its parents, where we made them.
        for (std::wstring path = shell.key;;) {
            if (Holds(record.keys, path)) AddOnce(made, path);
            const std::size_t parent = path.rfind(L'\\');
            if (parent == std::wstring::npos) break;
            path.resize(parent);
        }
    }
    std::sort(made.begin(), made.end(), [](const std::wstring& a, const std::wstring& b) { return a.size() > b.size(); });
    for (const std::wstring& path : made) {
        {
            Key key;
            if (key.Open(path, KEY_READ) != ERROR_SUCCESS || !key.Empty()) continue;
        }
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, (kClasses + path).c_str());
    }
}

// Deletes Software\Classes\path with everything below it; a key that is not there is no error.
LONG DeleteTree(const std::wstring& path) {
    const LONG status = RegDeleteTreeW(HKEY_LOCAL_MACHINE, (kClasses + path).c_str());
    return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
}

}  // namespace

HRESULT RegisterCodec(const wchar_t* serverPath) {
    Outcome outcome;
    for (const CodecFormat* format = CodecFormatsBegin(); format != CodecFormatsEnd(); ++format) {
        outcome << WriteDecoder(*format, serverPath);
    }
    if (!outcome.Failed() && OwnsShellAssociation()) {
        // A registration over an earlier one keeps what that one wrote on the record.
        ShellRecord record = ReadShellRecord();
        for (const ShellValue& shell : ShellValues()) outcome << ClaimShellValue(shell, record);
        const LONG recorded = WriteShellRecord(record);
        if (recorded != ERROR_SUCCESS) {
            // Without a record, unregistering could not tell our values from anybody's.
            ReleaseShellValues(record);
            outcome << recorded;
        }
    }
    if (outcome.Failed()) UnregisterCodec();
    return outcome.Result();
}

HRESULT UnregisterCodec() {
    Outcome outcome;
    // The record lives in a decoder's key: it is read before that goes.
    if (OwnsShellAssociation()) ReleaseShellValues(ReadShellRecord());
    for (const CodecFormat* format = CodecFormatsBegin(); format != CodecFormatsEnd(); ++format) {
        outcome << DeleteTree(ClsidKey(*format)) << DeleteTree(std::wstring(kDecoderCategory) + format->decoderText);
    }
    return outcome.Result();
}
