#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace fl {

// The file operations of the store: everything it does to files beside SQLite's own reads and
// writes, which go through the SQLite VFS named by sqliteVfs(). The game uses the disk();
// MemoryPrefFiles keeps the same files in memory, for fuzzing the store's recovery at memory speed.
class PrefFiles {
  public:
    virtual ~PrefFiles() = default;

    // The files of the real file system, through SQLite's default VFS.
    static PrefFiles& disk();

    // The VFS that SQLite opens these files with; null for SQLite's default.
    virtual const char* sqliteVfs() const = 0;

    // The type of what p names, links followed (not_found when absent; ec on other errors).
    virtual std::filesystem::file_type status(const std::filesystem::path& p,
                                              std::error_code& ec) const = 0;
    // Something has the name p, a dangling link included.
    virtual bool present(const std::filesystem::path& p) const = 0;
    // p can be reached (access F_OK), and written (access W_OK).
    virtual bool reachable(const std::filesystem::path& p) const = 0;
    virtual bool writable(const std::filesystem::path& p) const = 0;
    virtual std::uintmax_t size(const std::filesystem::path& p, std::error_code& ec) const = 0;
    // At most `limit` bytes from the start of the file; "" when it cannot be read.
    virtual std::string read(const std::filesystem::path& p, std::size_t limit) const = 0;
    // Room left on the disk of `folder`, when it can be told.
    virtual std::optional<std::uintmax_t> freeBytes(const std::filesystem::path& folder) const = 0;

    // As std::filesystem's rename, copy_file (never over an existing file), remove,
    // create_directories and remove_all.
    virtual void rename(const std::filesystem::path& from, const std::filesystem::path& to,
                        std::error_code& ec) = 0;
    virtual void copy(const std::filesystem::path& from, const std::filesystem::path& to,
                      std::error_code& ec) = 0;
    virtual void remove(const std::filesystem::path& p, std::error_code& ec) = 0;
    virtual void createFolders(const std::filesystem::path& p, std::error_code& ec) = 0;
    virtual void removeAll(const std::filesystem::path& p) = 0;
    // A new empty folder of this process for private copies; empty when none could be made.
    virtual std::filesystem::path makeScratchFolder() = 0;
};

} // namespace fl
