// Volume and drive information under Wine, against drives that tests/wine/drives.sh sets up in
// the prefix's drive configuration: P: a fixed disk with a known serial number and label, Q: a
// CD-ROM, R: a network drive; W: is not mapped.
#include "harness.h"
#include "store/win/storeutil_win.h"

TEST(DriveKind, AsTheDriveConfigurationSays) {
  EXPECT_EQ(GETDRIVEKIND("P:\\"), 3);  // fixed
  EXPECT_EQ(GETDRIVEKIND("Q:\\"), 5);  // CD-ROM
  EXPECT_EQ(GETDRIVEKIND("R:\\"), 4);  // network
  EXPECT_EQ(GETDRIVEKIND("W:\\"), 1);  // no such root
  ASSERT_TRUE(SetCurrentDirectoryW(L"Q:\\"));
  EXPECT_EQ(GETDRIVEKIND(), 5) << "absent: the current folder's drive";
  ASSERT_TRUE(SetCurrentDirectoryW(L"P:\\"));
  EXPECT_EQ(GETDRIVEKIND(), 3);
}

TEST(VolumeInformation, SerialAndLabelOfTheVolume) {
  // 8BADF00D has its top bit set: the serial comes out negative.
  EXPECT_EQ(GETSERDISK("P:\\"), std::optional<std::int32_t>(static_cast<std::int32_t>(0x8BADF00Du)));
  ASSERT_TRUE(SetCurrentDirectoryW(L"P:\\"));
  EXPECT_EQ(GETSERDISK(), std::optional<std::int32_t>(static_cast<std::int32_t>(0x8BADF00Du)));

  std::string label = "untouched", fs = "untouched";
  std::int32_t serial = 0;
  std::int64_t max_component = 0, flags = -1;
  ASSERT_TRUE(GETVOLUMEINFORMATION("P:\\", &label, &serial, &max_component, &flags, &fs));
  EXPECT_EQ(label, "KORVELLTEST");
  EXPECT_EQ(static_cast<std::uint32_t>(serial), 0x8BADF00Du);
  EXPECT_GT(max_component, 0);
  EXPECT_FALSE(fs.empty());
  // Only the outputs given are filled.
  std::string only_label;
  EXPECT_TRUE(GETVOLUMEINFORMATION("P:\\", &only_label));
  EXPECT_EQ(only_label, "KORVELLTEST");
}

TEST(VolumeInformation, NoValueForADriveThatCannotBeRead) {
  EXPECT_EQ(GETSERDISK("W:\\"), std::nullopt);
  std::string label = "untouched";
  std::int32_t serial = 7;
  EXPECT_FALSE(GETVOLUMEINFORMATION("W:\\", &label, &serial));
  EXPECT_EQ(label, "untouched");
  EXPECT_EQ(serial, 7);
}
