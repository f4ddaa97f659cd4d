/*
 * Answers each request with a direct call to std::filesystem or POSIX and keeps nothing between
 * calls, so two answers about one path can differ if the disk changes in between. Failures come
 * back through the caller's error code, or as false, an empty value or an empty path; removeAll
 * drops them.
 */
#include "platform/prefs/DiskPrefFiles.h"

#include <fstream>
#include <stdlib.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace fl {
namespace fs = std::filesystem;

PrefFiles& PrefFiles::disk() {
    static DiskPrefFiles files;
    return files;
}

fs::file_type DiskPrefFiles::status(const fs::path& p, std::error_code& ec) const {
    return fs::status(p, ec).type();
}

bool DiskPrefFiles::present(const fs::path& p) const {
    std::error_code ec;
    // Does not follow a link, so a dangling symlink is present here though reachable(), which
    // follows it, says no.
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found;
}

bool DiskPrefFiles::reachable(const fs::path& p) const {
    return access(p.c_str(), F_OK) == 0;
}

bool DiskPrefFiles::writable(const fs::path& p) const {
    return access(p.c_str(), W_OK) == 0;
}

std::uintmax_t DiskPrefFiles::size(const fs::path& p, std::error_code& ec) const {
    return fs::file_size(p, ec);
}

std::string DiskPrefFiles::read(const fs::path& p, std::size_t limit) const {
    std::ifstream in(p, std::ios::binary);
    std::string out;
    char buf[1 << 14];
    while (in && out.size() < limit) {
        // Asks for no more than is still wanted: with a limit of 20000 the reads are 16384 and
        // then 3616 bytes. A file that cannot be opened gives an empty string.
        in.read(buf, static_cast<std::streamsize>(std::min(sizeof buf, limit - out.size())));
        out.append(buf, static_cast<size_t>(in.gcount()));
    }
    return out;
}

std::optional<std::uintmax_t> DiskPrefFiles::freeBytes(const fs::path& folder) const {
    struct statvfs st {};
    if (statvfs(folder.c_str(), &st) != 0) return std::nullopt;
    // f_bavail counts the blocks open to unprivileged users, in units of f_frsize.
    return static_cast<std::uintmax_t>(st.f_bavail) * st.f_frsize;
}

void DiskPrefFiles::rename(const fs::path& from, const fs::path& to, std::error_code& ec) {
    fs::rename(from, to, ec);
}

void DiskPrefFiles::copy(const fs::path& from, const fs::path& to, std::error_code& ec) {
    fs::copy_file(from, to, ec);
}

void DiskPrefFiles::remove(const fs::path& p, std::error_code& ec) {
    fs::remove(p, ec);
}

void DiskPrefFiles::createFolders(const fs::path& p, std::error_code& ec) {
    fs::create_directories(p, ec);
}

void DiskPrefFiles::removeAll(const fs::path& p) {
    std::error_code ec;
    fs::remove_all(p, ec);
}

fs::path DiskPrefFiles::makeScratchFolder() {
    std::error_code ec;
    const fs::path tmp = fs::temp_directory_path(ec);
    if (ec) return {};
    std::string tmpl = (tmp / "firelane-prefs-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so it needs the string's own writable buffer.
    if (!mkdtemp(tmpl.data())) return {};
    return tmpl;
}

} // namespace fl
