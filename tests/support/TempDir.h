#pragma once
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace fl::test {

// A fresh folder for the running test, named after it, removed with the fixture.
class TempDir {
  public:
    explicit TempDir(const std::string& prefix) {
        auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string test = info ? info->name() : "none";
        for (char& c : test)
            if (c == '/') c = '_'; // parameterised names ("Case/Level1") would nest a folder
        path_ = std::filesystem::temp_directory_path() /
                ("fl-" + prefix + "-" + std::to_string(::getpid()) + "-" + test);
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    operator const std::filesystem::path&() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& p) const { return path_ / p; }

  private:
    std::filesystem::path path_;
};

} // namespace fl::test
