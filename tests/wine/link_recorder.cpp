// Test helper registered in the test prefix as the program that opens web links: writes the
// address it was given, as UTF-8, to link_recorder.txt beside itself and ends.
#include <windows.h>

#include <string>

int wmain(int argc, wchar_t** argv) {
  wchar_t self[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring out(self, n);
  out = out.substr(0, out.find_last_of(L'\\') + 1) + L"link_recorder.txt";
  std::wstring arg = argc > 1 ? argv[1] : L"";
  int bytes = WideCharToMultiByte(CP_UTF8, 0, arg.c_str(), static_cast<int>(arg.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, arg.c_str(), static_cast<int>(arg.size()), utf8.data(), bytes, nullptr, nullptr);
  // Written under another name and then renamed, so that a reader never sees half of it.
  std::wstring part = out + L".part";
  HANDLE f = CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  WriteFile(f, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
  CloseHandle(f);
  return MoveFileExW(part.c_str(), out.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
