// Information about a disk volume from Windows: its label, serial number, limits and file system,
// and the kind of drive. A root is a volume's root folder such as "C:\"; absent means the root of
// the current folder's drive.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

// Asks Windows (GetVolumeInformationA) about the volume of cRoot and, when it answers, fills each
// output that is given: the label, the serial number as a signed 32-bit number (a serial with the
// top bit set comes out negative), the longest file-name component, the file-system flags and the
// file system's name. False, and nothing filled, when the volume cannot be read.
bool GETVOLUMEINFORMATION(const std::optional<std::string>& cRoot, std::string* cVolumeName = nullptr,
                          std::int32_t* nSerial = nullptr, std::int64_t* nMaxComponentLength = nullptr,
                          std::int64_t* nFileSystemFlags = nullptr, std::string* cFileSystemName = nullptr);

// The volume's serial number; no value when the volume cannot be read.
std::optional<std::int32_t> GETSERDISK(const std::optional<std::string>& cRoot = std::nullopt);

// The drive type Windows (GetDriveTypeA) reports: 0 unknown, 1 no such root, 2 removable,
// 3 fixed, 4 remote, 5 CD-ROM, 6 RAM disk.
int GETDRIVEKIND(const std::optional<std::string>& cRoot = std::nullopt);
