#include "win32/settings_store.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "win32/wide_text.h"

namespace tovirel::win32 {
namespace {

class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle() { close(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }
    bool close() {
        if (!valid()) return true;
        const bool closed = CloseHandle(handle_) != 0;
        handle_ = INVALID_HANDLE_VALUE;
        return closed;
    }

private:
    HANDLE handle_;
};

bool writeAll(HANDLE file, const std::string& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, 1 << 20));
        DWORD done = 0;
        if (!WriteFile(file, bytes.data() + written, chunk, &done, nullptr) || done == 0) return false;
        written += done;
    }
    return true;
}

std::wstring folderOf(const std::wstring& path) {
    const auto separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? L"." : path.substr(0, separator);
}

std::wstring nameOf(const std::wstring& path) { return path.substr(path.find_last_of(L"\\/") + 1); }

// The file a symbolic link leads to, so that the link keeps leading there;
// the path itself when the file does not exist yet.
std::wstring linkTarget(const std::wstring& path) {
    FileHandle file(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.valid()) return path;
    const DWORD size = GetFinalPathNameByHandleW(file.get(), nullptr, 0, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    std::wstring target(size, L'\0');
    const DWORD length =
        GetFinalPathNameByHandleW(file.get(), target.data(), size, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (size == 0 || length == 0 || length >= size) return path;
    target.resize(length);
    // "\\?\C:\..." and "\\?\UNC\server\..." back to the forms every call takes.
    if (target.starts_with(L"\\\\?\\UNC\\")) return L"\\\\" + target.substr(8);
    if (target.starts_with(L"\\\\?\\")) return target.substr(4);
    return target;
}

StoredSettings unreadable() { return {StoredSettings::Status::Unreadable, {}}; }

StoredSettings readAll(HANDLE file) {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size) || static_cast<std::uint64_t>(size.QuadPart) > kMaxSettingsFileSize) {
        return unreadable();
    }
    StoredSettings stored{StoredSettings::Status::Read, {}};
    stored.bytes.reserve(static_cast<std::size_t>(size.QuadPart));
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
        if (got == 0) return stored;
        if (stored.bytes.size() + got > kMaxSettingsFileSize) return unreadable();
        stored.bytes.append(buffer, got);
    }
    return unreadable();
}

// A live save keeps its temporary file open and unshared until it has
// moved it: deleting that one fails, and only what a crash left goes.
void removeLeftTemporaries(const std::wstring& folder, const std::wstring& name) {
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((folder + L"\\" + name + L".*.tovirel-tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (!isFolder && isTemporaryNameFor(narrow(name), narrow(found.cFileName))) {
            DeleteFileW((folder + L"\\" + found.cFileName).c_str());
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

// Made with the attributes the replaced file had, so that the one move
// carries them over. Shared with nobody until that move, which is made
// through this handle: another save cannot take a live temporary file for
// one a crash left and delete it.
HANDLE createTemporary(const std::wstring& folder, const std::wstring& name, DWORD attributes,
                       std::wstring& temporary) {
    constexpr int kAttempts = 16;
    std::random_device random;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        temporary = folder + L"\\" + widen(temporaryNameFor(narrow(name), random()));
        const HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                        attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
    }
    return INVALID_HANDLE_VALUE;
}

// Renames the open file over `path` in one step, replacing what is there.
bool moveOver(HANDLE file, const std::wstring& path) {
    const std::size_t nameBytes = (path.size() + 1) * sizeof(wchar_t);
    std::vector<std::uint64_t> buffer((sizeof(FILE_RENAME_INFO) + nameBytes) / sizeof(std::uint64_t) + 1);
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(path.size() * sizeof(wchar_t));
    std::memcpy(rename->FileName, path.c_str(), nameBytes);
    return SetFileInformationByHandle(file, FileRenameInfo, rename,
                                      static_cast<DWORD>(buffer.size() * sizeof(std::uint64_t))) != 0;
}

}  // namespace

StoredSettings Win32SettingsStore::read() const {
    FileHandle file(CreateFileW(widen(path_).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.valid()) return readAll(file.get());
    const DWORD error = GetLastError();
    const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    return {missing ? StoredSettings::Status::Missing : StoredSettings::Status::Unreadable, {}};
}

// The new content goes to a temporary file beside the old one, which it
// replaces in one move: a full disk or a crash never leaves half a file.
// A link keeps leading where it led: its target is what gets replaced.
bool Win32SettingsStore::replace(const std::string& bytes) {
    constexpr DWORD kKeptAttributes =
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    const std::wstring path = linkTarget(widen(path_));
    const DWORD attributes = GetFileAttributesW(path.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) return false;
    const std::wstring folder = folderOf(path);
    removeLeftTemporaries(folder, nameOf(path));

    std::wstring temporary;
    FileHandle file(createTemporary(folder, nameOf(path), exists ? attributes & kKeptAttributes : 0, temporary));
    if (!file.valid()) return false;
    const bool moved = writeAll(file.get(), bytes) && FlushFileBuffers(file.get()) && moveOver(file.get(), path);
    file.close();
    if (!moved) DeleteFileW(temporary.c_str());
    return moved;
}

}  // namespace tovirel::win32
