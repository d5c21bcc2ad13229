#include "harness.h"

#include "rt/text.h"

namespace harness {

void KitTest::SetUp() {
  kit::script::reset();
  kit::set_end_hook([this](int code) { ends.push_back(code); });
  kit::set_shell_open_hook([this](HWND, const std::string& file) { opened.push_back(file); });
}

void KitTest::TearDown() {
  EXPECT_EQ(kit::script::pending(), 0u) << "scripted steps that never ran";
  kit::script::reset();
  kit::set_end_hook({});
  kit::set_shell_open_hook({});
  kit::set_screen_hook({});
  kit::set_work_area_hook({});
  kit::set_program_folder_hook({});
  EXPECT_TRUE(kit::window_names().empty()) << "windows left open";
}

namespace {
void remove_tree(const std::wstring& path) {
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((path + L"\\*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      std::wstring n = fd.cFileName;
      if (n == L"." || n == L"..") continue;
      std::wstring p = path + L"\\" + n;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        remove_tree(p);
      else
        DeleteFileW(p.c_str());
    } while (FindNextFileW(h, &fd));
    FindClose(h);
  }
  RemoveDirectoryW(path.c_str());
}
}  // namespace

std::string scratch_folder(const std::string& name) {
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  std::wstring path = std::wstring(tmp) + L"korvell-" + kit::wide(name);
  remove_tree(path);
  CreateDirectoryW(path.c_str(), nullptr);
  return kit::narrow(path);
}

bool exists(const std::string& path) {
  return GetFileAttributesW(kit::wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string screenshot(HWND hwnd, const std::string& name) {
  std::string dir = KORVELL_BINARY_DIR "/screenshots";
  CreateDirectoryA(dir.c_str(), nullptr);
  std::string path = dir + "/" + name + ".png";
  EXPECT_TRUE(kit::save_png(hwnd, path)) << path;
  return path;
}

std::string utf8(const std::string& cp1251) { return rt::to_utf8(cp1251); }

std::wstring windows_path(std::string path) {
  if (!path.empty() && path[0] == '/') {  // a path of the build machine, seen through drive Z:
    for (char& c : path)
      if (c == '/') c = '\\';
    path = "Z:" + path;
  }
  return kit::wide(path);
}

}  // namespace harness

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
