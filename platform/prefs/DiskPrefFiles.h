/*
 * Declares the disk-backed PrefFiles, which has no data members, so the one object that
 * PrefFiles::disk() shares out carries nothing from call to call.
 */
#pragma once
#include "platform/prefs/PrefFiles.h"

namespace fl {

// The real file system (std::filesystem and POSIX), and SQLite's default VFS.
class DiskPrefFiles final : public PrefFiles {
  public:
    // A null name makes sqlite3_open_v2 take the default VFS, so databases are opened on the same
    // disk that the methods below work on.
    const char* sqliteVfs() const override { return nullptr; }
    std::filesystem::file_type status(const std::filesystem::path& p,
                                      std::error_code& ec) const override;
    bool present(const std::filesystem::path& p) const override;
    bool reachable(const std::filesystem::path& p) const override;
    bool writable(const std::filesystem::path& p) const override;
    std::uintmax_t size(const std::filesystem::path& p, std::error_code& ec) const override;
    std::string read(const std::filesystem::path& p, std::size_t limit) const override;
    std::optional<std::uintmax_t> freeBytes(const std::filesystem::path& folder) const override;
    void rename(const std::filesystem::path& from, const std::filesystem::path& to,
                std::error_code& ec) override;
    // Fails when the target exists, whereas rename() replaces an existing file, as POSIX does.
    void copy(const std::filesystem::path& from, const std::filesystem::path& to,
              std::error_code& ec) override;
    void remove(const std::filesystem::path& p, std::error_code& ec) override;
    void createFolders(const std::filesystem::path& p, std::error_code& ec) override;
    void removeAll(const std::filesystem::path& p) override;
    std::filesystem::path makeScratchFolder() override;
};

} // namespace fl
