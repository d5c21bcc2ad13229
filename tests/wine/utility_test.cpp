// The resource and lock utilities under Wine: resources stored into and read back from copies of
// the real program files (this build's and the 32-bit one), the string table, and table locks
// refused while another process holds one.
#include <algorithm>
#include <fstream>
#include <iterator>

#include "dbf/dbf.h"
#include "documents/win/resutil.h"
#include "harness.h"
#include "rt/sysbox.h"
#include "rt/text.h"
#include "store/storeutil.h"

using harness::windows_path;

namespace {

std::string read_all(const std::string& path) {
  std::ifstream in(windows_path(path).c_str(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
void write_all(const std::string& path, const std::string& bytes) {
  std::ofstream out(windows_path(path).c_str(), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A resource of a module loaded as data, or nullopt when it has none.
std::optional<std::string> resource_of(const std::string& module, const char* name, const char* type) {
  HMODULE m = LoadLibraryExW(rt::to_wide(module).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!m) return std::nullopt;
  std::optional<std::string> out;
  if (HRSRC r = FindResourceA(m, name, type)) {
    const char* p = static_cast<const char*>(LockResource(LoadResource(m, r)));
    out = std::string(p, SizeofResource(m, r));
  }
  FreeLibrary(m);
  return out;
}

struct ProgramFile {
  const char* label;
  const char* path;
};

class ResourceRoundTrip : public ::testing::TestWithParam<ProgramFile> {};

}  // namespace

TEST_P(ResourceRoundTrip, FileAndTextStoredInACopyOfTheProgramComeBackByteForByte) {
  const ProgramFile& p = GetParam();
  ASSERT_NE(GetFileAttributesW(windows_path(p.path).c_str()), INVALID_FILE_ATTRIBUTES)
      << p.path << " is missing: build it first (scripts/test.sh builds both)";
  std::string dir = harness::scratch_folder(std::string("res-") + p.label);
  std::string exe = dir + "\\Копия программы.exe";
  ASSERT_TRUE(CopyFileW(windows_path(p.path).c_str(), rt::to_wide(exe).c_str(), FALSE));
  std::string manifest = resource_of(exe, "#1", "#24").value_or("");
  ASSERT_FALSE(manifest.empty());

  std::string blob("\x00\x1A\xFF" "binary\r\n\x00 Тест", 17);
  for (int i = 0; i < 5000; ++i) blob += static_cast<char>(i * 7);
  write_all(dir + "\\blob.bin", blob);
  EXPECT_EQ(FILETORES(exe, "BLOB", "DATA", dir + "\\blob.bin"), 0);
  EXPECT_EQ(TEXTTORES(exe, "NOTE", "TXT", "Шаблон реестра"), 0);
  // A second store of the same name and type replaces the first.
  EXPECT_EQ(TEXTTORES(exe, "#7", "TXT", "first"), 0);
  EXPECT_EQ(TEXTTORES(exe, "#7", "TXT", "second"), 0);

  EXPECT_EQ(resource_of(exe, "NOTE", "TXT"), std::optional<std::string>("Шаблон реестра")) << "no closing NUL";
  EXPECT_EQ(resource_of(exe, "#7", "TXT"), std::optional<std::string>("second"));
  EXPECT_EQ(resource_of(exe, "#1", "#24"), std::optional<std::string>(manifest)) << "other resources are kept";
  EXPECT_TRUE(resource_of(exe, "MAIN", "#14").has_value()) << "the icon is kept";

  // Back into a file; an older, longer file is cut to the resource's size.
  write_all(dir + "\\out.bin", std::string(blob.size() * 2, 'x'));
  EXPECT_EQ(RESTOFILE(exe, "BLOB", "DATA", dir + "\\out.bin"), 0);
  EXPECT_TRUE(read_all(dir + "\\out.bin") == blob) << "the resource's bytes, and nothing after them";
  EXPECT_EQ(RESTOFILE(exe, "note", "txt", dir + "\\Текст.txt"), 0) << "names without regard to case";
  EXPECT_EQ(read_all(dir + "\\Текст.txt"), "Шаблон реестра");

  // The program as changed still loads as a program file.
  EXPECT_EQ(RESTOFILE(exe, "#1", "#24", dir + "\\manifest.xml"), 0);
  EXPECT_EQ(read_all(dir + "\\manifest.xml"), manifest);
}

INSTANTIATE_TEST_SUITE_P(Programs, ResourceRoundTrip,
                         ::testing::Values(ProgramFile{"this-build", KORVELL_PROGRAM},
                                           ProgramFile{"32-bit", KORVELL_PROGRAM32}),
                         [](const auto& info) { return info.index == 0 ? "ThisBuild" : "Program32"; });

TEST(ResourceUtilities, EachFailingStepHasItsOwnCode) {
  std::string dir = harness::scratch_folder("res-fail");
  std::string exe = dir + "\\korvell.exe";
  ASSERT_TRUE(CopyFileW(windows_path(KORVELL_PROGRAM).c_str(), rt::to_wide(exe).c_str(), FALSE));
  // RESTOFILE: a module that cannot be loaded; a resource that does not exist (no file is made).
  EXPECT_EQ(RESTOFILE(dir + "\\missing.exe", "MAIN", "#14", dir + "\\a.bin"), 1);
  EXPECT_EQ(RESTOFILE(exe, "NOSUCH", "DATA", dir + "\\a.bin"), 2);
  EXPECT_FALSE(harness::exists(dir + "\\a.bin"));
  EXPECT_EQ(RESTOFILE(exe, "MAIN", "#14", dir + "\\no folder\\a.bin"), 6);
  // FILETORES: a missing and an empty input file.
  EXPECT_EQ(FILETORES(exe, "X", "DATA", dir + "\\missing.bin"), 1);
  write_all(dir + "\\empty.bin", "");
  EXPECT_EQ(FILETORES(exe, "X", "DATA", dir + "\\empty.bin"), 2);
  // An executable that is not there.
  write_all(dir + "\\one.bin", "1");
  EXPECT_EQ(FILETORES(dir + "\\missing.exe", "X", "DATA", dir + "\\one.bin"), 4);
  EXPECT_EQ(TEXTTORES(dir + "\\missing.exe", "X", "DATA", "1"), 1);
  EXPECT_FALSE(resource_of(exe, "X", "DATA").has_value());
}

TEST(ResourceUtilities, WithoutAModuleTheProgramsOwnFileIsRead) {
  std::string dir = harness::scratch_folder("res-own");
  // This test program carries the program's resources.
  EXPECT_EQ(RESTOFILE(std::nullopt, "#1", "#24", dir + "\\manifest.xml"), 0);
  EXPECT_EQ(read_all(dir + "\\manifest.xml"), read_all(KORVELL_SOURCE_DIR "/resources/korvell.manifest"));
}

TEST(ResourceUtilities, TheProgramHasNoStringTable) {
  for (int id : {0, 1, 7, 100, 65535}) EXPECT_EQ(GETRESSTRING(id), "") << id;
}

// ------------------------------------------------------------------------------------------------
// LOCKTABLE against a lock that another process holds.

namespace {

// This process's handle of an open file, found by the file's name.
HANDLE handle_of(const std::string& file_name) {
  std::wstring want = rt::to_wide(rt::upper_ascii(file_name));
  for (ULONG_PTR v = 4; v < 0x10000; v += 4) {
    HANDLE h = reinterpret_cast<HANDLE>(v);
    if (GetFileType(h) != FILE_TYPE_DISK) continue;
    wchar_t path[MAX_PATH * 2];
    DWORD n = GetFinalPathNameByHandleW(h, path, MAX_PATH * 2, 0);
    if (n == 0 || n >= MAX_PATH * 2) continue;
    std::wstring p(path, n);
    std::transform(p.begin(), p.end(), p.begin(), ::towupper);
    if (p.size() >= want.size() && p.compare(p.size() - want.size(), want.size(), want) == 0 &&
        p[p.size() - want.size() - 1] == L'\\')
      return h;
  }
  return nullptr;
}

// Whether this process can take a lock on the file through its own handle now (and gives it back).
bool free_to_lock(HANDLE h) {
  OVERLAPPED ov{};
  if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &ov)) return false;
  OVERLAPPED ov2{};
  UnlockFileEx(h, 0, MAXDWORD, MAXDWORD, &ov2);
  return true;
}

class LockElsewhere : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = harness::scratch_folder("locks");
    for (const char* t : {"lockplt", "lockpayer", "lockrecip"}) {
      dbf::create_table(dir + "\\" + t, {{"ID_", dbf::FieldType::Character, 6}});
      dbf::workspace().open(dir + "\\" + t, std::string(t).substr(4), dbf::Access::ReadWrite);
    }
    previous = rt::set_sysbox_handler([this](rt::SysBox kind, const std::string& title, const std::string& text) {
      boxes.push_back(title + "|" + text);
      return kind == rt::SysBox::Stop;
    });
  }
  void TearDown() override {
    rt::set_sysbox_handler(previous);
    dbf::workspace().close_all();
  }
  std::string dir;
  std::vector<std::string> boxes;
  rt::SysBoxHandler previous;
};

}  // namespace

TEST_F(LockElsewhere, RefusedWhileAnotherProcessHoldsALockAndGrantedAfter) {
  HANDLE payer = handle_of("lockpayer.dbf"), plt = handle_of("lockplt.dbf");
  ASSERT_TRUE(payer && plt);
  // Another process gets the payer table's file and locks it.
  HANDLE inherited = nullptr;
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), payer, GetCurrentProcess(), &inherited, 0, TRUE,
                              DUPLICATE_SAME_ACCESS));
  HANDLE locked = CreateEventW(nullptr, TRUE, FALSE, L"korvell-test-locked");
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, L"korvell-test-release");
  std::wstring cmd = L"\"" + windows_path(LOCK_HOLDER) + L"\" " +
                     std::to_wstring(reinterpret_cast<INT_PTR>(inherited)) +
                     L" korvell-test-locked korvell-test-release";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi));
  CloseHandle(inherited);
  ASSERT_EQ(WaitForSingleObject(locked, 30000), WAIT_OBJECT_0);

  DWORD start = GetTickCount();
  EXPECT_FALSE(LOCKTABLE({"PLT", "PAYER", "RECIP"}, 3));
  EXPECT_GE(GetTickCount() - start, 290u) << "100 ms after each of the three attempts";
  EXPECT_EQ(boxes, std::vector<std::string>{"Stop|Операция заблокирована другим пользователем. Повторите!"});
  EXPECT_TRUE(free_to_lock(plt)) << "the lock on the first table was released";

  SetEvent(release);
  ASSERT_EQ(WaitForSingleObject(pi.hProcess, 30000), WAIT_OBJECT_0);
  DWORD code = 99;
  GetExitCodeProcess(pi.hProcess, &code);
  EXPECT_EQ(code, 0u);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  CloseHandle(locked);
  CloseHandle(release);

  boxes.clear();
  EXPECT_TRUE(LOCKTABLE({"PLT", "PAYER", "RECIP"}));
  EXPECT_TRUE(boxes.empty());
  EXPECT_FALSE(free_to_lock(plt)) << "the locks stay held";
  EXPECT_FALSE(free_to_lock(payer));
  // The table is still read and written through its own handle while locked.
  dbf::Table& t = dbf::workspace().get("PAYER");
  t.append(t.blank_record()
      .set("ID_", "000001"));
  EXPECT_EQ(IDONLAST("PAYER", 6), "000002");
}
