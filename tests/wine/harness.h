// Shared pieces of the Windows tests: the end of the run recorded instead of ending the
// process, the shell's "open" verb recorded instead of launched, scratch folders, and
// screenshots into the build folder.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/kit.h"
#include "screenshot.h"
#include "script.h"

namespace harness {

// Installs the recording hooks for the life of a test and checks that every scripted step ran.
class KitTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::vector<int> ends;            // exit codes passed to the end of the run
  std::vector<std::string> opened;  // files handed to the shell's "open" verb
};

// A new empty folder under the system's temporary folder (Windows path, no trailing "\").
std::string scratch_folder(const std::string& name);
bool exists(const std::string& path);
// Saves the window as build/<kind>/screenshots/<name>.png and returns the path.
std::string screenshot(HWND hwnd, const std::string& name);
std::string utf8(const std::string& cp1251);
// A path as a Windows program takes it: one of the build machine ("/...") is seen through drive Z:.
std::wstring windows_path(std::string path);

}  // namespace harness
