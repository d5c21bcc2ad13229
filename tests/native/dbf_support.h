// Shared by the table engine's tests: a fresh folder per test and raw file access.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dbf/dbf.h"

namespace dbftest {

inline std::string read_file(const std::string& path) {
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::uint32_t le32_at(const std::string& s, std::size_t at) {
  auto b = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + i])); };
  return b(0) | (b(1) << 8) | (b(2) << 16) | (b(3) << 24);
}

#ifndef _WIN32
// The records an independent reader lists (dbfread reads up to the end-of-file byte, not by the
// header's count), deleted ones left out; -1 when it could not read the file.
inline int dbfread_count(const std::string& path) {
  std::string cmd = "/usr/bin/python3 -c \"import dbfread,sys; "
                    "print(len(list(dbfread.DBF(sys.argv[1], encoding='cp1251'))))\" '" +
                    path + "' 2>/dev/null";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return -1;
  char buf[64] = {};
  std::size_t n = std::fread(buf, 1, sizeof buf - 1, p);
  if (::pclose(p) != 0 || n == 0) return -1;
  return std::atoi(buf);
}
#endif

// A folder of its own under the system's temporary folder, removed afterwards.
class DbfFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> n{0};
    auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
    dir_ = std::filesystem::temp_directory_path() /
           ("korvell-dbf-" + std::to_string(tick % 1000000007) + "-" + std::to_string(n++));
    std::filesystem::create_directories(dir_);
    folder = dir_.string() + static_cast<char>(std::filesystem::path::preferred_separator);
  }
  void TearDown() override {
    ws.close_all();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    return names;
  }

  std::filesystem::path dir_;
  std::string folder;  // ends with the separator
  dbf::Workspace ws;
};

}  // namespace dbftest
