/*
 * Gives Windows handles integer numbers, as descriptors are elsewhere, and converts paths between
 * UTF-8 and the wide form. A number is first_number plus a slot's index in one table, which a
 * mutex guards. Closing empties the slot and a later add may fill it, so a closed number can come
 * to name another handle.
 */
#include "system/windows_handles.h"

#include <windows.h>

#include <cerrno>
#include <memory>
#include <mutex>
#include <vector>

#include "system/windows_errors.h"

namespace talvor {

namespace {

constexpr int first_number = 1000;  // clear of the C runtime's descriptors, for messages and traces

std::mutex table_lock;
// Entries are held by pointer so that their addresses stay the same when the vector grows.
std::vector<std::unique_ptr<windows_handle>> table;

}  // namespace

int add_windows_handle(const windows_handle& h) {
    const std::lock_guard<std::mutex> guard(table_lock);
    // The lowest empty slot is used first: with 1000 to 1002 given out and 1001 closed, the next
    // number is 1001; with none closed, 1003.
    for (std::size_t i = 0; i < table.size(); ++i)
        if (!table[i]) {
            table[i] = std::make_unique<windows_handle>(h);
            return first_number + static_cast<int>(i);
        }
    table.push_back(std::make_unique<windows_handle>(h));
    return first_number + static_cast<int>(table.size()) - 1;
}

// The table keeps ownership: the pointer holds only until this number is closed.
windows_handle* windows_handle_of(int n) {
    const std::lock_guard<std::mutex> guard(table_lock);
    const std::size_t i = static_cast<std::size_t>(n - first_number);
    if (n < first_number || i >= table.size() || !table[i]) {
        errno = EBADF;
        return nullptr;
    }
    return table[i].get();
}

bool close_windows_handle(int n) {
    std::unique_ptr<windows_handle> entry;
    {
        const std::lock_guard<std::mutex> guard(table_lock);
        const std::size_t i = static_cast<std::size_t>(n - first_number);
        if (n < first_number || i >= table.size() || !table[i]) {
            errno = EBADF;
            return false;
        }
        // The slot is free from here on, even if CloseHandle then fails; the handle itself is
        // closed outside the lock.
        entry = std::move(table[i]);
    }
    if (CloseHandle(entry->handle)) return true;
    set_errno_from_last_error();
    return false;
}

std::wstring wide_of(const std::string& utf8) {
    // The conversion call reports a length of 0 as an error, so empty text returns early.
    if (utf8.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    return wide;
}

std::string utf8_of(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                      nullptr);
    std::string utf8(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), n, nullptr, nullptr);
    return utf8;
}

std::wstring full_wide_path(const std::string& path) {
    const std::wstring wide = wide_of(path.empty() ? std::string(".") : path);
    if (wide.rfind(L"\\\\?\\", 0) == 0) return wide;  // already in the long form
    const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (size == 0) {
        set_errno_from_last_error();
        return {};
    }
    std::wstring full(size, L'\0');
    const DWORD got = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
    if (got == 0 || got >= size) {
        set_errno_from_last_error();
        return {};
    }
    // The sizing call counts the terminating null and the second does not: C:\a gives size 5, then
    // got 4.
    full.resize(got);
    // \\server\share\f becomes \\?\UNC\server\share\f, and C:\a becomes \\?\C:\a.
    if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);  // \\server\share
    return L"\\\\?\\" + full;
}

}  // namespace talvor
