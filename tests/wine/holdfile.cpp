// Another program that holds a file: opens it with no sharing, signals the named event given as
// the second argument, and keeps the file open until the event named third is signalled.
//   holdfile.exe <file> <ready-event> <release-event>
#include <windows.h>
#include <shellapi.h>

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argc < 4) return 2;
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, argv[2]);
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, argv[3]);
  HANDLE f = CreateFileW(argv[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return 3;
  SetEvent(ready);
  WaitForSingleObject(release, 60000);
  CloseHandle(f);
  return 0;
}
