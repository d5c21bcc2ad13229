// Test helper: holds a lock on the whole file of an inherited handle, as another user of a shared
// table would.  lock_holder <handle> <locked-event> <release-event>
// Locks, signals <locked-event>, waits for <release-event> (at most 60 s), unlocks and ends.
#include <windows.h>

#include <cstdlib>

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) return 2;
  HANDLE file = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(_wcstoi64(argv[1], nullptr, 10)));
  HANDLE locked = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[2]);
  HANDLE release = OpenEventW(SYNCHRONIZE, FALSE, argv[3]);
  if (!locked || !release) return 3;
  OVERLAPPED ov{};
  if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &ov)) return 4;
  SetEvent(locked);
  WaitForSingleObject(release, 60000);
  OVERLAPPED ov2{};
  UnlockFileEx(file, 0, MAXDWORD, MAXDWORD, &ov2);
  return 0;
}
