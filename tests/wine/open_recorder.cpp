// Stands in for the word processor in the test prefix: the RTF file association points here.
// Appends one line to the file named by KORVELL_OPEN_LOG: the file it was given, the show
// command it was started with and its working folder, separated by tabs (UTF-16 as UTF-8).
#include <windows.h>
#include <shellapi.h>

#include <string>

namespace {
std::string utf8(const std::wstring& w) {
  int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}
}  // namespace

int main() {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::wstring file = argc > 1 ? argv[1] : L"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  GetStartupInfoW(&si);
  int show = (si.dwFlags & STARTF_USESHOWWINDOW) ? si.wShowWindow : -1;
  wchar_t folder[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, folder);
  wchar_t log[MAX_PATH] = {};
  if (!GetEnvironmentVariableW(L"KORVELL_OPEN_LOG", log, MAX_PATH)) return 2;
  std::string line = utf8(file) + "\t" + std::to_string(show) + "\t" + utf8(folder) + "\n";
  HANDLE h = CreateFileW(log, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 3;
  DWORD written = 0;
  WriteFile(h, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(h);
  return 0;
}
