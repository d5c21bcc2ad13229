#include "documents/win/resutil.h"

#include <windows.h>

#include "rt/os_handle.h"
#include "rt/text.h"

// Names of files, modules and resources are the program's Windows-1251 text: they go to the W
// functions, converted from code page 1251 explicitly, so that they work on any Windows locale.
namespace {

using rt::os::Handle;

// Adds or replaces one resource (language neutral) in an executable, keeping the others.
// 0, or the step that failed: 1 begin, 2 update (then nothing is committed), 3 commit.
int update_resource(const std::string& exe, const std::string& name, const std::string& type, void* data,
                    DWORD size) {
  HANDLE update = BeginUpdateResourceW(rt::to_wide(exe).c_str(), FALSE);
  if (!update) return 1;
  if (!UpdateResourceW(update, rt::to_wide(type).c_str(), rt::to_wide(name).c_str(),
                       MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), data, size)) {
    EndUpdateResourceW(update, TRUE);  // discarded
    return 2;
  }
  if (!EndUpdateResourceW(update, FALSE)) return 3;
  return 0;
}

}  // namespace

int RESTOFILE(const std::optional<std::string>& cModule, const std::string& cResName,
              const std::string& cResType, const std::string& cFile) {
  HMODULE module = nullptr;
  bool loaded = false;
  if (cModule) {
    // As data, not as code: nothing of it runs, and a program file of another bitness loads too.
    module = LoadLibraryExW(rt::to_wide(*cModule).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return 1;
    loaded = true;
  } else {
    module = GetModuleHandleW(nullptr);
  }
  struct Release {
    HMODULE m;
    bool on;
    ~Release() {
      if (on) FreeLibrary(m);
    }
  } release{module, loaded};

  HRSRC info = FindResourceW(module, rt::to_wide(cResName).c_str(), rt::to_wide(cResType).c_str());
  if (!info) return 2;
  HGLOBAL res = LoadResource(module, info);
  if (!res) return 3;
  DWORD size = SizeofResource(module, info);
  if (size == 0) return 4;
  const void* bytes = LockResource(res);
  if (!bytes) return 5;
  Handle file(CreateFileW(rt::to_wide(cFile).c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.ok()) return 6;
  DWORD written = 0;
  if (!WriteFile(file.get(), bytes, size, &written, nullptr) || written != size) return 7;
  // An older, longer file would otherwise keep its tail after the resource's bytes.
  if (!SetEndOfFile(file.get())) return 7;
  return 0;
}

int FILETORES(const std::string& cExeFile, const std::string& cResName, const std::string& cResType,
              const std::string& cFile) {
  Handle file(CreateFileW(rt::to_wide(cFile).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.ok()) return 1;
  DWORD size = GetFileSize(file.get(), nullptr);
  if (size == 0 || size == INVALID_FILE_SIZE) return 2;
  HGLOBAL block = GlobalAlloc(GPTR, size);  // zero-filled
  if (!block) return 3;
  struct Free {
    HGLOBAL b;
    ~Free() { GlobalFree(b); }
  } free_block{block};
  DWORD read = 0;
  if (!ReadFile(file.get(), block, size, &read, nullptr) || read != size) return 3;
  switch (update_resource(cExeFile, cResName, cResType, block, size)) {
    case 0:
      return 0;
    case 1:
      return 4;
    case 2:
      return 5;
    default:
      return 6;
  }
}

int TEXTTORES(const std::string& cExeFile, const std::string& cResName, const std::string& cResType,
              const std::string& cText) {
  return update_resource(cExeFile, cResName, cResType, const_cast<char*>(cText.data()),
                         static_cast<DWORD>(cText.size()));
}

std::string GETRESSTRING(int nId) {
  char buf[256] = {};
  int n = LoadStringA(GetModuleHandleA(nullptr), static_cast<UINT>(nId), buf, sizeof buf);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}
