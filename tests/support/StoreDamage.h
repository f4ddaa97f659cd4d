#pragma once
// Helpers for the store's damage and crash tests: a session killed after saving, a snapshot of a
// folder, and running code without the right to write where root may write anyway.
#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"
#include "tests/support/KillHarness.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fl::test {

inline std::string fileBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A session that saves what `frames` writes and is then killed: its log stays beside the file.
inline void crashAfter(const std::filesystem::path& db,
                       const std::function<void(PrefStore&)>& frames) {
    killWhere([&](const std::function<void()>& killHere) {
        Log::setQuiet(true);
        auto s = PrefStore::open(db);
        frames(*s);
        s->flush();
        killHere();
    });
}

// Every name in a folder with its bytes ("<folder>" for a folder): what a viewer must not change.
inline std::map<std::string, std::string> snapshot(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> out;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        out["<not a folder>"] = fs::exists(dir, ec) ? fileBytes(dir) : "<absent>";
        return out;
    }
    for (const auto& e : fs::directory_iterator(dir))
        out[e.path().filename().string()] = e.is_directory() ? "<folder>" : fileBytes(e.path());
    return out;
}

// Makes `folder` and its files read-only, then runs `body` in a child process that cannot write
// there: as user "nobody" when the test runs as root (root writes anywhere). The folders above
// are opened for reading on the way. Returns the body's result (its exit status).
inline int withoutWriteRights(const std::filesystem::path& folder,
                              const std::function<int()>& body) {
    namespace fs = std::filesystem;
    using P = fs::perms;
    const P readable = P::owner_read | P::group_read | P::others_read;
    const P enterable = P::owner_exec | P::group_exec | P::others_exec;
    std::error_code ec;
    for (fs::path p = folder.parent_path(); !p.empty() && p != p.root_path(); p = p.parent_path())
        fs::permissions(p, readable | enterable, fs::perm_options::add, ec);
    for (const auto& e : fs::directory_iterator(folder))
        if (!e.is_directory()) fs::permissions(e.path(), readable, ec);
    fs::permissions(folder, readable | enterable, ec);
    const pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(90);
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    fs::permissions(folder, P::owner_all, fs::perm_options::add, ec);
    for (const auto& e : fs::directory_iterator(folder))
        fs::permissions(e.path(), P::owner_read | P::owner_write, fs::perm_options::add, ec);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

} // namespace fl::test
