/*
 * Reads volume and drive facts from Windows: GETSERDISK goes through GETVOLUMEINFORMATION and
 * keeps only the serial, while GETDRIVEKIND calls GetDriveTypeA directly and returns its number.
 */
#include "store/win/storeutil_win.h"

#include <windows.h>

bool GETVOLUMEINFORMATION(const std::optional<std::string>& cRoot, std::string* cVolumeName,
                          std::int32_t* nSerial, std::int64_t* nMaxComponentLength,
                          std::int64_t* nFileSystemFlags, std::string* cFileSystemName) {
  char label[261] = {}, fs[261] = {};
  DWORD serial = 0, max_component = 0, flags = 0;
  if (!GetVolumeInformationA(cRoot ? cRoot->c_str() : nullptr, label, sizeof label, &serial,
                             &max_component, &flags, fs, sizeof fs))
    return false;
  if (cVolumeName) *cVolumeName = label;
  // The unsigned DWORD is reinterpreted as signed, so a serial of 0x80000000 comes out as
  // -2147483648.
  if (nSerial) *nSerial = static_cast<std::int32_t>(serial);
  // Both values are unsigned 32-bit, so widening to 64 bits keeps them non-negative.
  if (nMaxComponentLength) *nMaxComponentLength = max_component;
  if (nFileSystemFlags) *nFileSystemFlags = flags;
  if (cFileSystemName) *cFileSystemName = fs;
  return true;
}

std::optional<std::int32_t> GETSERDISK(const std::optional<std::string>& cRoot) {
  std::string label, fs;
  std::int32_t serial = 0;
  std::int64_t max_component = 0, flags = 0;
  if (!GETVOLUMEINFORMATION(cRoot, &label, &serial, &max_component, &flags, &fs)) return std::nullopt;
  return serial;
}

int GETDRIVEKIND(const std::optional<std::string>& cRoot) {
  return static_cast<int>(GetDriveTypeA(cRoot ? cRoot->c_str() : nullptr));
}
