#pragma once
#include "platform/prefs/PrefFiles.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3_vfs;

namespace fl {

// A file system of byte buffers in memory, with a SQLite VFS of its own over the same buffers, so
// that the store, its logs and the recovery of damaged files run exactly as on disk without a
// single system call. SQLite's locks between connections of this process are kept as the unix VFS
// keeps them (the write-ahead log's index included), so a second connection, a checkpoint at close
// and a log replayed at open behave as they do on disk. Folders exist once created; nothing has
// permissions and the disk never fills. Main thread only; the object outlives every connection
// opened through it.
class MemoryPrefFiles final : public PrefFiles {
  public:
    MemoryPrefFiles();
    ~MemoryPrefFiles() override;
    MemoryPrefFiles(const MemoryPrefFiles&) = delete;
    MemoryPrefFiles& operator=(const MemoryPrefFiles&) = delete;

    // Puts a file (its folders made as needed), replacing any of that name.
    void put(const std::filesystem::path& p, std::string_view bytes);
    // The file's bytes, or null when there is none.
    const std::string* get(const std::filesystem::path& p) const;
    // The names of every file and folder (with a trailing '/'), sorted.
    std::vector<std::string> names() const;
    // Forgets every file and folder; no connection may be open.
    void clear();

    const char* sqliteVfs() const override;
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
    void copy(const std::filesystem::path& from, const std::filesystem::path& to,
              std::error_code& ec) override;
    void remove(const std::filesystem::path& p, std::error_code& ec) override;
    void createFolders(const std::filesystem::path& p, std::error_code& ec) override;
    void removeAll(const std::filesystem::path& p) override;
    std::filesystem::path makeScratchFolder() override;

    struct Node; // a file's bytes and the locks SQLite's connections hold on it
    struct Connection;

  private:
    // The name a path is kept under: normal as lexically_normal makes it. Most names are normal
    // already and come back as they are, without a copy; `scratch` holds one that was not.
    static std::string_view key(std::string_view p, std::string& scratch);
    bool folderOf(std::string_view name) const;                     // its folder exists
    const std::shared_ptr<Node>* find(std::string_view name) const; // null when absent
    std::shared_ptr<Node> create(std::string_view name); // null when its folder is missing
    // A log index's regions come back for the next index: zeroed, without a new allocation.
    std::unique_ptr<char[]> region(size_t size);
    void recycle(Node& node);
    // A new empty file, from the files erased before when there are: their buffers keep their
    // room, so that a fuzz run does not allocate a file's bytes anew for every input.
    std::shared_ptr<Node> newNode();
    using Files = std::map<std::string, std::shared_ptr<Node>, std::less<>>;
    Files::iterator erase(Files::iterator it); // keeps its regions when no connection holds it

    Files files_;
    std::set<std::string, std::less<>> folders_;
    std::string vfsName_;
    std::unique_ptr<sqlite3_vfs> vfs_;
    std::vector<std::unique_ptr<char[]>> spare_;
    std::vector<std::shared_ptr<Node>> spareNodes_;
    size_t spareSize_ = 0;
    int scratch_ = 0;

    friend struct MemoryVfs;
};

} // namespace fl
