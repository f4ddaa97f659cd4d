/*
 * Keeps a tree of files in memory and registers it with SQLite as a VFS, so that databases and
 * plain files share one set of names. A map leads from names to reference-counted nodes with the
 * bytes, and a set holds the folders; paths go through key() before they are looked up. SQLite
 * enters by static callbacks, which reach this object through pAppData or the open connection.
 * Locks live in the nodes, where connections to one file meet. A removed file lasts until its last
 * connection closes; nodes and index regions nobody holds are pooled for reuse.
 */
#include "platform/prefs/MemoryPrefFiles.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <sqlite3.h>

namespace fl {
namespace fs = std::filesystem;

struct MemoryPrefFiles::Node {
    std::string bytes;
    // The database locks of this process's connections, as the unix VFS counts them: how many
    // hold SHARED or more, and the one that holds RESERVED or more.
    int shared = 0;
    Connection* writer = nullptr;
    // As a "-shm" file: the log's index, in regions that never move (SQLite keeps pointers into
    // them), who maps it, and its eight locks.
    std::vector<std::unique_ptr<char[]>> regions;
    int regionSize = 0;
    int mappers = 0;
    int shmShared[SQLITE_SHM_NLOCK] = {};
    Connection* shmExclusive[SQLITE_SHM_NLOCK] = {};

    // A "-shm" node has its content in regions and not in bytes, so both count: two regions of
    // 32768 bytes make 65536.
    std::uintmax_t size() const {
        return bytes.size() + regions.size() * static_cast<std::uintmax_t>(regionSize);
    }
};

// One open file of SQLite; SQLite allocates it (szOsFile) and the VFS constructs it in place.
struct MemoryPrefFiles::Connection : sqlite3_file {
    // Not owned; the files object has to outlive its connections.
    MemoryPrefFiles* files = nullptr;
    // The key at open. A later rename does not update it, which is how fileControl notices the
    // move.
    std::string name;
    std::shared_ptr<Node> node; // kept while open, as an unlinked file stays readable
    bool readOnly = false;
    bool deleteOnClose = false;
    // This connection's own level. The node holds only the totals, so lock() and unlock() must
    // change both together.
    int lock = SQLITE_LOCK_NONE;
    std::shared_ptr<Node> shm;
    // Bit i is set while this connection holds slot i of the index locks; unlocking gives back
    // only what these masks show.
    unsigned shmSharedHeld = 0, shmExclusiveHeld = 0;
};

struct MemoryVfs {
    using Connection = MemoryPrefFiles::Connection;
    using Node = MemoryPrefFiles::Node;

    static Connection* of(sqlite3_file* f) { return static_cast<Connection*>(f); }
    static MemoryPrefFiles* files(sqlite3_vfs* vfs) {
        return static_cast<MemoryPrefFiles*>(vfs->pAppData);
    }
    // The platform's default VFS, looked up once and then kept.
    static sqlite3_vfs* base() {
        static sqlite3_vfs* const vfs = sqlite3_vfs_find(nullptr);
        return vfs;
    }

    static int close(sqlite3_file* f) {
        Connection* c = of(f);
        // The index goes first, then the file lock: both leave counts in nodes that other
        // connections may share, and a count left behind would block them for good.
        if (c->shm) shmUnmap(f, 0);
        unlock(f, SQLITE_LOCK_NONE);
        if (c->deleteOnClose) {
            auto it = c->files->files_.find(c->name);
            // The name may lead to another file by now, after a rename or a replacement, and that
            // one must stay. This connection still refers to the node, so erase() drops just the
            // name and the bytes go with the last connection.
            if (it != c->files->files_.end() && it->second == c->node) c->files->erase(it);
        }
        // SQLite owns the memory, so the object is destroyed in place and not freed.
        c->~Connection();
        return SQLITE_OK;
    }

    static int read(sqlite3_file* f, void* out, int amount, sqlite3_int64 offset) {
        const std::string& bytes = of(f)->node->bytes;
        const auto at = static_cast<size_t>(offset), want = static_cast<size_t>(amount);
        // For a file of 100 bytes, a read of 16 at offset 92 has 8 to copy and 8 to zero, and
        // reports a short read. At or past the end nothing is copied.
        const size_t have = at < bytes.size() ? std::min(want, bytes.size() - at) : 0;
        if (have > 0) std::memcpy(out, bytes.data() + at, have);
        if (have == want) return SQLITE_OK;
        std::memset(static_cast<char*>(out) + have, 0, want - have); // SQLite asks for this
        return SQLITE_IOERR_SHORT_READ;
    }

    static int write(sqlite3_file* f, const void* in, int amount, sqlite3_int64 offset) {
        Connection* c = of(f);
        if (c->readOnly) return SQLITE_IOERR_WRITE;
        std::string& bytes = c->node->bytes;
        const auto at = static_cast<size_t>(offset), n = static_cast<size_t>(amount);
        if (at == bytes.size()) { // a log grows at its end
            bytes.append(static_cast<const char*>(in), n);
            return SQLITE_OK;
        }
        // A write beyond the end fills the gap with zeros: 4 bytes at offset 20 of a 10-byte file
        // make it 24 long, with bytes 10 to 19 zero.
        if (bytes.size() < at + n) bytes.resize(at + n);
        std::memcpy(bytes.data() + at, in, n);
        return SQLITE_OK;
    }

    static int truncate(sqlite3_file* f, sqlite3_int64 size) {
        Connection* c = of(f);
        if (c->readOnly) return SQLITE_IOERR_TRUNCATE;
        // Only ever shortens; a size at or past the present end leaves the file as it is.
        if (static_cast<size_t>(size) < c->node->bytes.size())
            c->node->bytes.resize(static_cast<size_t>(size));
        return SQLITE_OK;
    }

    // There is no slower storage behind the bytes to flush them to.
    static int sync(sqlite3_file*, int) { return SQLITE_OK; }

    static int fileSize(sqlite3_file* f, sqlite3_int64* size) {
        *size = static_cast<sqlite3_int64>(of(f)->node->bytes.size());
        return SQLITE_OK;
    }

    // Climbs from SHARED through RESERVED and PENDING to EXCLUSIVE. Levels are compared as
    // numbers, which works because SQLite numbers them in that order, and asking for a level
    // already held changes nothing.
    static int lock(sqlite3_file* f, int level) {
        Connection* c = of(f);
        Node& n = *c->node;
        if (c->lock >= level) return SQLITE_OK;
        if (c->lock == SQLITE_LOCK_NONE) {
            // A writer that is only RESERVED still lets readers in; from PENDING on new ones are
            // refused, or a steady stream of them could hold it off for ever.
            if (n.writer && n.writer != c && n.writer->lock >= SQLITE_LOCK_PENDING)
                return SQLITE_BUSY;
            ++n.shared;
            c->lock = SQLITE_LOCK_SHARED;
            if (level == SQLITE_LOCK_SHARED) return SQLITE_OK;
        }
        // A file opened for reading only takes no write lock, as a descriptor opened so cannot
        // (unix: EBADF): such a connection never checkpoints a log, nor removes it at close.
        if (c->readOnly) return SQLITE_IOERR_LOCK;
        // One connection at a time may be the writer, so a second one asking for RESERVED is
        // turned away while it keeps its SHARED lock.
        if (n.writer && n.writer != c) return SQLITE_BUSY;
        n.writer = c;
        if (level == SQLITE_LOCK_RESERVED) {
            c->lock = SQLITE_LOCK_RESERVED;
            return SQLITE_OK;
        }
        // PENDING keeps new readers out while the ones there finish.
        c->lock = SQLITE_LOCK_PENDING;
        // The writer is itself counted in shared, so 1 means that no other reader is left. On BUSY
        // it stays PENDING and remains the writer, so a retry comes straight back to this test.
        if (n.shared > 1) return SQLITE_BUSY;
        c->lock = SQLITE_LOCK_EXCLUSIVE;
        return SQLITE_OK;
    }

    static int unlock(sqlite3_file* f, int level) {
        Connection* c = of(f);
        Node& n = *c->node;
        // Makes a repeated unlock harmless: without this, closing a connection that holds no lock
        // would take one from the shared count.
        if (c->lock <= level) return SQLITE_OK;
        // Dropping to SHARED gives up the writer's place but not the reader's, which ends only at
        // NONE.
        if (level < SQLITE_LOCK_RESERVED && n.writer == c) n.writer = nullptr;
        if (level == SQLITE_LOCK_NONE) --n.shared;
        c->lock = level;
        return SQLITE_OK;
    }

    static int checkReserved(sqlite3_file* f, int* out) {
        const Node& n = *of(f)->node;
        *out = n.writer != nullptr && n.writer->lock >= SQLITE_LOCK_RESERVED;
        return SQLITE_OK;
    }

    static int fileControl(sqlite3_file* f, int op, void* arg) {
        Connection* c = of(f);
        if (op == SQLITE_FCNTL_HAS_MOVED) {
            // Renamed or removed while open: SQLite then leaves the log alone at close.
            const auto* now = c->files->find(c->name);
            *static_cast<int*>(arg) = !now || *now != c->node;
            return SQLITE_OK;
        }
        // Tells SQLite that the operation is not handled here, so it goes on with its default
        // behaviour.
        return SQLITE_NOTFOUND;
    }

    static int sectorSize(sqlite3_file*) { return 4096; } // as the unix VFS
    // Writing a range leaves the bytes beside it untouched, which is what this flag promises.
    static int characteristics(sqlite3_file*) { return SQLITE_IOCAP_POWERSAFE_OVERWRITE; }

    // Hands out one region of the log's index, the same memory to each connection that maps it.
    // The first call of a connection also attaches it to the "-shm" node and counts it as a
    // mapper.
    static int shmMap(sqlite3_file* f, int region, int regionSize, int extend,
                      void volatile** out) {
        Connection* c = of(f);
        *out = nullptr;
        if (!c->shm) {
            const std::string name = c->name + "-shm";
            const auto* found = c->files->find(name);
            auto node = found ? *found : c->files->create(name);
            if (!node) return SQLITE_CANTOPEN;
            // The first connection to map it starts from an empty index, which SQLite rebuilds
            // from the log: the unix VFS truncates the file then.
            if (node->mappers == 0) c->files->recycle(*node);
            ++node->mappers;
            c->shm = std::move(node);
        }
        Node& s = *c->shm;
        // The first region fixes the size for the whole index; a connection asking for another
        // size is refused, as the regions would not line up.
        if (s.regions.empty()) s.regionSize = regionSize;
        if (regionSize != s.regionSize) return SQLITE_IOERR_SHMMAP;
        if (static_cast<size_t>(region) >= s.regions.size()) {
            // OK with a null pointer tells SQLite that the region does not exist yet, which is no
            // error.
            if (!extend) return SQLITE_OK;
            // Fills in the regions before it too: with one present, asking for region 2 adds
            // regions 1 and 2. The vector may move its pointers, but the blocks they point to stay
            // put.
            while (s.regions.size() <= static_cast<size_t>(region))
                s.regions.push_back(c->files->region(static_cast<size_t>(regionSize)));
        }
        *out = s.regions[static_cast<size_t>(region)].get();
        return SQLITE_OK;
    }

    static int shmLock(sqlite3_file* f, int offset, int n, int flags) {
        Connection* c = of(f);
        if (!c->shm) return SQLITE_IOERR_SHMLOCK;
        Node& s = *c->shm;
        // One bit per slot from offset on: offset 3 and n 2 give 31 & ~7 = 24, bits 3 and 4.
        const unsigned mask = ((1u << (offset + n)) - 1) & ~((1u << offset) - 1);
        if (flags & SQLITE_SHM_UNLOCK) {
            for (int i = offset; i < offset + n; ++i) {
                // Checked against the masks, so a slot this connection does not hold is left
                // alone. shmUnmap relies on that when it releases all eight at once.
                if (c->shmSharedHeld & (1u << i)) --s.shmShared[i];
                if (c->shmExclusiveHeld & (1u << i)) s.shmExclusive[i] = nullptr;
            }
            c->shmSharedHeld &= ~mask;
            c->shmExclusiveHeld &= ~mask;
            return SQLITE_OK;
        }
        if (flags & SQLITE_SHM_SHARED) {
            if (c->shmSharedHeld & mask) return SQLITE_OK;
            // Looks at one slot only, since SQLite asks for shared locks one at a time.
            if (s.shmExclusive[offset] && s.shmExclusive[offset] != c) return SQLITE_BUSY;
            ++s.shmShared[offset];
            c->shmSharedHeld |= mask;
            return SQLITE_OK;
        }
        for (int i = offset; i < offset + n; ++i) {
            // The connection's own shared hold must not block it, so it is taken off the count
            // before looking for others.
            const int mine = (c->shmSharedHeld >> i) & 1u;
            if ((s.shmExclusive[i] && s.shmExclusive[i] != c) || s.shmShared[i] - mine > 0)
                return SQLITE_BUSY;
        }
        // Taken only after every slot has passed the test above, so a BUSY answer leaves no slot
        // half claimed.
        for (int i = offset; i < offset + n; ++i) s.shmExclusive[i] = c;
        c->shmExclusiveHeld |= mask;
        return SQLITE_OK;
    }

    static void shmBarrier(sqlite3_file*) {}

    static int shmUnmap(sqlite3_file* f, int deleteFlag) {
        Connection* c = of(f);
        if (!c->shm) return SQLITE_OK;
        // Must come while c->shm is still set, because shmLock finds the slots through it.
        shmLock(f, 0, SQLITE_SHM_NLOCK, SQLITE_SHM_UNLOCK);
        auto shm = std::move(c->shm);
        if (--shm->mappers == 0 && deleteFlag) {
            auto it = c->files->files_.find(c->name + "-shm");
            if (it != c->files->files_.end() && it->second == shm) {
                // Lets go of the local reference first, so that the map's may be the last and
                // erase() can put the node and its regions back in the pools.
                shm.reset();
                c->files->erase(it);
            }
        }
        return SQLITE_OK;
    }

    static const sqlite3_io_methods* io() {
        // Version 2 brings in the four shared-memory methods that write-ahead logging needs. The
        // two nulls are the memory-mapping methods of version 3, which SQLite does not call at
        // this version. The order must match the struct's fields.
        static const sqlite3_io_methods methods = {2,
                                                   close,
                                                   read,
                                                   write,
                                                   truncate,
                                                   sync,
                                                   fileSize,
                                                   lock,
                                                   unlock,
                                                   checkReserved,
                                                   fileControl,
                                                   sectorSize,
                                                   characteristics,
                                                   shmMap,
                                                   shmLock,
                                                   shmBarrier,
                                                   shmUnmap,
                                                   nullptr,
                                                   nullptr};
        return &methods;
    }

    static int open(sqlite3_vfs* vfs, const char* zName, sqlite3_file* f, int flags,
                    int* outFlags) {
        MemoryPrefFiles* fs = files(vfs);
        // SQLite calls xClose on a failed open if pMethods is set, so it stays null until a
        // Connection has been constructed.
        f->pMethods = nullptr;
        std::string scratch;
        // SQLite passes no name for a temporary file. It gets a numbered one directly under the
        // root, which needs no folder, and is deleted at close.
        std::string name = zName ? std::string(MemoryPrefFiles::key(zName, scratch))
                                 : "/.sqlite-temp-" + std::to_string(++fs->scratch_);
        const auto* found = fs->find(name);
        std::shared_ptr<Node> node = found ? *found : nullptr;
        // Exclusive means the caller expects to create the file, so an existing one is an error.
        if (node && (flags & SQLITE_OPEN_EXCLUSIVE)) return SQLITE_CANTOPEN;
        if (!node) {
            if (!(flags & SQLITE_OPEN_CREATE) || fs->folders_.contains(name))
                return SQLITE_CANTOPEN;
            node = fs->create(name);
            if (!node) return SQLITE_CANTOPEN;
        }
        // Constructing resets the sqlite3_file part as well, so pMethods is set afterwards. SQLite
        // provides szOsFile bytes at f, which the constructor of MemoryPrefFiles sets to this
        // type's size.
        auto* c = new (f) Connection();
        c->pMethods = io();
        c->files = fs;
        c->name = std::move(name);
        c->node = std::move(node);
        c->readOnly = (flags & SQLITE_OPEN_READONLY) != 0;
        c->deleteOnClose = (flags & SQLITE_OPEN_DELETEONCLOSE) != 0 || !zName;
        if (outFlags) *outFlags = flags;
        return SQLITE_OK;
    }

    static int remove(sqlite3_vfs* vfs, const char* zName, int) {
        MemoryPrefFiles* fs = files(vfs);
        std::string scratch;
        const auto it = fs->files_.find(MemoryPrefFiles::key(zName, scratch));
        // A code of its own for a file that was not there, so that SQLite can tell it from a
        // failed delete.
        if (it == fs->files_.end()) return SQLITE_IOERR_DELETE_NOENT;
        fs->erase(it);
        return SQLITE_OK;
    }

    static int access(sqlite3_vfs* vfs, const char* zName, int flags, int* out) {
        MemoryPrefFiles* fs = files(vfs);
        std::string scratch;
        const std::string_view name = MemoryPrefFiles::key(zName, scratch);
        const bool folder = fs->folders_.contains(name);
        const auto* node = fs->find(name);
        // As the unix VFS: an empty file does not count as existing (an empty log is no log).
        if (flags == SQLITE_ACCESS_EXISTS)
            *out = folder || (node && (*node)->size() > 0);
        else
            *out = folder || node != nullptr;
        return SQLITE_OK;
    }

    static int fullPathname(sqlite3_vfs*, const char* zName, int size, char* out) {
        std::string scratch;
        const std::string_view name = MemoryPrefFiles::key(zName, scratch);
        // The terminator needs a byte too: a buffer of 8 takes a name of 7 characters and refuses
        // one of 8.
        if (static_cast<int>(name.size()) >= size) return SQLITE_CANTOPEN;
        std::memcpy(out, name.data(), name.size());
        out[name.size()] = '\0';
        return SQLITE_OK;
    }

    // Everything that is not a file is the machine's.
    static void* dlOpen(sqlite3_vfs*, const char* name) { return base()->xDlOpen(base(), name); }
    // These forwarders pass base() and not their own pointer, since the platform's functions
    // expect their own VFS.
    static void dlError(sqlite3_vfs*, int n, char* out) { base()->xDlError(base(), n, out); }
    static void (*dlSym(sqlite3_vfs*, void* h, const char* sym))(void) {
        return base()->xDlSym(base(), h, sym);
    }
    static void dlClose(sqlite3_vfs*, void* h) { base()->xDlClose(base(), h); }
    static int randomness(sqlite3_vfs*, int n, char* out) {
        return base()->xRandomness(base(), n, out);
    }
    static int sleep(sqlite3_vfs*, int us) { return base()->xSleep(base(), us); }
    static int currentTime(sqlite3_vfs*, double* t) { return base()->xCurrentTime(base(), t); }
    static int lastError(sqlite3_vfs*, int n, char* out) {
        // A VFS may leave this method out, and 0 then stands for no error.
        return base()->xGetLastError ? base()->xGetLastError(base(), n, out) : 0;
    }
    static int currentTimeInt64(sqlite3_vfs*, sqlite3_int64* t) {
        return base()->xCurrentTimeInt64(base(), t);
    }
};

MemoryPrefFiles::MemoryPrefFiles() : vfs_(std::make_unique<sqlite3_vfs>()) {
    // SQLite finds a VFS by name, so each object needs its own: "firelane-memory-1", then
    // "firelane-memory-2".
    static int count = 0;
    vfsName_ = "firelane-memory-" + std::to_string(++count);
    sqlite3_vfs& v = *vfs_;
    v.iVersion = 2;
    v.szOsFile = sizeof(Connection);
    v.mxPathname = 1024;
    // SQLite keeps this pointer and pAppData, so while registered neither the string may change
    // nor the object move.
    v.zName = vfsName_.c_str();
    v.pAppData = this;
    v.xOpen = MemoryVfs::open;
    v.xDelete = MemoryVfs::remove;
    v.xAccess = MemoryVfs::access;
    v.xFullPathname = MemoryVfs::fullPathname;
    v.xDlOpen = MemoryVfs::dlOpen;
    v.xDlError = MemoryVfs::dlError;
    v.xDlSym = MemoryVfs::dlSym;
    v.xDlClose = MemoryVfs::dlClose;
    v.xRandomness = MemoryVfs::randomness;
    v.xSleep = MemoryVfs::sleep;
    v.xCurrentTime = MemoryVfs::currentTime;
    v.xGetLastError = MemoryVfs::lastError;
    v.xCurrentTimeInt64 = MemoryVfs::currentTimeInt64;
    // Looks up the platform's VFS before this one joins the list, so that forwarded calls cannot
    // come back here.
    MemoryVfs::base();
    // The 0 leaves SQLite's default alone; only databases opened with this VFS's name land in
    // memory.
    sqlite3_vfs_register(vfs_.get(), 0);
}

MemoryPrefFiles::~MemoryPrefFiles() {
    sqlite3_vfs_unregister(vfs_.get());
}

// Gives the name under which a path is stored. The result points into s or into scratch, so both
// must outlive it, and two keys in use together need two scratch strings.
std::string_view MemoryPrefFiles::key(std::string_view s, std::string& scratch) {
    // Normalizing costs more than the rest of a lookup, and the store's names are normal: no
    // empty part but a leading one, no "." or "..", no '/' at the end.
    bool normal = !s.empty() && s.back() != '/';
    for (size_t at = 0; normal && at <= s.size();) {
        const size_t end = std::min(s.find('/', at), s.size());
        const std::string_view part = s.substr(at, end - at);
        // In "/a//b" the parts are "", "a" and an empty one at 3: the leading one passes, the
        // later one does not, and the path is normalized to "/a/b".
        normal = (!part.empty() || at == 0) && part != "." && part != "..";
        at = end + 1;
    }
    if (normal) return s;
    scratch = fs::path(s).lexically_normal().string();
    return scratch;
}

// Says whether the parent exists. The root and the current folder of a relative name are not in
// the set and count as present: "/x" and "x" pass, "/a/x" needs "/a".
bool MemoryPrefFiles::folderOf(std::string_view name) const {
    // A normal name: its folder is what comes before its last '/'.
    const auto slash = name.rfind('/');
    return slash == std::string_view::npos || slash == 0 ||
           folders_.contains(name.substr(0, slash));
}

// Returns the map's own entry, or null. It is good only until that entry is erased, so callers
// that go on to change the map copy the pointer first.
const std::shared_ptr<MemoryPrefFiles::Node>* MemoryPrefFiles::find(std::string_view name) const {
    const auto it = files_.find(name);
    return it == files_.end() ? nullptr : &it->second;
}

std::shared_ptr<MemoryPrefFiles::Node> MemoryPrefFiles::create(std::string_view name) {
    // Like a disk, makes no file in a missing folder or over a folder's name; callers see null.
    if (!folderOf(name) || folders_.contains(name)) return nullptr;
    auto node = newNode();
    files_.insert_or_assign(std::string(name), node);
    return node;
}

// Spare nodes were reset by erase(), so they are as good as new ones.
std::shared_ptr<MemoryPrefFiles::Node> MemoryPrefFiles::newNode() {
    if (spareNodes_.empty()) return std::make_shared<Node>();
    auto node = std::move(spareNodes_.back());
    spareNodes_.pop_back();
    return node;
}

std::unique_ptr<char[]> MemoryPrefFiles::region(size_t size) {
    // New or reused, a region comes out zeroed, as SQLite expects of a fresh part of the index.
    // The pool holds one size only, so any other is allocated.
    if (size != spareSize_ || spare_.empty()) return std::unique_ptr<char[]>(new char[size]());
    auto r = std::move(spare_.back());
    spare_.pop_back();
    std::memset(r.get(), 0, size);
    return r;
}

void MemoryPrefFiles::recycle(Node& node) {
    // All spares share spareSize_: when regions of another size come in, the old ones are dropped
    // so that region() cannot hand out a block of the wrong length.
    if (!node.regions.empty() && spareSize_ != static_cast<size_t>(node.regionSize)) {
        spare_.clear();
        spareSize_ = static_cast<size_t>(node.regionSize);
    }
    for (auto& r : node.regions) spare_.push_back(std::move(r));
    node.regions.clear();
    node.regionSize = 0;
    node.bytes.clear();
}

void MemoryPrefFiles::put(const fs::path& p, std::string_view bytes) {
    std::string scratch;
    const std::string name(key(p.native(), scratch));
    std::error_code ec;
    createFolders(fs::path(name).parent_path(), ec);
    // A new node and not an overwrite, so a connection open on the old file keeps its own bytes
    // and locks.
    auto node = newNode();
    node->bytes.assign(bytes);
    files_.insert_or_assign(name, std::move(node));
}

const std::string* MemoryPrefFiles::get(const fs::path& p) const {
    std::string scratch;
    const auto* node = find(key(p.native(), scratch));
    // Null when there is no such file. The pointer is into the node and does not keep it alive.
    return node ? &(*node)->bytes : nullptr;
}

std::vector<std::string> MemoryPrefFiles::names() const {
    std::vector<std::string> out;
    for (const auto& [name, node] : files_) out.push_back(name);
    // The slash marks folders, so an empty one shows up too and cannot be mistaken for a file.
    for (const auto& name : folders_) out.push_back(name + "/");
    std::sort(out.begin(), out.end());
    return out;
}

// Takes a name out of the map and returns the next entry, so that loops can erase as they go.
MemoryPrefFiles::Files::iterator MemoryPrefFiles::erase(Files::iterator it) {
    // A file no connection holds any more; an open one lives on with its connections.
    if (it->second.use_count() == 1) {
        Node& n = *it->second;
        recycle(n);
        // A spare must not bring old locks along: a leftover writer or count would make the next
        // file of that node look busy.
        n.shared = n.mappers = 0;
        n.writer = nullptr;
        std::fill(std::begin(n.shmShared), std::end(n.shmShared), 0);
        std::fill(std::begin(n.shmExclusive), std::end(n.shmExclusive), nullptr);
        constexpr size_t kSpareNodes = 16;
        // The node moves to the pool here and leaves an empty pointer in the map, whose entry goes
        // just below. Beyond 16 spares it is simply freed.
        if (spareNodes_.size() < kSpareNodes) spareNodes_.push_back(std::move(it->second));
    }
    return files_.erase(it);
}

void MemoryPrefFiles::clear() {
    // Goes through erase() so that nodes return to the pool; files still open live on without a
    // name.
    for (auto it = files_.begin(); it != files_.end();) it = erase(it);
    folders_.clear();
}

const char* MemoryPrefFiles::sqliteVfs() const {
    return vfsName_.c_str();
}

// A missing path is an answer and not an error, so ec stays clear.
fs::file_type MemoryPrefFiles::status(const fs::path& p, std::error_code& ec) const {
    ec.clear();
    std::string scratch;
    const std::string_view name = key(p.native(), scratch);
    if (files_.contains(name)) return fs::file_type::regular;
    // The root, and the current folder of a relative name.
    if (folders_.contains(name) || name == "/" || name == "." || name.empty())
        return fs::file_type::directory;
    return fs::file_type::not_found;
}

bool MemoryPrefFiles::present(const fs::path& p) const {
    std::error_code ec;
    return status(p, ec) != fs::file_type::not_found;
}

bool MemoryPrefFiles::reachable(const fs::path& p) const {
    // There are no links or permissions here, so being present, reachable and writable come to the
    // same.
    return present(p);
}

bool MemoryPrefFiles::writable(const fs::path& p) const {
    return present(p);
}

std::uintmax_t MemoryPrefFiles::size(const fs::path& p, std::error_code& ec) const {
    ec.clear();
    std::string scratch;
    if (const auto* node = find(key(p.native(), scratch))) return (*node)->size();
    ec = std::make_error_code(present(p) ? std::errc::is_a_directory
                                         : std::errc::no_such_file_or_directory);
    // The same value std::filesystem::file_size returns on failure; ec tells a folder from a
    // missing path.
    return static_cast<std::uintmax_t>(-1);
}

std::string MemoryPrefFiles::read(const fs::path& p, std::size_t limit) const {
    std::string scratch;
    const auto* node = find(key(p.native(), scratch));
    // A limit beyond the end gives the whole file. A "-shm" file reads as empty, since its content
    // is in regions.
    return node ? (*node)->bytes.substr(0, limit) : std::string();
}

std::optional<std::uintmax_t> MemoryPrefFiles::freeBytes(const fs::path&) const {
    return std::nullopt;
}

void MemoryPrefFiles::rename(const fs::path& from, const fs::path& to, std::error_code& ec) {
    ec.clear();
    std::string scratchA, scratchB;
    const std::string a(key(from.native(), scratchA)), b(key(to.native(), scratchB));
    const auto* found = find(a);
    auto node = found ? *found : nullptr;
    const bool folder = !node && folders_.contains(a);
    const auto fail = [&](std::errc e) { ec = std::make_error_code(e); };
    if (!node && !folder)
        fail(std::errc::no_such_file_or_directory);
    else if (!folderOf(b))
        fail(std::errc::no_such_file_or_directory);
    else if (node && folders_.contains(b))
        fail(std::errc::is_a_directory);
    else if (folder && files_.contains(b))
        fail(std::errc::not_a_directory);
    else if (folder && b.starts_with(a + "/"))
        fail(std::errc::invalid_argument);
    // Comes after the checks, so renaming a missing path to itself still fails, while an existing
    // one is left untouched.
    if (ec || a == b) return;
    if (node) {
        // Erased from the map directly: the node is held by the local pointer and goes on under
        // the new name. Only a file already at the target goes through erase(), as that one is
        // being replaced.
        files_.erase(a);
        if (const auto it = files_.find(b); it != files_.end()) erase(it);
        files_.insert_or_assign(b, std::move(node));
        return;
    }
    // A folder moves with everything in it.
    const std::string inside = a + "/";
    const auto under = [&](const std::string& name) { return name.starts_with(inside); };
    // Names are sorted, so everything in a folder stands together from "/b/" on and the first
    // entry there shows whether it is empty. Searching from "/b" would not do, as "/b-x" sorts in
    // between. An existing empty target folder is accepted.
    const auto target = folders_.lower_bound(b + "/");
    const auto targetFile = files_.lower_bound(b + "/");
    if ((target != folders_.end() && target->starts_with(b + "/")) ||
        (targetFile != files_.end() && targetFile->first.starts_with(b + "/"))) {
        fail(std::errc::directory_not_empty);
        return;
    }
    Files moved;
    for (auto it = files_.lower_bound(inside); it != files_.end() && under(it->first);) {
        // Moving "/a" to "/b" turns "/a/x" into "/b" plus "/x". The nodes themselves move, so open
        // connections keep their files.
        moved[b + it->first.substr(a.size())] = std::move(it->second);
        it = files_.erase(it);
    }
    // Nothing lies under the target, as checked above, so no name clashes and every entry is taken
    // over.
    files_.merge(moved);
    // Starts with the target itself; if that folder exists already, the merge leaves it as it is.
    std::set<std::string, std::less<>> movedFolders{b};
    for (auto it = folders_.lower_bound(inside); it != folders_.end() && under(*it);) {
        movedFolders.insert(b + it->substr(a.size()));
        it = folders_.erase(it);
    }
    folders_.erase(a);
    folders_.merge(movedFolders);
}

void MemoryPrefFiles::copy(const fs::path& from, const fs::path& to, std::error_code& ec) {
    ec.clear();
    std::string scratchA, scratchB;
    const std::string_view a = key(from.native(), scratchA), b = key(to.native(), scratchB);
    const auto* node = find(a);
    if (!node)
        ec = std::make_error_code(folders_.contains(a) ? std::errc::is_a_directory
                                                       : std::errc::no_such_file_or_directory);
    else if (present(b))
        ec = std::make_error_code(std::errc::file_exists);
    else if (!folderOf(b))
        ec = std::make_error_code(std::errc::no_such_file_or_directory);
    if (ec) return;
    // Only the bytes are copied: locks and index regions belong to the connections of the source.
    auto copy = newNode();
    copy->bytes = (*node)->bytes;
    files_.insert_or_assign(std::string(b), std::move(copy));
}

void MemoryPrefFiles::remove(const fs::path& p, std::error_code& ec) {
    ec.clear();
    std::string scratch;
    const std::string name(key(p.native(), scratch));
    if (const auto it = files_.find(name); it != files_.end()) {
        erase(it);
        return;
    }
    // Removing what is not there is no error, as with std::filesystem::remove.
    if (!folders_.contains(name)) return;
    const std::string inside = name + "/";
    const auto file = files_.lower_bound(inside);
    const auto folder = folders_.lower_bound(inside);
    if ((file != files_.end() && file->first.starts_with(inside)) ||
        (folder != folders_.end() && folder->starts_with(inside)))
        ec = std::make_error_code(std::errc::directory_not_empty);
    else
        folders_.erase(name);
}

void MemoryPrefFiles::createFolders(const fs::path& p, std::error_code& ec) {
    ec.clear();
    std::string scratch;
    const std::string_view name = key(p.native(), scratch);
    // Every folder on the way down: "/a", "/a/b"... (the root and "." exist already).
    for (size_t at = 0; at <= name.size();) {
        const size_t end = std::min(name.find('/', at), name.size());
        const std::string_view folder = name.substr(0, end);
        at = end + 1;
        if (folder.empty() || folder == "/" || folder == ".") continue;
        if (files_.contains(folder)) {
            ec = std::make_error_code(std::errc::not_a_directory);
            return;
        }
        if (!folders_.contains(folder)) folders_.emplace(folder);
    }
}

void MemoryPrefFiles::removeAll(const fs::path& p) {
    std::string scratch;
    const std::string name(key(p.native(), scratch)), inside = name + "/";
    // The path may be a file or a folder, and both are tried; a missing one is passed over
    // silently.
    if (const auto it = files_.find(name); it != files_.end()) erase(it);
    folders_.erase(name);
    for (auto it = files_.lower_bound(inside); it != files_.end() && it->first.starts_with(inside);)
        it = erase(it);
    for (auto it = folders_.lower_bound(inside); it != folders_.end() && it->starts_with(inside);)
        it = folders_.erase(it);
}

fs::path MemoryPrefFiles::makeScratchFolder() {
    // The counter never repeats within this object, so each call gets a new folder; "/.scratch" is
    // made along with the first.
    const fs::path dir = "/.scratch/firelane-prefs-" + std::to_string(++scratch_);
    std::error_code ec;
    createFolders(dir, ec);
    return ec ? fs::path() : dir;
}

} // namespace fl
