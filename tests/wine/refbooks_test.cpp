// The reference books driven under Wine: the payer and recipient books with their editor, the
// bank chooser and deletion; the code and template books with theirs; the pick of a party and of
// a template into an order window. The sample data is written into a scratch program folder,
// the base is opened as the program opens it, and the tables are read back afterwards.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>

#include "dbf/dbf.h"
#include "harness.h"
#include "kit/buttonbox.h"
#include "kit/combo.h"
#include "kit/editbox.h"
#include "kit/flatbutton.h"
#include "kit/grid.h"
#include "kit/numedit.h"
#include "refbooks/refbooks.h"
#include "shell/shell.h"
#include "rt/text.h"
#include "common/globals.h"
#include "store/opendata.h"
#include "tools/sample_data.h"
#include "tools/sample_layout.h"
#include "ui/inputrec.h"

using harness::double_click;
using kit::script::when_active;

namespace {

// Fixture for every book test. Each test gets its own scratch program folder with a DATA subfolder
// of sample tables, and the program's globals point there. The counts the tests check (four
// payers, five recipients, eight codes, five templates before any appended) come from this sample
// data.
class BooksTest : public harness::KitTest {
 protected:
  // Order matters here: the base fixture starts first, then the folder and data are written. The
  // globals are set before any test calls run(), because OPENDATA reads PATHDATA when no other
  // base is given.
  void SetUp() override {
    KitTest::SetUp();
    // The folder is named after the running test, so tests that change tables never see each
    // other's files.
    app = harness::scratch_folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    CreateDirectoryW(rt::to_wide(app + "\\DATA").c_str(), nullptr);
    // Sixty banks are written so the chooser has more than one settlement; the archive test relies
    // on that when it expects more than one item in the list.
    sample::write_data(app + "\\DATA", sample::Options{.banks = 60, .orders = 6});
    CNAMEAPP = "Korvell-DV";
    ACLR = {rt::Color{250, 255, 255}, rt::Color{225, 238, 238}, rt::Color{196, 215, 215}};
    PATHAPP = app;
    // PATHDATA ends in a backslash, so table names are appended to it directly, as in PATHDATA +
    // "payer".
    PATHDATA = app + "\\DATA\\";
    // Cleared for every test; the archive test sets it to true only around its own call and clears
    // it again.
    LPROSHL = false;
    // Deleted records stay hidden in the shared workspace the program uses. This is why a record
    // marked deleted by a test drops out of the books and of the read-backs through for_each.
    dbf::workspace().set_hide_deleted(true);
    // The Tab, Enter and typing tests drive focus with the keyboard and rely on this setting being
    // on.
    kit::settings().enter_moves_focus = true;
  }
  // Closes every table the program left open in the shared workspace before the base fixture tears
  // down the kit.
  void TearDown() override {
    dbf::workspace().close_all();
    KitTest::TearDown();
  }

  // Opens the base as the program does and runs `body` inside a run of the kit.
  void run(const std::function<void()>& body, const std::string& base = {}) {
    // kit::run drives the message loop. The when_active steps registered before run() fire as
    // windows opened by `body` become active, in the order they were registered.
    kit::run([&] {
      // An empty `base` means the working data folder; the archive test passes its own folder
      // instead.
      OPENDATA(base.empty() ? PATHDATA : base);
      body();
    });
  }

  // Changes the sample tables before the base is opened.
  void prepare(const std::string& table, const std::function<void(dbf::Table&)>& change) {
    // A private workspace, separate from the shared one. It is closed when this call returns, so
    // the change is on disk before the program opens the base.
    dbf::Workspace ws;
    ws.set_hide_deleted(true);
    // Opened read-write under the alias "T". The table name is given without its extension, for
    // example "payer" for payer.dbf.
    change(ws.open(PATHDATA + table, "T", dbf::Access::ReadWrite));
  }

  std::string app;
};

// Looks up a table in the shared workspace by the alias the program opened it under, such as
// "PAYER" or "SHN".
dbf::Table& table(const char* alias) { return dbf::workspace().get(alias); }

// Returns the text of a field in the table's current record with its padding blanks kept. Callers
// that compare against label text trim it with rt::rtrim.
std::string field(const char* alias, const char* name) { return table(alias).get_text(name); }

// Types a text (Windows-1251) into a control as the keyboard does, one character at a time.
void type(kit::Control& c, const std::string& text) {
  // The Windows-1251 text is widened first. Each character is then sent as a WM_CHAR with a repeat
  // count of 1, so the control's own length cap and filtering apply to it one character at a time,
  // as for real keystrokes.
  for (wchar_t w : rt::to_wide(text)) SendMessageW(c.hwnd(), WM_CHAR, w, 1);
}
// Posted, not sent, so the step returns before the button's handler runs. The handler may open a
// modal editor or message box, whose own when_active step then fires from the loop.
void press(kit::Window& w, const char* button) { PostMessageW(w.control(button).hwnd(), BM_CLICK, 0, 0); }
// Every book's tools sit on the toolbar named "ToolBar_1", so only the button name varies.
void tool(kit::Window& w, const char* button) { kit::script::press_tool_button(w, "ToolBar_1", button); }
// Posts a key-down and then a key-up. In the key-up lParam, 0xC0000001 carries a repeat count of 1
// with the previous-state and transition bits set, as a real release has.
void post_key(HWND h, UINT vk) {
  PostMessageW(h, WM_KEYDOWN, vk, 1);
  PostMessageW(h, WM_KEYUP, vk, 0xC0000001);
}
// Moves the highlight of a browse to a row (from 1) as a click does.
void highlight(kit::Browse& b, int row) {
  LVITEMW it{};
  it.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  it.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(b.hwnd(), LVM_SETITEMSTATE, static_cast<WPARAM>(row - 1), reinterpret_cast<LPARAM>(&it));
}

// Answers the program's message box: checks its text and presses the button (1 or 2).
void answer_box(std::string text, int button, int* seen = nullptr) {
  // Registers a step for the next activation of the message box. Both texts are compared as UTF-8
  // so a mismatch prints readably. `seen`, when given, counts the boxes that were answered, so a
  // test can check how many appeared.
  when_active("WinMsg", [text, button, seen](kit::Window& box) {
    EXPECT_EQ(harness::utf8(box.control("lblMess").text()), harness::utf8(text));
    EXPECT_EQ(box.caption(), "   Korvell-DV");
    if (seen) ++*seen;
    // Button 1 presses "But1"; any other number presses "But2".
    press(box, button == 1 ? "But1" : "But2");
  });
}

// A window that closes gives the activation back to the window beneath it: a book becomes active
// for a moment between its editor closing and the editor's message box opening, and between
// two message boxes. That activation takes a step of its own, which does nothing.
void passes_through(const char* window) {
  // An empty step uses up that activation, so the next step registered for the same window waits
  // for the activation the test actually means.
  when_active(window, [](kit::Window&) {});
}

// The order window's controls that the books write, in a stand-in window of that name.
const char* const kPartyLabels[] = {"lblPayer", "lblBankPayer", "lblSchetPayer", "lblBikBankPayer",
                                    "lblShetBankPayer", "lblInnPayer", "lblKppPayer", "lblRecip",
                                    "lblBankRecip", "lblSchetRecip", "lblBikBankRecip", "lblShetBankRecip",
                                    "lblInnRecip", "lblKppRecip"};
// The seven party fields, in the same order as each half of kPartyLabels, so party_labels and
// party_fields can be compared element by element.
const char* const kPartyFields[] = {"NAME_F", "BANK_", "SCH_ORG", "BIK_BANK", "SCH_BANK", "INN_", "KPP_"};

// Opens the stand-in order window; `inside` runs in its loop, then the window closes.
void order_window(const std::function<void(kit::Window&)>& inside) {
  kit::WindowSpec s{.name = "WinPlt", .caption = "order", .width = 700, .height = 500};
  kit::Window& w = kit::define_window(s);
  int y = 0;
  // `y` grows by 20 before each label: 20, 40, up to 280 for the fourteenth. The sum box at 300
  // and the purpose box at 330 therefore sit below them.
  for (const char* name : kPartyLabels)
    w.add<kit::Label>(kit::LabelSpec{.name = name, .x = 0, .y = y += 20, .width = 600, .height = 18,
                                     .text = "before"});
  w.add<kit::NumericBox>(kit::NumericBoxSpec{.name = "txtSPor", .x = 0, .y = 300, .width = 120});
  w.add<kit::EditBox>(kit::EditBoxSpec{.name = "editCom", .x = 0, .y = 330, .width = 600, .height = 90,
                                       .text = "old purpose"});
  // Registered before activate(), so the window's first activation runs `inside`. release() then
  // closes the window once `inside` returns.
  when_active("WinPlt", [inside](kit::Window& plt) {
    inside(plt);
    plt.release();
  });
  w.activate();
}

std::vector<std::string> party_labels(kit::Window& plt, bool payer) {
  std::vector<std::string> out;
  // The payer takes labels 0 to 6 and the recipient takes 7 to 13 of kPartyLabels.
  for (int i = 0; i < 7; ++i) out.push_back(plt.control(kPartyLabels[payer ? i : i + 7]).text());
  return out;
}
// The seven fields as the order window's labels show them: without their padding blanks.
std::vector<std::string> party_fields(const char* alias) {
  std::vector<std::string> out;
  // Trimmed on the right, because the labels show the field without the padding blanks the table
  // stores.
  for (const char* f : kPartyFields) out.push_back(rt::rtrim(field(alias, f)));
  return out;
}

// Leaves a copy of a table and the records the test expects in it (UTF-8 lines, fields joined by
// "|", trailing blanks dropped, deleted records left out) in the build folder, where the test
// "refbooks_tables_read_by_dbfread" reads the copy with python3-dbfread and compares.
void leave_for_dbfread(const std::string& file, const std::string& name, const std::vector<std::string>& lines) {
  // The folder sits in the build tree, where the separate reading test looks for the .dbf copy and
  // its .expected twin of the same name.
  std::string dir = KORVELL_BINARY_DIR "/refbooks-out";
  CreateDirectoryA(dir.c_str(), nullptr);
  // FALSE lets the copy overwrite one left by an earlier run.
  ASSERT_TRUE(CopyFileW(rt::to_wide(file).c_str(), rt::to_wide(dir + "/" + name + ".dbf").c_str(), FALSE));
  std::string text;
  // Each expected line is converted from Windows-1251 to UTF-8 and ends with a single newline.
  for (const std::string& l : lines) text += harness::utf8(l) + "\n";
  // Opened in binary mode so the newlines are written as they are, without CR added.
  FILE* f = std::fopen((dir + "/" + name + ".expected").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

}  // namespace

// Opened without an argument, the book has no pick hint and closes only by its close box. The
// first registered "WinOrg" step answers PAYERBROWSE and the second answers RECIPBROWSE, in the
// order run() calls them.
TEST_F(BooksTest, ThePayerBookKeptFromTheMenuShowsTheTableAndPicksNothing) {
  when_active("WinOrg", [](kit::Window& w) {
    EXPECT_EQ(w.caption(), "Korvell-DV");
    EXPECT_EQ(w.width(), 800);
    EXPECT_EQ(w.height(), 580);
    LONG style = GetWindowLongW(w.hwnd(), GWL_STYLE);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & WS_THICKFRAME);
    EXPECT_EQ(w.control("lblFon").text(), "     Плательщики");
    EXPECT_EQ(w.control("lblFon").row(), 37);
    EXPECT_EQ(w.find("lblHint"), nullptr) << "no hint outside pick mode";
    auto& tb = w.get<kit::ToolBar>("ToolBar_1");
    EXPECT_EQ(tb.layout(), (std::vector<std::string>{"Button_1", "Button_2", "Button_3", "", "Button_4"}));
    EXPECT_EQ(tb.caption("Button_4"), "Реестр");
    EXPECT_EQ(tb.tooltip("Button_1"), "Добавить нового плательщика");
    EXPECT_EQ(tb.tooltip("Button_2"), "Открыть данные плательщика");
    EXPECT_EQ(tb.tooltip("Button_3"), "Удалить плательщика из базы");
    EXPECT_EQ(tb.tooltip("Button_4"), "Реестр поручений по плательщику");
    auto& brw = w.get<kit::Browse>("Brw_1");
    EXPECT_EQ(brw.row(), 60);
    EXPECT_EQ(brw.width(), w.client_width());
    EXPECT_EQ(brw.height(), 480);
    EXPECT_EQ(brw.header(1), "Наименование краткое");
    EXPECT_EQ(brw.column_width(1), 200);
    EXPECT_EQ(brw.header(2), "Наименование полное");
    EXPECT_EQ(brw.column_width(2), 550);
    EXPECT_EQ(brw.row_count(), 4);
    EXPECT_EQ(brw.cell(2, 1), "АО Северный завод");
    EXPECT_EQ(brw.highlighted_row(), 1);
    // The book opens on the first record even though run() moved the table to record 2 before the
    // call.
    EXPECT_EQ(table("PAYER").recno(), 1u) << "the book opens on the first record";
    harness::screenshot(w.hwnd(), "refbooks-payers");
    // The highlight moves the record; a double-click and Enter pick nothing here.
    highlight(brw, 3);
    EXPECT_EQ(table("PAYER").recno(), 3u);
    double_click(brw);
    post_key(brw.hwnd(), VK_RETURN);
    // Queued behind the posted double-click and Enter, so alive() runs after both were handled and
    // shows that neither closed the book.
    kit::script::post(w, [](kit::Window& w) {
      EXPECT_TRUE(w.alive());
      kit::script::close(w);
    });
  });
  when_active("WinOrg", [](kit::Window& w) {
    EXPECT_EQ(w.control("lblFon").text(), "     Получатели");
    auto& tb = w.get<kit::ToolBar>("ToolBar_1");
    EXPECT_EQ(tb.layout(), (std::vector<std::string>{"Button_1", "Button_2", "Button_3", "Button_4"}));
    EXPECT_EQ(tb.tooltip("Button_1"), "Добавить нового получателя");
    EXPECT_EQ(tb.tooltip("Button_2"), "Открыть данные получателя");
    EXPECT_EQ(tb.tooltip("Button_3"), "Удалить получателя из базы");
    EXPECT_EQ(tb.tooltip("Button_4"), "Реестр поручений по получателю");
    EXPECT_EQ(w.get<kit::Browse>("Brw_1").row_count(), 5);
    kit::script::close(w);
  });
  std::uint32_t payer_after = 0, recip_after = 0;
  bool recip_at_end = false;
  run([&] {
    // The table is moved to record 2 before the book opens. After the book closes without a pick,
    // it must stand on record 2 again, although the book showed record 1 and the highlight moved
    // to 3.
    table("PAYER").go_to(2);
    PAYERBROWSE();
    payer_after = table("PAYER").recno();
    // Going to count() + 1 puts the table past its last record, at end of file. The book must
    // return it to that same position.
    table("RECIP").go_to(table("RECIP").count() + 1);
    RECIPBROWSE();
    recip_after = table("RECIP").recno();
    recip_at_end = table("RECIP").eof();
  });
  EXPECT_EQ(payer_after, 2u) << "closed without a pick: the table is back where it stood";
  EXPECT_TRUE(recip_at_end) << recip_after;
}

// Three book openings in run order: RECIPBROWSE(1), then PAYERBROWSE(1) twice. Called with 1, a
// book shows the pick hint, and Enter or a double-click picks the highlighted row and closes it.
TEST_F(BooksTest, APickCopiesTheSevenFieldsAndLeavesTheRecordCurrentWhileClosingPutsTheTableBack) {
  // Pick: the third recipient by Enter, the second payer by a double-click below the last row.
  when_active("WinOrg", [](kit::Window& w) {
    EXPECT_EQ(w.control("lblHint").text(), "Выбор - Двойной клик");
    EXPECT_EQ(w.control("lblHint").col(), 20);
    EXPECT_EQ(w.control("lblHint").row(), 530);
    harness::screenshot(w.hwnd(), "refbooks-recipients-pick");
    auto& brw = w.get<kit::Browse>("Brw_1");
    highlight(brw, 3);
    post_key(brw.hwnd(), VK_RETURN);
  });
  when_active("WinOrg", [](kit::Window& w) {
    highlight(w.get<kit::Browse>("Brw_1"), 2);
    double_click(w.get<kit::Browse>("Brw_1"));
  });
  // No pick: the highlight moved, then the close box.
  when_active("WinOrg", [](kit::Window& w) {
    highlight(w.get<kit::Browse>("Brw_1"), 4);
    kit::script::close(w);
  });
  std::vector<std::string> recip_labels, recip_record, payer_labels, payer_record, labels_after_close;
  std::uint32_t recip_at = 0, payer_at = 0, payer_after_close = 0;
  run([&] {
    order_window([&](kit::Window& plt) {
      // Each party's labels and its current record are read right after the book returns. This
      // shows that the pick wrote the seven fields and left the picked record current.
      RECIPBROWSE(1);
      recip_labels = party_labels(plt, false);
      recip_record = party_fields("RECIP");
      recip_at = table("RECIP").recno();
      PAYERBROWSE(1);
      payer_labels = party_labels(plt, true);
      payer_record = party_fields("PAYER");
      payer_at = table("PAYER").recno();
      // The second payer call closes without a pick after moving the highlight to row 4. The
      // labels keep the earlier pick and the table goes back to record 2.
      PAYERBROWSE(1);
      labels_after_close = party_labels(plt, true);
      payer_after_close = table("PAYER").recno();
    });
  });
  EXPECT_EQ(recip_at, 3u);
  EXPECT_EQ(recip_labels, recip_record) << "the seven fields without their padding blanks";
  // NAME_F is 160 characters wide, as the editor cap test shows, so a label shorter than that
  // proves the padding was dropped.
  EXPECT_LT(recip_labels[0].size(), 160u);
  EXPECT_NE(recip_labels[0].back(), ' ');
  EXPECT_EQ(payer_at, 2u);
  EXPECT_EQ(payer_labels, payer_record);
  EXPECT_EQ(labels_after_close, payer_labels) << "closing without a pick leaves the labels";
  EXPECT_EQ(payer_after_close, 2u) << "and puts the table back on the party the window shows";
}

TEST_F(BooksTest, APartyDeletedInItsBookLeavesTheTableAtItsEndAndTheLabelsBlank) {
  // Payer 5 (added with the editor below) is picked, then deleted in the book, which closes
  // without a pick.
  prepare("payer", [](dbf::Table& t) {
    // The sample holds four payers. This appends a fifth with ID 000005, so it is row 5 of the
    // book.
    t.append(t.blank_record()
        .set("ID_ORG", "000005")
        .set("NAME_S", "ООО Пятый")
        .set("NAME_F", "Общество \"Пятый\"")
        .set("INN_", "7700000005"));
  });
  when_active("WinOrg", [](kit::Window& w) {
    highlight(w.get<kit::Browse>("Brw_1"), 5);
    double_click(w.get<kit::Browse>("Brw_1"));
  });
  when_active("WinOrg", [](kit::Window& w) {
    // Although the table was left on record 5 by the pick, the book opens again on the first
    // record.
    EXPECT_EQ(table("PAYER").recno(), 1u);
    highlight(w.get<kit::Browse>("Brw_1"), 5);
    tool(w, "Button_3");
  });
  answer_box("Удалить организацию\r\nООО Пятый", 1);
  when_active("WinOrg", [](kit::Window& w) {
    auto& brw = w.get<kit::Browse>("Brw_1");
    EXPECT_EQ(brw.row_count(), 4);
    // Deleting the last visible row moves the highlight back to row 4. The table follows it to
    // record 4.
    EXPECT_EQ(brw.highlighted_row(), 4) << "the neighbour before the deleted last row";
    EXPECT_EQ(table("PAYER").recno(), 4u);
    kit::script::close(w);
  });
  std::vector<std::string> picked, after;
  bool at_end = false;
  run([&] {
    order_window([&](kit::Window& plt) {
      PAYERBROWSE(1);
      picked = party_labels(plt, true);
      PAYERBROWSE(1);
      after = party_labels(plt, true);
      at_end = table("PAYER").eof();
    });
  });
  EXPECT_EQ(rt::rtrim(picked[0]), "Общество \"Пятый\"");
  // The book closed without a pick after deleting the party the window showed. The table is left
  // at end of file rather than on the deleted record, and the payer labels are blanked.
  EXPECT_TRUE(at_end) << "never on a deleted record";
  for (const std::string& l : after) EXPECT_EQ(rt::rtrim(l), "") << "the party's labels are blank";
}

TEST_F(BooksTest, AnEmptyBookPicksBlanksAndItsOpenAndDeleteDoNothing) {
  // zap leaves the recipient table with no records at all.
  prepare("recip", [](dbf::Table& t) { t.zap(); });
  int boxes = 0;
  // Any message box is counted and answered, so a box that should not appear cannot hang the run;
  // the count must stay zero.
  when_active("WinMsg", [&](kit::Window& box) {
    ++boxes;
    press(box, "But1");
  });
  when_active("WinOrg", [](kit::Window& w) {
    EXPECT_EQ(w.get<kit::Browse>("Brw_1").row_count(), 0);
    // Open and delete on an empty book do nothing. The posted check runs after both buttons were
    // handled and finds no editor before the double-click picks from the empty book.
    tool(w, "Button_2");
    tool(w, "Button_3");
    kit::script::post(w, [](kit::Window& w) {
      EXPECT_EQ(kit::find_window("WinInPut"), nullptr);
      double_click(w.get<kit::Browse>("Brw_1"));
    });
  });
  std::vector<std::string> labels;
  run([&] { order_window([&](kit::Window& plt) {
    RECIPBROWSE(1);
    labels = party_labels(plt, false);
  }); });
  for (const std::string& l : labels) EXPECT_EQ(rt::rtrim(l), "");
  EXPECT_EQ(boxes, 0) << "nothing was asked";
  // Removes the message-box step that never fired, so it does not carry into the next test.
  kit::script::reset();  // the box step was only a guard
}

namespace {

// The nine rows typed for a new payer (rows 7 to 9 come from the bank chooser).
const char* const kTyped[] = {"  ООО Новый век  ", "  Общество \"Новый век\"", "7701234567", "770101001",
                              "45382000", "40702810900000012345"};

// Chooses, in the open chooser, the second settlement by the keyboard (a change of item) and
// its first bank by Enter on the grid; checks the window on the way.
void choose_second_settlement_first_bank(kit::Window& bank, std::string* town, std::vector<std::string>* row) {
  // The chooser opens on the first settlement with an empty grid. A Down key changes the chosen
  // item, which fills the grid and moves the focus to it. The posted check runs after that key is
  // handled.
  auto& list = bank.get<kit::Combo>("cboPunkt");
  auto& grid = bank.get<kit::Grid>("Grid1");
  EXPECT_EQ(bank.caption(), " Выбор банка");
  EXPECT_EQ(bank.width(), 450);
  EXPECT_EQ(bank.height(), 520);
  EXPECT_EQ(bank.control("lblPunkt").text(), "Нас. пункт");
  EXPECT_EQ(list.col(), 90);
  EXPECT_EQ(list.width(), 323);
  EXPECT_EQ(list.chosen(), 1) << "the first settlement is chosen";
  EXPECT_EQ(grid.row_count(), 0) << "and the grid is empty until one is chosen";
  EXPECT_EQ(grid.row(), 30);
  EXPECT_EQ(grid.width(), bank.client_width());
  EXPECT_EQ(grid.height(), 440);
  EXPECT_EQ(grid.header(1), "         Наименование");
  EXPECT_EQ(grid.column_width(1), 320);
  // Column 2 is zero wide and so hidden, but its cell is still read below and is what the book
  // stores as SCH_BANK.
  EXPECT_EQ(grid.column_width(2), 0);
  EXPECT_EQ(grid.header(3), "БИК");
  EXPECT_EQ(bank.control("lblHint").text(), "Выбор банка- Двойной клик");
  EXPECT_EQ(bank.control("lblHint").row(), 470);
  EXPECT_TRUE(dbf::workspace().find("BANKS"));
  // While the chooser is open, BANKS is the current table. After it closes, the editor checks that
  // BANKS is closed and PLT is current again.
  EXPECT_EQ(dbf::workspace().current(), dbf::workspace().find("BANKS"));
  list.set_focus();
  post_key(list.hwnd(), VK_DOWN);
  kit::script::post(bank, [town, row](kit::Window& bank) {
    auto& list = bank.get<kit::Combo>("cboPunkt");
    auto& grid = bank.get<kit::Grid>("Grid1");
    EXPECT_EQ(list.chosen(), 2);
    *town = list.text();
    ASSERT_GT(grid.row_count(), 0);
    EXPECT_EQ(grid.selected_row(), 1);
    EXPECT_EQ(GetFocus(), grid.hwnd()) << "the grid has the focus";
    *row = {grid.cell(1, 1), grid.cell(1, 2), grid.cell(1, 3)};
    harness::screenshot(bank.hwnd(), "refbooks-bank-chooser");
    post_key(grid.hwnd(), VK_RETURN);
  });
}

}  // namespace

// The editor is driven row by row, then the chooser fills rows 7 to 9. The new record must land
// last in the book with the next free identifier, 000005 after the four sample payers.
TEST_F(BooksTest, ANewPayerWithEveryRowTypedAndABankChosenIsStoredUnderTheNextIdentifier) {
  std::string town;
  std::vector<std::string> bank_row;
  when_active("WinOrg", [](kit::Window& w) { tool(w, "Button_1"); });
  when_active("WinInPut", [](kit::Window& dlg) {
    EXPECT_EQ(dlg.caption(), "   Данные организации");
    EXPECT_EQ(dlg.width(), 660);
    const char* captions[] = {"Наименование краткое", "Наименование полное", "И Н Н", "К П П", "ОКТМО",
                              "Номер счета", "Наименование банка", "Б И К", "Номер счета банка"};
    // ui::label_name and ui::control_name map a row number from 1 to 9 to the names of its caption
    // and its box.
    for (int i = 1; i <= 9; ++i) {
      EXPECT_EQ(dlg.control(ui::label_name(i)).text(), captions[i - 1]);
      EXPECT_EQ(dlg.control(ui::control_name(i)).text(), "") << i;
    }
    // Rows 1 to 6 get kTyped in order. The leading and trailing blanks of the names show below
    // which name is trimmed when stored and which is not.
    for (int i = 0; i < 6; ++i) type(dlg.control(ui::control_name(i + 1)), kTyped[i]);
    // A hand-typed bank name that the chooser must overwrite.
    type(dlg.control("Control_07"), "набрано вручную");
    // press() runs the chooser modally. The "frmBank" step fires inside this call, so the lines
    // after it already see the filled rows.
    dlg.get<kit::ButtonBox>("Control_07").press();  // the chooser runs here, over the dialog
    EXPECT_EQ(dbf::workspace().find("BANKS"), nullptr) << "the directory is closed again";
    EXPECT_EQ(dbf::workspace().current(), dbf::workspace().find("PLT")) << "and the order table current";
    harness::screenshot(dlg.hwnd(), "refbooks-editor-with-bank");
    press(dlg, "BUTTON_1");
  });
  when_active("frmBank", [&](kit::Window& bank) { choose_second_settlement_first_bank(bank, &town, &bank_row); });
  when_active("WinOrg", [](kit::Window& w) {
    auto& brw = w.get<kit::Browse>("Brw_1");
    EXPECT_EQ(brw.row_count(), 5);
    EXPECT_EQ(brw.highlighted_row(), 5) << "the new record, last, is highlighted and current";
    EXPECT_EQ(brw.cell(5, 1), "ООО Новый век");
    EXPECT_EQ(table("PAYER").recno(), 5u);
    kit::script::close(w);
  });
  std::vector<std::string> stored;
  run([&] {
    PAYERBROWSE();
    table("PAYER").go_to(5);
    for (const char* f : {"ID_ORG", "NAME_S", "NAME_F", "INN_", "KPP_", "OKTMO_", "SCH_ORG", "BANK_", "BIK_BANK",
                          "SCH_BANK"})
      stored.push_back(rt::rtrim(field("PAYER", f)));
  });
  ASSERT_EQ(bank_row.size(), 3u);
  // The stored bank name is the grid's name, then " г. ", then the settlement's text trimmed at
  // both ends.
  const std::string expected_bank = bank_row[0] + " г. " + rt::alltrim(town);
  // The short name is stored trimmed at both ends, while the full name keeps its two leading
  // blanks. The bank's second and third cells go to SCH_BANK and BIK_BANK, crossed against their
  // grid order.
  EXPECT_EQ(stored, (std::vector<std::string>{"000005", "ООО Новый век", "  Общество \"Новый век\"", "7701234567",
                                              "770101001", "45382000", "40702810900000012345", expected_bank,
                                              bank_row[2], bank_row[1]}));
  // The file as another reader sees it.
  std::vector<std::string> lines;
  {
    // A separate read-only workspace reads the file as another reader would. Each record becomes
    // its fields joined by "|" with trailing blanks dropped, the same line format
    // leave_for_dbfread writes as the expectation.
    dbf::Workspace ws;
    dbf::Table& t = ws.open(PATHDATA + "payer", "P", dbf::Access::ReadOnly);
    t.for_each([&](dbf::Table& r) {
      std::string l;
      for (const auto& f : r.fields()) {
        if (!l.empty()) l.push_back('|');
        l.append(rt::rtrim(r.get_text(f.name)));
      }
      lines.push_back(l);
    });
  }
  // The four sample payers plus the new one.
  ASSERT_EQ(lines.size(), 5u);
  leave_for_dbfread(PATHDATA + "payer.dbf", "payer-added", lines);
}

// The chooser is opened three times and its steps answer the presses in order: first its close
// box, then a double-click on the still empty grid, then F4, Enter and a double-click on a bank.
// Only the third may change the rows.
TEST_F(BooksTest, TheBankChooserFillsOnConfirmingTheChosenSettlementAndWithoutAChoiceChangesNothing) {
  // A directory of one settlement: F4 then Enter on the item already chosen shows its banks.
  prepare("banks", [](dbf::Table& t) {
    // Keeps the town of the first bank and marks every bank of another town deleted, leaving a
    // list of one settlement.
    t.go_top();
    std::string town = t.get_text("GOR_");
    for (t.go_top(); !t.eof(); t.skip())
      if (!rt::equal(t.get_text("GOR_"), town)) t.mark_deleted();
  });
  when_active("WinOrg", [](kit::Window& w) { tool(w, "Button_2"); });
  when_active("WinInPut", [](kit::Window& dlg) {
    const std::string before7 = dlg.control("Control_07").text(), before8 = dlg.control("Control_08").text(),
                      before9 = dlg.control("Control_09").text();
    dlg.get<kit::ButtonBox>("Control_07").press();  // closed by its close box
    EXPECT_EQ(dlg.control("Control_07").text(), before7);
    dlg.get<kit::ButtonBox>("Control_07").press();  // a double-click on the empty grid
    EXPECT_EQ(dlg.control("Control_07").text(), before7);
    EXPECT_EQ(dlg.control("Control_08").text(), before8);
    EXPECT_EQ(dlg.control("Control_09").text(), before9);
    dlg.get<kit::ButtonBox>("Control_07").press();  // F4, Enter, then a double-click on a bank
    EXPECT_NE(dlg.control("Control_07").text(), before7);
    // Cancel, so the edited rows are never stored.
    press(dlg, "BUTTON_2");
  });
  when_active("frmBank", [](kit::Window& bank) { kit::script::close(bank); });
  when_active("frmBank", [](kit::Window& bank) { double_click(bank.get<kit::Grid>("Grid1")); });
  when_active("frmBank", [](kit::Window& bank) {
    auto& list = bank.get<kit::Combo>("cboPunkt");
    // With one settlement already chosen, no change of item can happen. F4 drops the list and
    // Enter confirms the same item, which must still fill the grid.
    EXPECT_EQ(list.item_count(), 1);
    list.set_focus();
    post_key(list.hwnd(), VK_F4);
    kit::script::post(bank, [](kit::Window& bank) {
      auto& list = bank.get<kit::Combo>("cboPunkt");
      EXPECT_TRUE(list.dropped());
      post_key(list.hwnd(), VK_RETURN);
      kit::script::post(bank, [](kit::Window& bank) {
        auto& grid = bank.get<kit::Grid>("Grid1");
        EXPECT_GT(grid.row_count(), 0) << "confirming the chosen item fills the grid";
        // The last row is selected, then double-clicked.
        grid.select(grid.row_count());
        double_click(grid);
      });
    });
  });
  when_active("WinOrg", [](kit::Window& w) { kit::script::close(w); });
  run([] { PAYERBROWSE(); });
  // After the run the shared workspace must hold no open table.
  EXPECT_TRUE(dbf::workspace().aliases().empty());
}

TEST_F(BooksTest, WhileAnArchiveIsOpenTheChooserReadsTheBanksOfTheCurrentData) {
  // An archive holding the five working tables and no bank directory.
  const std::string arx = PATHDATA + "ARX1\\";
  CreateDirectoryW(rt::to_wide(arx).c_str(), nullptr);
  for (const char* t : {"regpay", "payer", "recip", "kbk", "shn"})
    CopyFileW(rt::to_wide(PATHDATA + t + ".dbf").c_str(), rt::to_wide(arx + t + ".dbf").c_str(), FALSE);
  int rows = 0;
  when_active("WinOrg", [](kit::Window& w) { tool(w, "Button_1"); });
  when_active("WinInPut", [](kit::Window& dlg) {
    dlg.get<kit::ButtonBox>("Control_07").press();
    press(dlg, "BUTTON_2");
  });
  when_active("frmBank", [&](kit::Window& bank) {
    rows = bank.get<kit::Combo>("cboPunkt").item_count();
    // The chooser must have opened banks.dbf from the working data folder. The path is compared
    // ignoring ASCII case.
    EXPECT_TRUE(rt::iequal_ascii(dbf::workspace().get("BANKS").path(), PATHDATA + "banks.dbf"))
        << dbf::workspace().get("BANKS").path();
    kit::script::close(bank);
  });
  when_active("WinOrg", [](kit::Window& w) { kit::script::close(w); });
  run(
      [&] {
        // Set only around the call and cleared again, so later code in the run sees the usual
        // value.
        LPROSHL = true;
        RECIPBROWSE();
        LPROSHL = false;
      },
      arx);
  // More than one settlement shows the full directory was read.
  EXPECT_GT(rows, 1);
}

TEST_F(BooksTest, AnEditStartsFromTheStoredValuesKeepsTheIdentifierAndStoresTheShortNameTrimmed) {
  // Padding is put into three fields of record 2: a full name with leading blanks, an INN with one
  // leading blank, and a bank name with blanks on both sides.
  prepare("payer", [](dbf::Table& t) {
    t.go_to(2);
    t.write(t.current_record().set("NAME_F", "  Полное имя с отступом"));
    t.write(t.current_record().set("INN_", " 7701"));
    t.write(t.current_record().set("BANK_", "  Банк  "));
  });
  when_active("WinOrg", [](kit::Window& w) {
    highlight(w.get<kit::Browse>("Brw_1"), 2);
    tool(w, "Button_2");
  });
  when_active("WinInPut", [](kit::Window& dlg) {
    EXPECT_EQ(dlg.control("Control_01").text(), "АО Северный завод") << "trimmed";
    EXPECT_EQ(dlg.control("Control_02").text(), "Полное имя с отступом") << "trimmed";
    // The INN keeps its leading blank and loses only its trailing padding, unlike the names and
    // the bank, which are trimmed at both ends.
    EXPECT_EQ(dlg.control("Control_03").text(), " 7701") << "as stored, without the padding blanks";
    // The box shows the stored value at its full width of 9 characters with no padding lost; the
    // account shows its 20 and the BIK its 9.
    EXPECT_EQ(dlg.control("Control_04").text().size(), 9u);
    EXPECT_EQ(dlg.control("Control_05").text(), rt::rtrim(field("PAYER", "OKTMO_")));
    EXPECT_EQ(dlg.control("Control_06").text().size(), 20u);
    EXPECT_EQ(dlg.control("Control_07").text(), "Банк");
    EXPECT_EQ(dlg.control("Control_08").text().size(), 9u) << "a full BIK";
    // Blanks around both names test that the short name is stored trimmed and the full name keeps
    // its leading blanks.
    dlg.control("Control_01").set_text("   АО Завод   ");
    dlg.control("Control_02").set_text("   АО \"Завод\"");
    press(dlg, "BUTTON_1");
  });
  when_active("WinOrg", [](kit::Window& w) {
    auto& brw = w.get<kit::Browse>("Brw_1");
    // The edit keeps the same record highlighted and current.
    EXPECT_EQ(brw.highlighted_row(), 2) << "the same record stays highlighted";
    EXPECT_EQ(brw.cell(2, 1), "АО Завод");
    EXPECT_EQ(table("PAYER").recno(), 2u);
    kit::script::close(w);
  });
  std::string id, name_s, name_f;
  run([&] {
    PAYERBROWSE();
    table("PAYER").go_to(2);
    id = field("PAYER", "ID_ORG");
    name_s = field("PAYER", "NAME_S");
    name_f = field("PAYER", "NAME_F");
  });
  // The edit keeps the record's identifier.
  EXPECT_EQ(id, "000002");
  EXPECT_EQ(rt::rtrim(name_s), "АО Завод");
  EXPECT_EQ(rt::rtrim(name_f), "   АО \"Завод\"") << "the full name keeps its leading blanks";
}

TEST_F(BooksTest, EachEditorBoxTakesNoMoreThanItsField) {
  when_active("WinOrg", [](kit::Window& w) { tool(w, "Button_1"); });
  when_active("WinInPut", [](kit::Window& dlg) {
    // Each row with the width of its field. Three hundred sevens typed one by one must leave
    // exactly that many characters in the box.
    const std::pair<const char*, std::size_t> rows[] = {{"Control_01", 40}, {"Control_02", 160}, {"Control_03", 12},
                                                        {"Control_04", 9},  {"Control_05", 11},  {"Control_08", 9},
                                                        {"Control_09", 20}, {"Control_07", 100}};
    for (auto [name, width] : rows) {
      type(dlg.control(name), std::string(300, '7'));
      EXPECT_EQ(dlg.control(name).text().size(), width) << name;
    }
    // Cancel, so none of the typed text is stored.
    press(dlg, "BUTTON_2");
  });
  when_active("WinOrg", [](kit::Window& w) { kit::script::close(w); });
  run([] { PAYERBROWSE(); });
}

TEST_F(BooksTest, AnEditorWithoutBothNamesStoresNothingAndCancelChangesNothing) {
  // `mode` 0 adds through Button_1 and 1 edits through Button_2. Each case leaves one name empty
  // or blank, which must be refused with the same message.
  struct Case {
    int mode;
    const char* short_name;
    const char* full_name;
  };
  const Case cases[] = {{0, "   ", "Полное"}, {0, "Краткое", ""}, {1, "  ", "Полное"}, {1, "Краткое", "   "}};
  int messages = 0;
  for (const Case& c : cases) {
    when_active("WinOrg", [c](kit::Window& w) { tool(w, c.mode == 0 ? "Button_1" : "Button_2"); });
    when_active("WinInPut", [c](kit::Window& dlg) {
      dlg.control("Control_01").set_text(c.short_name);
      dlg.control("Control_02").set_text(c.full_name);
      press(dlg, "BUTTON_1");
    });
    // Between the editor closing and the message box opening, the book becomes active once; this
    // empty step takes that activation.
    passes_through("WinOrg");
    answer_box("Отсутствует наименование организации", 1, &messages);
    // Each case is one opening of the recipient book, closed once the message has been answered.
    when_active("WinOrg", [](kit::Window& w) { kit::script::close(w); });
  }
  // Cancel after typing, and the close command.
  when_active("WinOrg", [](kit::Window& w) { tool(w, "Button_2"); });
  when_active("WinInPut", [](kit::Window& dlg) {
    dlg.control("Control_01").set_text("Другое");
    press(dlg, "BUTTON_2");
  });
  when_active("WinOrg", [](kit::Window& w) { kit::script::close(w); });
  std::vector<std::string> before, after;
  // Five RECIPBROWSE calls answer the four refused cases and the cancel, in their registration
  // order.
  run([&] {
    // Records the count and the two names of every record, so any stored change or appended record
    // would show as a difference.
    auto snapshot = [] {
      std::vector<std::string> s;
      dbf::Table& t = table("RECIP");
      s.push_back(std::to_string(t.count()));
      for (std::uint32_t r = 1; r <= t.count(); ++r) {
        t.go_to(r);
        s.push_back(t.get_text("NAME_S") + t.get_text("NAME_F"));
      }
      return s;
    };
    before = snapshot();
    for (int i = 0; i < 5; ++i) RECIPBROWSE();
    after = snapshot();
  });
  // One message for each of the four cases.
  EXPECT_EQ(messages, 4);
  EXPECT_EQ(after, before);
}

TEST_F(BooksTest, NewIdentifiersFillTheLowestGapEachTablePerItselfAndADeletionFreesOne) {
  // Payers hold 000001, 000002 and 000004 (the third record is removed when the base opens);
  // recipients hold none.
  prepare("payer", [](dbf::Table& t) {
    // Record 3, ID 000003, is marked deleted and hidden when the base opens, leaving a gap between
    // 000002 and 000004.
    t.go_to(3);
    t.mark_deleted();
  });
  // An empty recipient table, so its first new identifier shows whether identifiers are counted
  // per table.
  prepare("recip", [](dbf::Table& t) { t.zap(); });
  // Each call registers two steps: the toolbar add, then the editor filling both names and
  // storing. Each record lands last and is highlighted.
  auto add = [](const char* name) {
    when_active("WinOrg", [](kit::Window& w) { tool(w, "Button_1"); });
    when_active("WinInPut", [name](kit::Window& dlg) {
      dlg.control("Control_01").set_text(name);
      dlg.control("Control_02").set_text(std::string(name) + " полное");
      press(dlg, "BUTTON_1");
    });
  };
  // Fills the gap with 000003; the next add gets 000005, since 000004 is taken.
  add("Третий");
  add("Пятый");
  // The fifth, named by an order only as a recipient (order 5 names recipient 000005), goes.
  when_active("WinOrg", [](kit::Window& w) { tool(w, "Button_3"); });
  answer_box("Удалить организацию\r\nПятый", 1);
  // The freed 000005 is taken again.
  add("Снова пятый");
  when_active("WinOrg", [](kit::Window& w) { kit::script::close(w); });
  // Registered after the payer book's close, so it answers the RECIPBROWSE call that run() makes
  // next.
  add("Первый получатель");
  when_active("WinOrg", [](kit::Window& w) { kit::script::close(w); });
  std::vector<std::string> payers, recips;
  run([&] {
    PAYERBROWSE();
    RECIPBROWSE();
    // for_each walks the records in file order and skips the deleted ones. This is why the new
    // payers follow the sample ones and the deleted 000005 does not appear.
    for (auto [alias, out] : {std::pair{"PAYER", &payers}, std::pair{"RECIP", &recips}})
      table(alias).for_each([out](dbf::Table& t) { out->push_back(t.get_text("ID_ORG") + " " + rt::rtrim(t.get_text("NAME_S"))); });
  });
  EXPECT_EQ(payers, (std::vector<std::string>{"000001 ООО Ромашка", "000002 АО Северный завод",
                                              "000004 ООО Альфа-Сервис", "000003 Третий", "000005 Снова пятый"}));
  EXPECT_EQ(recips, (std::vector<std::string>{"000001 Первый получатель"}));
}

TEST_F(BooksTest, WhenEveryIdentifierIsTakenNothingIsAppended) {
  // The recipient table with 99,999 records, written as bytes: its header, then each record
  // (the deletion byte, ID_ORG first, blanks), then the end-of-file mark.
  {
    const std::wstring file = rt::to_wide(PATHDATA + "recip.dbf");
    prepare("recip", [](dbf::Table& t) { t.zap(); });
    HANDLE h = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    unsigned char head[12] = {};
    DWORD done = 0;
    ReadFile(h, head, sizeof head, &done, nullptr);
    // The standard dBASE header keeps the header length in bytes 8 and 9 and the record length in
    // bytes 10 and 11, low byte first.
    const unsigned header_len = head[8] | head[9] << 8, record_len = head[10] | head[11] << 8;
    // Bytes 4 and 5 are the low half of the record count, which must be zero after the zap.
    ASSERT_EQ(head[4] | head[5] << 8, 0);
    std::string bytes;
    char id[8];
    for (int n = 1; n <= 99999; ++n) {
      // Six digits with leading zeros, so record 42 gets "000042". The buffer of eight bytes holds
      // the six digits and the terminating null.
      std::snprintf(id, sizeof id, "%06d", n);
      std::string rec(record_len, ' ');
      // Position 0 stays a blank, the not-deleted mark, and ID_ORG fills positions 1 to 6.
      rec.replace(1, 6, id);
      bytes += rec;
    }
    // The byte 0x1A marks the end of the data in a dBASE file.
    bytes.push_back('\x1A');
    const std::uint32_t count = 99999;
    SetFilePointer(h, 4, nullptr, FILE_BEGIN);
    // The 32-bit record count lives at offset 4 of the header.
    WriteFile(h, &count, 4, &done, nullptr);
    SetFilePointer(h, static_cast<LONG>(header_len), nullptr, FILE_BEGIN);
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
    // Cuts off anything left after the new end-of-file mark.
    SetEndOfFile(h);
    CloseHandle(h);
  }
  when_active("WinOrg", [](kit::Window& w) { tool(w, "Button_1"); });
  when_active("WinInPut", [](kit::Window& dlg) {
    dlg.control("Control_01").set_text("Лишний");
    dlg.control("Control_02").set_text("Лишний получатель");
    press(dlg, "BUTTON_1");
  });
  passes_through("WinOrg");
  // The add is refused with this message and nothing is appended, so the count stays 99,999.
  answer_box("Все коды организаций от 000001 до 099999 заняты.\r\nНовая организация не добавлена.", 1);
  when_active("WinOrg", [](kit::Window& w) { kit::script::close(w); });
  std::uint32_t count = 0;
  run([&] {
    RECIPBROWSE();
    count = table("RECIP").count();
  });
  EXPECT_EQ(count, 99999u);
}

// Payer 000001 may not go because orders name it; recipient 000002 may, once its only order is
// marked deleted in run(). Neither book's check may move the order table from record 5.
TEST_F(BooksTest, DeletionAsksFirstIsRefusedWhileAnOrderNamesThePartyAndKeepsTheRegistersOrder) {
  // Payer 000001 is named by orders 1, 2 and 4; recipient 000002 by order 2 only, which is
  // marked deleted here, so the recipient may go.
  int boxes = 0;
  when_active("WinOrg", [](kit::Window& w) { tool(w, "Button_3"); });
  // The first attempt is answered "Нет" (button 2), so nothing is asked further.
  answer_box("Удалить организацию\r\nООО Ромашка", 2, &boxes);  // "Нет"
  when_active("WinOrg", [](kit::Window& w) { tool(w, "Button_3"); });
  // The second attempt is confirmed, then refused because orders still name the payer.
  answer_box("Удалить организацию\r\nООО Ромашка", 1, &boxes);
  passes_through("WinOrg");
  answer_box("ООО Ромашка\r\nИмеются оформленные поручения", 1, &boxes);
  when_active("WinOrg", [](kit::Window& w) {
    EXPECT_EQ(w.get<kit::Browse>("Brw_1").row_count(), 4);
    kit::script::close(w);
  });
  when_active("WinOrg", [](kit::Window& w) {
    highlight(w.get<kit::Browse>("Brw_1"), 2);
    tool(w, "Button_3");
  });
  answer_box("Удалить организацию\r\nООО Энергосбыт", 1, &boxes);
  when_active("WinOrg", [](kit::Window& w) {
    auto& brw = w.get<kit::Browse>("Brw_1");
    EXPECT_EQ(brw.row_count(), 4);
    // After deleting row 2, the highlight stays on row 2, which now shows the record that
    // followed; the table is on record 3.
    EXPECT_EQ(brw.highlighted_row(), 2) << "the record that followed";
    EXPECT_EQ(brw.cell(2, 1), "ПАО Ростелеком");
    EXPECT_EQ(table("RECIP").recno(), 3u);
    kit::script::close(w);
  });
  std::uint32_t plt_after_payer = 0, plt_after_recip = 0;
  bool payer_kept = false, recip_deleted = false;
  run([&] {
    dbf::Table& plt = table("PLT");
    // Order 2 is marked deleted before the books open, and the order table is placed on record 5
    // so that any move by the books' checks would show.
    plt.go_to(2);
    plt.mark_deleted();
    plt.go_to(5);
    PAYERBROWSE();
    plt_after_payer = plt.recno();
    RECIPBROWSE();
    plt_after_recip = plt.recno();
    table("PAYER").go_to(1);
    payer_kept = !table("PAYER").deleted();
    table("RECIP").go_to(2);
    recip_deleted = table("RECIP").deleted();
  });
  // Two confirmations and one refusal for the payer, and one confirmation for the recipient.
  EXPECT_EQ(boxes, 4);
  EXPECT_EQ(plt_after_payer, 5u);
  EXPECT_EQ(plt_after_recip, 5u);
  EXPECT_TRUE(payer_kept);
  EXPECT_TRUE(recip_deleted);
}

// Record 1 of the code table is reserved: open, delete and a double-click on it do nothing. An
// added code is cut to its field, and a code edited to blanks is refused.
TEST_F(BooksTest, TheCodeBookAddsEditsAndDeletesButNeverTouchesRecordOne) {
  int boxes = 0;
  when_active("WinKBKSHN", [](kit::Window& w) {
    EXPECT_EQ(w.caption(), "Korvell-DV");
    EXPECT_EQ(w.width(), 500);
    EXPECT_EQ(w.height(), 550);
    EXPECT_EQ(w.control("lblFon").text(), "     Коды бюджетной классификации (КБК)");
    EXPECT_EQ(w.find("lblHint"), nullptr);
    auto& tb = w.get<kit::ToolBar>("ToolBar_1");
    EXPECT_EQ(tb.layout(), (std::vector<std::string>{"Button_1", "Button_2", "Button_3"}));
    EXPECT_EQ(tb.tooltip("Button_1"), "Добавить КБК");
    EXPECT_EQ(tb.tooltip("Button_2"), "Открыть КБК");
    EXPECT_EQ(tb.tooltip("Button_3"), "Удалить КБК");
    auto& brw = w.get<kit::Browse>("Brw_1");
    EXPECT_EQ(brw.height(), 450);
    EXPECT_EQ(brw.header(1), "Наименование");
    EXPECT_EQ(brw.column_width(1), 220);
    EXPECT_EQ(brw.header(2), "КБК");
    EXPECT_EQ(brw.column_width(2), 220);
    EXPECT_EQ(brw.row_count(), 8);
    EXPECT_EQ(table("KBK").recno(), 1u);
    harness::screenshot(w.hwnd(), "refbooks-kbk");
    // On record 1 "Открыть" and "Удалить" do nothing; a double-click neither.
    tool(w, "Button_2");
    tool(w, "Button_3");
    double_click(brw);
    // Posted so the check runs after both buttons and the double-click were handled, proving no
    // editor or message box opened.
    kit::script::post(w, [](kit::Window& w) {
      EXPECT_EQ(kit::find_window("WinInPut"), nullptr);
      EXPECT_EQ(kit::find_window("WinMsg"), nullptr);
      tool(w, "Button_1");
    });
  });
  when_active("WinInPut", [](kit::Window& dlg) {
    EXPECT_EQ(dlg.caption(), "   Код бюджетной классификации");
    EXPECT_EQ(dlg.width(), 396);
    EXPECT_EQ(dlg.height(), 160);
    EXPECT_EQ(dlg.control("Label_1").text(), "Наименование");
    EXPECT_EQ(dlg.control("Label_2").text(), "К Б К");
    type(dlg.control("Control_01"), "  Новый код");
    // Twenty-one digits for a field of twenty. The box keeps the first twenty, so the final 9 is
    // lost.
    type(dlg.control("Control_02"), "182102010011000110999");  // one digit beyond the field
    press(dlg, "BUTTON_1");
  });
  when_active("WinKBKSHN", [](kit::Window& w) {
    auto& brw = w.get<kit::Browse>("Brw_1");
    EXPECT_EQ(brw.row_count(), 9);
    EXPECT_EQ(brw.highlighted_row(), 9);
    highlight(brw, 3);
    tool(w, "Button_2");
  });
  when_active("WinInPut", [](kit::Window& dlg) {
    EXPECT_EQ(dlg.control("Control_01").text(), "НДФЛ с доходов, источником которых является налоговый агент");
    EXPECT_EQ(dlg.control("Control_02").text(), "18210102010011000110");
    // A blank code is refused with a message and the record is left unchanged. The book becomes
    // active once in between, which passes_through takes.
    dlg.control("Control_02").set_text("  ");
    press(dlg, "BUTTON_1");
  });
  passes_through("WinKBKSHN");
  answer_box("Отсутствует данные", 1, &boxes);
  when_active("WinKBKSHN", [](kit::Window& w) { tool(w, "Button_3"); });
  // Answered "Нет" first, so the record stays; the next attempt is confirmed.
  answer_box("Удалить НДФЛ с доходов, источником которых является налоговый агент?", 2, &boxes);
  when_active("WinKBKSHN", [](kit::Window& w) { tool(w, "Button_3"); });
  answer_box("Удалить НДФЛ с доходов, источником которых является налоговый агент?", 1, &boxes);
  when_active("WinKBKSHN", [](kit::Window& w) {
    auto& brw = w.get<kit::Browse>("Brw_1");
    EXPECT_EQ(brw.row_count(), 8);
    // The deleted row 3 is replaced in the browse by the following record, 4, which is highlighted
    // and current.
    EXPECT_EQ(brw.highlighted_row(), 3);
    EXPECT_EQ(table("KBK").recno(), 4u);
    kit::script::close(w);
  });
  std::vector<std::string> rows;
  run([&] {
    KBKBROWSE();
    table("KBK").for_each([&](dbf::Table& t) { rows.push_back(rt::rtrim(t.get_text("NAME_")) + "|" + rt::rtrim(t.get_text("KBK_"))); });
  });
  EXPECT_EQ(ends, std::vector<int>{0});
  EXPECT_EQ(boxes, 3);
  ASSERT_EQ(rows.size(), 8u);
  // Record 1 has an empty code.
  EXPECT_EQ(rows[0], "Без кода бюджетной классификации|");
  EXPECT_EQ(rows[2], "НДС на товары, работы, услуги, реализуемые на территории РФ|18210301000011000110");
  // The added record is last. Its name keeps the typed leading blanks, and its code is the first
  // twenty of the twenty-one digits typed.
  EXPECT_EQ(rows[7], "  Новый код|18210201001100011099") << "the name as typed, the code cut to its field";
}

TEST_F(BooksTest, TheTemplateEditorTakesTheTextUpToItsFieldAndTheRate) {
  // A text with blanks around it: the editor shows it without them.
  prepare("shn", [](dbf::Table& t) {
    t.go_to(2);
    t.write(t.current_record().set("NZN_1", "  Оплата, в том числе НДС  "));
  });
  when_active("WinKBKSHN", [](kit::Window& w) {
    EXPECT_EQ(w.width(), 700);
    EXPECT_EQ(w.control("lblFon").text(), "     Назначение платежа");
    auto& tb = w.get<kit::ToolBar>("ToolBar_1");
    EXPECT_EQ(tb.tooltip("Button_1"), "Добавить шаблон");
    EXPECT_EQ(tb.tooltip("Button_2"), "Открыть шаблон");
    EXPECT_EQ(tb.tooltip("Button_3"), "Удалить шаблон");
    auto& brw = w.get<kit::Browse>("Brw_1");
    EXPECT_EQ(brw.header(2), "Текст назначения");
    EXPECT_EQ(brw.column_width(1), 200);
    EXPECT_EQ(brw.column_width(2), 450);
    harness::screenshot(w.hwnd(), "refbooks-shn");
    highlight(brw, 2);
    tool(w, "Button_2");
  });
  when_active("WinInPut", [](kit::Window& dlg) {
    EXPECT_EQ(dlg.caption(), "   Назначение платежа");
    EXPECT_EQ(dlg.width(), 495);
    EXPECT_EQ(dlg.height(), 274);
    EXPECT_EQ(dlg.control("Label_3").text(), "НДС % (для расчета)");
    // Shows the stored name, the trimmed text and the rate as a number.
    EXPECT_EQ(dlg.control("Control_01").text(), "Оплата по счету с НДС 20%");
    EXPECT_EQ(dlg.control("Control_02").text(), "Оплата, в том числе НДС");
    EXPECT_EQ(dlg.get<kit::NumericBox>("Control_03").number(), rt::Decimal::integer(20));
    auto& text = dlg.control("Control_02");
    text.set_text("");
    std::string words;
    while (words.size() < 300) words += "оплата ";
    type(text, words);
    EXPECT_EQ(text.text().size(), 210u) << "the template text box takes what NZN_1 holds";
    auto& rate = dlg.get<kit::NumericBox>("Control_03");
    // Selects the current rate so the typed text replaces it instead of adding to it.
    rate.focus_and_select();
    type(rate, "12.5");
    harness::screenshot(dlg.hwnd(), "refbooks-shn-editor");
    press(dlg, "BUTTON_1");
  });
  when_active("WinKBKSHN", [](kit::Window& w) { kit::script::close(w); });
  std::string text;
  rt::Decimal rate;
  run([&] {
    SHNBROWSE();
    table("SHN").go_to(2);
    text = rt::rtrim(field("SHN", "NZN_1"));
    rate = table("SHN").get_number("NDS_");
  });
  std::string words;
  while (words.size() < 300) words += "оплата ";
  // The same 210 characters with the final blank trimmed, as the stored field is read back
  // trimmed.
  EXPECT_EQ(text, rt::rtrim(words.substr(0, 210)));
  EXPECT_EQ(rate, *rt::Decimal::parse("12.5"));
}

TEST_F(BooksTest, APickedTemplateBecomesThePurposeWithItsVatAndTheTableGoesBack) {
  struct Case {
    const char* text;
    const char* rate;
    const char* sum;
    const char* purpose;
  };
  // Each template text has the VAT amount inserted after each "НДС", with rubles and kopecks
  // joined by "-", or followed by "=" when the kopecks are zero. For example, 1000.00 at 10 gives
  // 1000 × 10 / 110 = 90.909, shown as "90-91". Lower-case "ндс" gets nothing.
  const Case cases[] = {
      {"Оплата за услуги, в том числе НДС", "20", "1200.00", "Оплата за услуги, в том числе НДС 200="},
      {"НДС по счету, сумма с НДС", "10", "1000.00", "НДС 90-91 по счету, сумма с НДС 90-91"},
      {"Товары с НДС", "18", "500.50", "Товары с НДС 76-35"},
      {"Товары с НДС", "5", "10.50", "Товары с НДС 0-50"},
      {"Товары с НДС", "18", "0.00", "Товары с НДС 0="},
      {"Без налога (ндс)", "20", "1000.00", "Без налога (ндс)"},
  };
  // The six templates are appended after the sample ones, in the order of `cases`.
  prepare("shn", [&](dbf::Table& t) {
    for (const Case& c : cases) {
      t.append(t.blank_record()
          .set("NAME_", "Пример")
          .set("NZN_1", c.text)
          .set("NDS_", *rt::Decimal::parse(c.rate)));
    }
  });
  std::vector<std::string> purposes;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    when_active("WinKBKSHN", [i](kit::Window& w) {
      if (i == 0) {
        EXPECT_EQ(w.control("lblHint").text(), "Выбор - Двойной клик");
        EXPECT_EQ(w.control("lblHint").row(), 500);
      }
      auto& brw = w.get<kit::Browse>("Brw_1");
      // The five sample templates fill rows 1 to 5, so case i is on row 6 + i. Odd cases pick by
      // Enter and even cases by a double-click.
      highlight(brw, static_cast<int>(6 + i));
      if (i % 2)
        post_key(brw.hwnd(), VK_RETURN);
      else
        double_click(brw);
    });
  }
  // Record 1 can be picked: its empty text empties the purpose.
  when_active("WinKBKSHN", [](kit::Window& w) { double_click(w.get<kit::Browse>("Brw_1")); });
  std::uint32_t shn_after = 0;
  run([&] {
    // Record 3 is made current before any pick, and the table must stand on it again after every
    // book has closed.
    table("SHN").go_to(3);
    order_window([&](kit::Window& plt) {
      auto& sum = plt.get<kit::NumericBox>("txtSPor");
      for (const Case& c : cases) {
        // The sum is set before each pick, because the VAT amount is computed from the order's
        // sum.
        sum.set_value(*rt::Decimal::parse(c.sum));
        SHNBROWSE(1);
        purposes.push_back(plt.control("editCom").text());
      }
      SHNBROWSE(1);
      purposes.push_back(plt.control("editCom").text());
    });
    shn_after = table("SHN").recno();
  });
  ASSERT_EQ(purposes.size(), std::size(cases) + 1);
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(harness::utf8(purposes[i]), harness::utf8(cases[i].purpose));
  EXPECT_EQ(purposes.back(), "");
  EXPECT_EQ(shn_after, 3u) << "the template table is back on its record";
}

TEST_F(BooksTest, TheTemplateBookReturnsToItsRecordEvenWhenThatRecordWasDeletedInIt) {
  when_active("WinKBKSHN", [](kit::Window& w) {
    highlight(w.get<kit::Browse>("Brw_1"), 4);
    tool(w, "Button_3");
  });
  // The highlighted row 4 is deleted while the table had been on record 4 before the book opened.
  answer_box("Удалить Услуги связи с НДС 20%?", 1);
  when_active("WinKBKSHN", [](kit::Window& w) { kit::script::close(w); });
  // Adding to an empty code table makes record 1, which is then reserved.
  when_active("WinKBKSHN", [](kit::Window& w) { tool(w, "Button_1"); });
  when_active("WinInPut", [](kit::Window& dlg) {
    dlg.control("Control_01").set_text("Первый");
    dlg.control("Control_02").set_text("1");
    press(dlg, "BUTTON_1");
  });
  when_active("WinKBKSHN", [](kit::Window& w) {
    // The only record, just added, is record 1, so it is now reserved. The posted check shows that
    // open and delete opened no editor.
    EXPECT_EQ(table("KBK").recno(), 1u);
    tool(w, "Button_2");
    tool(w, "Button_3");
    kit::script::post(w, [](kit::Window& w) {
      EXPECT_EQ(kit::find_window("WinInPut"), nullptr);
      kit::script::close(w);
    });
  });
  std::uint32_t shn_after = 0;
  bool shn_on_deleted = false;
  std::uint32_t kbk_visible = 0;
  run([&] {
    // The table is placed on record 4 before the book opens; it must end there even though the
    // book deleted that record.
    table("SHN").go_to(4);
    SHNBROWSE();
    shn_after = table("SHN").recno();
    shn_on_deleted = table("SHN").deleted();
    // Emptied inside the run, just before the code book opens, so the first add creates record 1.
    table("KBK").zap();
    KBKBROWSE();
    kbk_visible = table("KBK").visible_count();
  });
  EXPECT_EQ(shn_after, 4u);
  EXPECT_TRUE(shn_on_deleted);
  EXPECT_EQ(kbk_visible, 1u);
}


TEST_F(BooksTest, TheRealOrderWindowTakesAPickedPayerRecipientAndTemplate) {
  // The real program looks up its folder through this hook, so it finds the scratch folder and its
  // data.
  kit::set_program_folder_hook([this] { return app; });
  std::vector<std::string> payer_labels, payer_record, recip_labels, recip_record;
  std::string purpose;
  // Each step answers the next activation of its window. The order window becomes active again
  // after each book closes, so its steps alternate with the books' steps.
  when_active("MainWin", [](kit::Window& w) { kit::script::choose_menu(w, "Men21"); });
  when_active("WinPlt", [](kit::Window& plt) { press(plt, "cmdPayer"); });
  when_active("WinOrg", [](kit::Window& w) {
    EXPECT_EQ(w.control("lblHint").text(), "Выбор - Двойной клик");
    highlight(w.get<kit::Browse>("Brw_1"), 2);
    double_click(w.get<kit::Browse>("Brw_1"));
  });
  when_active("WinPlt", [&](kit::Window& plt) {
    payer_labels = party_labels(plt, true);
    payer_record = party_fields("PAYER");
    press(plt, "cmdRecip");
  });
  when_active("WinOrg", [](kit::Window& w) {
    highlight(w.get<kit::Browse>("Brw_1"), 3);
    post_key(w.get<kit::Browse>("Brw_1").hwnd(), VK_RETURN);
  });
  when_active("WinPlt", [&](kit::Window& plt) {
    recip_labels = party_labels(plt, false);
    recip_record = party_fields("RECIP");
    // The sum is set before the template pick, since the purpose's VAT amount is computed from it:
    // 1200.00 at 20 gives 200, shown as "200=".
    plt.control("txtSPor").set_value(*rt::Decimal::parse("1200.00"));
    press(plt, "cmdShn");
  });
  when_active("WinKBKSHN", [](kit::Window& w) {
    highlight(w.get<kit::Browse>("Brw_1"), 4);  // "Услуги связи с НДС 20%"
    double_click(w.get<kit::Browse>("Brw_1"));
  });
  when_active("WinPlt", [&](kit::Window& plt) {
    purpose = plt.control("editCom").text();
    press(plt, "cmdClose");
  });
  // The final menu choice on the main window, after which MAIN is expected to return 0.
  when_active("MainWin", [](kit::Window& w) { kit::script::choose_menu(w, "Men81"); });
  EXPECT_EQ(kit::run(MAIN), 0);
  EXPECT_EQ(payer_labels, payer_record);
  EXPECT_EQ(rt::rtrim(payer_labels[0]), "Акционерное общество \"Северный завод\"");
  EXPECT_EQ(recip_labels, recip_record);
  EXPECT_EQ(rt::rtrim(recip_labels[0]), "Публичное акционерное общество \"Ростелеком\"");
  EXPECT_EQ(harness::utf8(purpose), harness::utf8("Оплата услуг связи за ________ ____ г. в том числе НДС 200="));
}

// An editor whose record cannot be stored (a number wider than its field in older data) says so,
// naming the field, and opens again with what was typed; nothing is written. (A table without a
// field the program reads does not open at all.)
TEST_F(BooksTest, ARecordTheTableCannotHoldIsNamedAndTheEditorOpensAgainWithWhatWasTyped) {
  // Older data: a template table whose rate holds one whole digit.
  dbf::create_table(PATHDATA + "shn", sample::resized(sample::layout::purposes(), {{"NDS_", 3}}),
                    dbf::kLanguageDriver1251);
  // The table was just created empty with a rate field of width 3 and one decimal, so it holds at
  // most 9.9. Record 1 has only a name, and record 2 is the template edited below.
  prepare("shn", [](dbf::Table& t) {
    t.append(t.blank_record().set("NAME_", "Без шаблона"));
    t.append(t.blank_record().set("NAME_", "Пять").set("NZN_1", "С НДС").set("NDS_", rt::Decimal(50, 1)));
  });

  // A template's rate of 12.5 in a field that holds 9.9: refused; mended to 7.5, stored.
  when_active("WinKBKSHN", [](kit::Window& w) {
    highlight(w.get<kit::Browse>("Brw_1"), 2);
    tool(w, "Button_2");
  });
  when_active("WinInPut", [](kit::Window& dlg) {
    auto& rate = dlg.get<kit::NumericBox>("Control_03");
    rate.focus_and_select();
    type(rate, "12.5");
    press(dlg, "BUTTON_1");
  });
  // The book becomes active once between the editor closing and the message box opening, and again
  // between that box and the reopened editor.
  passes_through("WinKBKSHN");
  answer_box("Шаблон не сохранен:\r\nчисло 12.5 не помещается в поле NDS_ таблицы shn.dbf (ширина 3, из них 1 после точки).",
             1);
  passes_through("WinKBKSHN");
  when_active("WinInPut", [](kit::Window& dlg) {
    EXPECT_EQ(dlg.control("Control_01").text(), "Пять");
    auto& rate = dlg.get<kit::NumericBox>("Control_03");
    // The editor reopens with the refused value as typed, on the same record.
    EXPECT_EQ(rate.number(), *rt::Decimal::parse("12.5"));
    rate.focus_and_select();
    type(rate, "7.5");
    EXPECT_EQ(rate.number(), *rt::Decimal::parse("7.5"));
    EXPECT_EQ(table("SHN").recno(), 2u);
    press(dlg, "BUTTON_1");
  });
  when_active("WinKBKSHN", [](kit::Window& w) { kit::script::close(w); });
  run([&] {
    SHNBROWSE();
    table("SHN").go_to(2);
    EXPECT_EQ(table("SHN").get_number("NDS_"), *rt::Decimal::parse("7.5"));
  });
  // The rate is read back as 7.5, and the record list shows that no other record was written.
  leave_for_dbfread(PATHDATA + "shn.dbf", "narrow-rate", {"Без шаблона||", "Пять|С НДС|7.5"});
}

// ---------------------------------------------------------------------------------------------
// What is typed into the editors is what is stored: keys go through the dialog's own message
// loop, as the keyboard sends them, and the tables are read back.

namespace {

using harness::keys;

// Leaves a copy of a table and the fields of one record the test expects in it, for the test
// "refbooks_records_read_by_dbfread" (tests/tools/check_orders.py reads them with dbfread).
void leave_record(const std::string& file, const std::string& name, std::uint32_t recno,
                  const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string dir = KORVELL_BINARY_DIR "/refbooks-records";
  CreateDirectoryA(dir.c_str(), nullptr);
  ASSERT_TRUE(CopyFileW(rt::to_wide(file).c_str(), rt::to_wide(dir + "/" + name + ".dbf").c_str(), FALSE));
  // The expectation file starts with a line "RECNO", a tab and the record number. One line per
  // field follows: its name, a tab and its value in UTF-8.
  std::string text = "RECNO\t" + std::to_string(recno) + "\n";
  for (const auto& [f, v] : fields) {
    std::string escaped;  // line breaks and backslashes as check_orders.py reads them
    // CR becomes the two characters backslash and r, LF becomes backslash and n, and a backslash
    // is doubled, so a value with a line break stays on one line.
    for (char c : v) escaped += c == '\r' ? "\\r" : c == '\n' ? "\\n" : c == '\\' ? "\\\\" : std::string(1, c);
    text += f + "\t" + harness::utf8(escaped) + "\n";
  }
  FILE* out = std::fopen((dir + "/" + name + ".expected").c_str(), "wb");
  ASSERT_NE(out, nullptr);
  std::fwrite(text.data(), 1, text.size(), out);
  std::fclose(out);
}

// The name of the control that has the focus; "..." for the small button of a row.
std::string focused(kit::Window& dlg) {
  HWND f = GetFocus();
  for (kit::Control* c : dlg.controls()) {
    if (c->hwnd() == f) return c->name();
    // A box with a button has two windows. Focus on the button is reported as "...", so a Tab walk
    // shows when it stops there.
    if (auto* b = dynamic_cast<kit::ButtonBox*>(c); b && b->button() == f) return "...";
  }
  // Returned when the focus is on no control of this dialog.
  return "(other)";
}

}  // namespace

TEST_F(BooksTest, TheTemplateEditorsRateTakesANumberAsACalculatorDoes) {
  struct Case {
    const char* arrive;  // how the focus reaches the rate: "Tab" from the text, "click", "S-Tab" back
    const char* keys;
    const char* stored;
    int beeps;
  };
  // Each case is one new template, with the rate reached by Tab, a click or Shift+Tab back. For
  // example, "7.25" stores 7.2 with one beep for the refused third decimal. "100" stores 10.0 with
  // one beep for the refused last digit.
  const std::vector<Case> cases = {
      {"Tab", "18", "18.0", 0},        {"click", "18", "18.0", 0}, {"click", "{BS}{BS}{BS}18", "18.0", 0},
      {"Tab", "12.5", "12.5", 0},      {"click", "7.25", "7.2", 1}, {"click", "100", "10.0", 1},
      {"Tab", "0.5", "0.5", 0},        {"S-Tab", "9", "9.0", 0},    {"Tab", "{Del}{End}{BS}{BS}4", "4.0", 0},
  };
  harness::Beeps beeps;
  std::uint32_t first = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case c = cases[i];
    when_active("WinKBKSHN", [](kit::Window& w) { tool(w, "Button_1"); });
    when_active("WinInPut", [c, i, &beeps](kit::Window& dlg) {
      // Beeps are counted from here, so each case sees only its own.
      const int before = beeps.count();
      std::string arrive = c.arrive;
      kit::script::sequence(
          dlg, harness::steps({
                   keys("{Tab}Шаблон " + std::to_string(i + 1) + "{Tab}текст"),
                   arrive == "click"   ? std::vector<kit::script::WindowStep>{[](kit::Window& d) {
                     harness::click(d.control("Control_03").hwnd(), 6, 10);
                   }}
                   : arrive == "S-Tab" ? keys("{Tab}{Tab}{S-Tab}")
                                       : keys("{Tab}"),
                   {[](kit::Window& d) {
                     EXPECT_EQ(focused(d), "Control_03");
                     // The text box is several lines high, and Tab must move on without typing
                     // into it.
                     EXPECT_EQ(d.control("Control_02").text(), "текст") << "Tab typed nothing";
                   }},
                   keys(c.keys),
                   {[c, before, &beeps](kit::Window& d) {
                     EXPECT_EQ(beeps.count() - before, c.beeps) << c.arrive << " " << c.keys;
                     press(d, "BUTTON_1");
                   }},
               }));
    });
  }
  when_active("WinKBKSHN", [](kit::Window& w) { kit::script::close(w); });
  run([&] {
    // Read in the same run before the book opens, so the record stored by case i is number `first`
    // + i.
    first = table("SHN").count() + 1;
    SHNBROWSE();
  });
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::string(c.arrive) + " " + c.keys);
    const std::uint32_t recno = first + static_cast<std::uint32_t>(i);
    std::string stored;
    {
      dbf::Workspace ws;
      dbf::Table& t = ws.open(PATHDATA + "shn", "S", dbf::Access::ReadOnly);
      t.go_to(recno);
      EXPECT_EQ(rt::rtrim(t.get_text("NAME_")), "Шаблон " + std::to_string(i + 1));
      // The rate as text with one decimal, as the cases give it.
      stored = t.get_number("NDS_").text(1);
    }
    EXPECT_EQ(stored, c.stored);
    leave_record(PATHDATA + "shn.dbf", std::string("rate-typed-").append(std::to_string(i)), recno,
                 {{"NAME_", "Шаблон " + std::to_string(i + 1)}, {"NDS_", c.stored}});
  }
}

TEST_F(BooksTest, TabRunsThroughEveryRowOfTheEditorsThenTheirButtonsAndShiftTabBack) {
  std::vector<std::string> org_seen, shn_seen;
  // Adds a step after every key step that records which control holds the focus, then cancels the
  // editor at the end.
  const auto walk = [](const std::string& typed, std::vector<std::string>* seen) {
    std::vector<kit::script::WindowStep> all;
    for (const auto& step : keys(typed)) {
      all.push_back(step);
      all.push_back([seen](kit::Window& d) {
        seen->push_back(focused(d));
        // Takes one screenshot, only the first time the walk reaches the row's small button.
        if (seen->back() == "..." && seen->size() < 10) harness::screenshot(d.hwnd(), "refbooks-orgedit-tab-on-button");
      });
    }
    all.push_back([](kit::Window& d) { press(d, "BUTTON_2"); });
    return all;
  };
  when_active("WinOrg", [](kit::Window& w) { tool(w, "Button_1"); });
  when_active("WinInPut", [&](kit::Window& dlg) {
    kit::script::sequence(dlg, walk("{Tab}{Tab}{Tab}{Tab}{Tab}{Tab}{Tab}{Tab}{Tab}{Tab}{Tab}{Tab}{Tab}{Tab}"
                                    "{S-Tab}{S-Tab}{S-Tab}{S-Tab}{S-Tab}{S-Tab}{S-Tab}",
                                    &org_seen));
  });
  when_active("WinOrg", [](kit::Window& w) { kit::script::close(w); });
  run([] { PAYERBROWSE(); });
  // Shift+Tab takes two steps: the key, then Shift let go.
  std::vector<std::string> org_expected = {"Control_01", "Control_02", "Control_03", "Control_04", "Control_05",
                                           "Control_06", "Control_07", "...",        "Control_08", "Control_09",
                                           "BUTTON_1",   "BUTTON_2",   "Control_01", "Control_02"};
  // Each Shift+Tab takes two steps, so every control reached backwards is recorded twice.
  for (const char* back : {"Control_01", "BUTTON_2", "BUTTON_1", "Control_09", "Control_08", "...", "Control_07"}) {
    org_expected.push_back(back);
    org_expected.push_back(back);
  }
  EXPECT_EQ(org_seen, org_expected);

  when_active("WinKBKSHN", [](kit::Window& w) { tool(w, "Button_1"); });
  when_active("WinInPut", [&](kit::Window& dlg) {
    // The "a" typed into the text is a step of its own, which is why Control_02 appears twice in a
    // row.
    kit::script::sequence(dlg, walk("{Tab}{Tab}a{Tab}{Tab}{Tab}{Tab}{Tab}{Tab}{S-Tab}{S-Tab}{S-Tab}", &shn_seen));
  });
  when_active("WinKBKSHN", [](kit::Window& w) { kit::script::close(w); });
  run([] { SHNBROWSE(); });
  std::vector<std::string> shn_expected = {"Control_01", "Control_02", "Control_02", "Control_03", "BUTTON_1",
                                           "BUTTON_2",   "Control_01", "Control_02", "Control_03"};
  for (const char* back : {"Control_02", "Control_01", "BUTTON_2"}) {
    shn_expected.push_back(back);
    shn_expected.push_back(back);
  }
  EXPECT_EQ(shn_seen, shn_expected);
}

TEST_F(BooksTest, StartValuesShowWithoutPaddingSoABoxCappedAtItsFieldTakesWhatIsTyped) {
  prepare("payer", [](dbf::Table& t) {
    t.go_to(2);
    // An empty INN, so the box opens empty and must take all ten typed digits of its twelve.
    t.write(t.current_record().set("INN_", ""));
  });
  prepare("kbk", [](dbf::Table& t) {
    t.go_to(3);
    // A short code, so the box shows "1820" without its padding and can take more digits.
    t.write(t.current_record().set("KBK_", "1820"));
  });
  when_active("WinOrg", [](kit::Window& w) {
    highlight(w.get<kit::Browse>("Brw_1"), 2);
    tool(w, "Button_2");
  });
  when_active("WinInPut", [](kit::Window& dlg) {
    EXPECT_EQ(dlg.control("Control_03").text(), "");
    kit::script::sequence(dlg, harness::steps({
                                   {[](kit::Window& d) { harness::click(d.control("Control_03").hwnd(), 6, 10); }},
                                   keys("7701234567"),
                                   {[](kit::Window& d) {
                                     EXPECT_EQ(d.control("Control_03").text(), "7701234567");
                                     press(d, "BUTTON_1");
                                   }},
                               }));
  });
  when_active("WinOrg", [](kit::Window& w) { kit::script::close(w); });
  run([] { PAYERBROWSE(); });

  when_active("WinKBKSHN", [](kit::Window& w) {
    highlight(w.get<kit::Browse>("Brw_1"), 3);
    tool(w, "Button_2");
  });
  when_active("WinInPut", [](kit::Window& dlg) {
    EXPECT_EQ(dlg.control("Control_02").text(), "1820") << "the code as stored, without its padding";
    kit::script::sequence(dlg, harness::steps({
                                   {[](kit::Window& d) { harness::click(d.control("Control_02").hwnd(), 200, 10); }},
                                   keys("99"),
                                   {[](kit::Window& d) { press(d, "BUTTON_1"); }},
                               }));
  });
  when_active("WinKBKSHN", [](kit::Window& w) { kit::script::close(w); });
  run([] { KBKBROWSE(); });

  std::string inn, kbk;
  {
    dbf::Workspace ws;
    dbf::Table& p = ws.open(PATHDATA + "payer", "P", dbf::Access::ReadOnly);
    p.go_to(2);
    inn = p.get_text("INN_");
    dbf::Table& k = ws.open(PATHDATA + "kbk", "K", dbf::Access::ReadOnly);
    k.go_to(3);
    kbk = k.get_text("KBK_");
  }
  // The INN is stored padded with blanks to its twelve characters.
  EXPECT_EQ(inn, "7701234567  ");
  // The two digits were appended after the existing four.
  EXPECT_EQ(rt::rtrim(kbk), "182099");
  leave_record(PATHDATA + "payer.dbf", "inn-typed", 2, {{"INN_", "7701234567"}});
  leave_record(PATHDATA + "kbk.dbf", "kbk-typed", 3, {{"KBK_", "182099"}});
}

// The bank's name with " г. " and its town goes into the bank-name row only whole. One settlement,
// "Тюмень", with three banks whose names come to 106, 101 and 100 characters with the town; the
// row holds the 100 of BANK_. The first two are refused with a message and leave the three bank
// rows as the user typed them; the third fills them and is stored.
TEST_F(BooksTest, TheBankChooserRefusesANameWithItsTownLongerThanTheRowAndLeavesTheRowsAsTheyWere) {
  const std::string town = "Тюмень";
  // Builds a name of exactly `chars` characters. Lengths 96, 91 and 90, plus " г. " (4) and
  // "Тюмень" (6), give 106, 101 and 100.
  auto bank_name = [](std::size_t chars) {
    std::string n = "Публичное акционерное общество ";
    while (n.size() < chars) n += "ДАЛЬНИЙ ВОСТОК ";
    n.resize(chars);
    // The name must end in a letter, since the chooser would trim a final blank.
    if (n.back() == ' ') n.back() = 'Ю';  // no blank at its end, which the chooser would trim
    return n;
  };
  const std::vector<std::string> names = {bank_name(96), bank_name(91), bank_name(90)};
  // The first three records get the one town and the three names. Every other bank is marked
  // deleted, so the grid lists exactly these three in this order.
  prepare("banks", [&](dbf::Table& t) {
    for (t.go_top(); !t.eof(); t.skip()) {
      if (t.recno() <= names.size())
        t.write(t.current_record().set("GOR_", town).set("NAI_", names[t.recno() - 1]));
      else
        t.mark_deleted();
    }
  });
  const std::string message = "Наименование банка с городом длиннее 100 знаков.\r\nВведите данные банка вручную.";
  const std::vector<std::string> typed = {"набрано вручную", "044525999", "30101810000000000999"};
  std::vector<std::vector<std::string>> rows_after;  // the three bank rows after each choice
  std::vector<std::string> third;                    // the third bank as the grid lists it
  auto bank_rows = [](kit::Window& dlg) {
    return std::vector<std::string>{dlg.control("Control_07").text(), dlg.control("Control_08").text(),
                                    dlg.control("Control_09").text()};
  };
  when_active("WinOrg", [](kit::Window& w) { tool(w, "Button_1"); });
  when_active("WinInPut", [&](kit::Window& dlg) {
    type(dlg.control("Control_01"), "Банковский");
    type(dlg.control("Control_02"), "Банковский клиент");
    // Rows 7, 8 and 9 get the typed bank data, which the two refused choices must leave as it is.
    for (int i = 0; i < 3; ++i) type(dlg.control(ui::control_name(7 + i)), typed[static_cast<std::size_t>(i)]);
    for (int bank = 1; bank <= 3; ++bank) {
      // Each press runs the chooser modally. Its step for that press fires inside the call, so the
      // rows read next show that choice's result.
      dlg.get<kit::ButtonBox>("Control_07").press();  // the chooser, a double-click on bank `bank`
      rows_after.push_back(bank_rows(dlg));
    }
    press(dlg, "BUTTON_1");
  });
  // In the chooser: the settlement confirmed (F4, Enter), the bank selected and double-clicked.
  for (int bank = 1; bank <= 3; ++bank)
    when_active("frmBank", [bank, &third](kit::Window& w) {
      auto& list = w.get<kit::Combo>("cboPunkt");
      ASSERT_EQ(list.item_count(), 1);
      list.set_focus();
      post_key(list.hwnd(), VK_F4);
      kit::script::post(w, [bank, &third](kit::Window& w) {
        // Posted after F4 was handled, so Enter confirms the dropped list's only item and fills
        // the grid.
        post_key(w.get<kit::Combo>("cboPunkt").hwnd(), VK_RETURN);
        kit::script::post(w, [bank, &third](kit::Window& w) {
          auto& grid = w.get<kit::Grid>("Grid1");
          ASSERT_EQ(grid.row_count(), 3);
          grid.select(bank);
          if (bank == 3) third = {grid.cell(3, 1), grid.cell(3, 2), grid.cell(3, 3)};
          double_click(grid);
        });
      });
    });
  int boxes = 0;
  // Both refusals show the same message. This first step also takes a screenshot, and answer_box
  // below takes the second box.
  when_active("WinMsg", [&](kit::Window& box) {
    harness::screenshot(box.hwnd(), "refbooks-bank-name-too-long");
    EXPECT_EQ(harness::utf8(box.control("lblMess").text()), harness::utf8(message));
    EXPECT_EQ(box.caption(), "   Korvell-DV");
    ++boxes;
    press(box, "But1");
  });
  answer_box(message, 1, &boxes);
  when_active("WinOrg", [](kit::Window& w) { kit::script::close(w); });
  run([] { PAYERBROWSE(); });

  EXPECT_EQ(boxes, 2);
  ASSERT_EQ(rows_after.size(), 3u);
  EXPECT_EQ(rows_after[0], typed) << "106 characters: refused, the rows as typed";
  EXPECT_EQ(rows_after[1], typed) << "101 characters: refused, the rows as typed";
  ASSERT_EQ(third.size(), 3u);
  EXPECT_EQ(third[0], names[2]);
  const std::string filled = names[2] + " г. " + town;
  // 90 + 4 + 6 = 100, exactly the width of BANK_.
  ASSERT_EQ(filled.size(), 100u);
  // Row 8 gets the third cell and row 9 the second, as in the new-payer test.
  EXPECT_EQ(rows_after[2], (std::vector<std::string>{filled, third[2], third[1]})) << "100 characters: written whole";
  std::string stored_bank, stored_bik, stored_account;
  {
    dbf::Workspace ws;
    dbf::Table& p = ws.open(PATHDATA + "payer", "P", dbf::Access::ReadOnly);
    // The new payer was appended last, so it is the final record.
    p.go_to(p.count());
    stored_bank = p.get_text("BANK_");
    stored_bik = rt::rtrim(p.get_text("BIK_BANK"));
    stored_account = rt::rtrim(p.get_text("SCH_BANK"));
  }
  EXPECT_EQ(stored_bank, filled);
  EXPECT_EQ(stored_bik, third[2]);
  EXPECT_EQ(stored_account, third[1]);
  leave_record(PATHDATA + "payer.dbf", "bank-filling-its-field", 5, {{"NAME_S", "Банковский"}, {"BANK_", filled}});
}

TEST_F(BooksTest, WithoutTheBankDirectoryTheEditorSaysSoAndKeepsWhatWasTyped) {
  // Without the bank directory, the chooser cannot open.
  ASSERT_TRUE(DeleteFileW(rt::to_wide(PATHDATA + "banks.dbf").c_str()));
  int boxes = 0;
  when_active("WinOrg", [](kit::Window& w) { tool(w, "Button_1"); });
  when_active("WinInPut", [](kit::Window& dlg) {
    type(dlg.control("Control_01"), "Без банка");
    type(dlg.control("Control_02"), "ООО \"Без банка\"");
    type(dlg.control("Control_07"), "набран вручную");
    // The "WinMsg" step fires inside this press. The editor stays open with everything typed, and
    // the table state is unchanged.
    dlg.get<kit::ButtonBox>("Control_07").press();
    EXPECT_EQ(kit::find_window("WinInPut"), &dlg) << "the editor is still open";
    EXPECT_EQ(dlg.control("Control_01").text(), "Без банка");
    EXPECT_EQ(dlg.control("Control_07").text(), "набран вручную");
    EXPECT_EQ(dbf::workspace().find("BANKS"), nullptr);
    EXPECT_EQ(dbf::workspace().current(), dbf::workspace().find("PLT"));
    press(dlg, "BUTTON_1");
  });
  when_active("WinMsg", [&](kit::Window& box) {
    harness::screenshot(box.hwnd(), "refbooks-no-bank-directory");
    EXPECT_EQ(harness::utf8(box.control("lblMess").text()),
              harness::utf8("Не удается открыть справочник банков\r\n" + PATHDATA + "banks.dbf"));
    EXPECT_EQ(box.caption(), "   Korvell-DV");
    ++boxes;
    press(box, "But1");
  });
  when_active("WinOrg", [](kit::Window& w) { kit::script::close(w); });
  run([] { PAYERBROWSE(); });
  EXPECT_EQ(boxes, 1);
  // No kit window is left open after the run.
  EXPECT_TRUE(kit::window_names().empty());
  std::string name, bank;
  {
    dbf::Workspace ws;
    dbf::Table& p = ws.open(PATHDATA + "payer", "P", dbf::Access::ReadOnly);
    p.go_to(p.count());
    name = p.get_text("NAME_S");
    bank = p.get_text("BANK_");
  }
  EXPECT_EQ(rt::rtrim(name), "Без банка");
  // The hand-typed bank name is stored as it was typed.
  EXPECT_EQ(rt::rtrim(bank), "набран вручную");
  leave_record(PATHDATA + "payer.dbf", "no-bank-directory", 5, {{"NAME_S", "Без банка"}, {"BANK_", "набран вручную"}});
}

TEST_F(BooksTest, EditorBoxesAtTheirFieldsWidthRefuseWhatTheyCannotHoldWholeAndAPastedAccountKeepsItsDigits) {
  // The payer's account (a text box of 20, SCH_ORG) pasted as text copied from a letter, with a
  // blank before it; the bank name (a text box with a button, 100, BANK_); the template's text
  // (an edit box of several lines, 210, NZN_1).
  struct Case {
    const char* row;
    std::string keys;  // after a click into the row
    std::wstring clipboard;
    std::wstring holds;
    int beeps;
  };
  // The bank's name is padded with 'Б' to 100 characters, the full width of BANK_.
  const std::wstring bank = L"ПАО Сбербанк";
  const std::wstring bank_full = bank + std::wstring(100 - bank.size(), L'Б');
  // Cases run in order on one editor, each building on the box text left by the one before.
  // `holds` is what the box must show afterwards, and `beeps` is how many refusals sounded.
  const std::vector<Case> org_cases = {
      // A tab the box would not show: refused whole, the short name as it was.
      {"Control_01", "{C-A}{Paste}", L"АО\tСеверный завод", L"АО Северный завод", 1},
      {"Control_05", "{C-A}{Paste}", L"45382000\u00A0", L"45382000", 0},  // a no-break space: dropped
      {"Control_06", "{C-A}{Paste}", L" 40702810170539972255", L"40702810170539972255", 0},
      {"Control_06", "{End}1", L"", L"40702810170539972255", 1},
      {"Control_06", "{C-A}{Paste}", L"407028101705399722551", L"40702810170539972255", 1},
      {"Control_07", "{C-A}{S-Ins}", L"\t" + bank + L" \r\n", bank, 0},
      // The blank dropped, still one character too many.
      {"Control_07", "{End}{Paste}", L" " + std::wstring(101 - bank.size(), L'Б'), bank, 1},
      {"Control_07", "{End}" + rt::from_wide(std::wstring(101 - bank.size(), L'Б')), L"", bank_full, 1},
  };
  const std::wstring purpose = L"Оплата по счету № ___\r\nВ том числе НДС";
  // `rest` is a line break followed by enough 'ж' to bring `purpose` + `rest` to exactly 210
  // characters, the width of NZN_1. One more character is refused.
  const std::wstring rest = L"\r\n" + std::wstring(210 - purpose.size() - 2, L'ж');
  const std::vector<Case> shn_cases = {
      {"Control_02", "{Paste}", purpose, purpose, 0},  // the line break inside kept
      {"Control_02", "{C-End}{Paste}", rest + L"ж", purpose, 1},
      {"Control_02", "{C-End}{S-Ins}", rest, purpose + rest, 0},
      {"Control_02", "{C-End}ж", L"", purpose + rest, 1},
  };
  harness::Beeps beeps;
  const auto drive = [&beeps](kit::Window& dlg, const std::vector<Case>& cases) {
    std::vector<std::vector<kit::script::WindowStep>> parts;
    for (const Case& c : cases) {
      // Shared between the first and last step of a case, which run at different times. The first
      // step records the beep count and the last step compares against it.
      auto before = std::make_shared<int>(0);
      parts.push_back({[&c, before, &beeps](kit::Window& d) {
        *before = beeps.count();
        // An empty clipboard string means the case only types, so the clipboard is left as it is.
        if (!c.clipboard.empty()) harness::set_clipboard(d.hwnd(), c.clipboard);
        harness::click(d.control(c.row).hwnd(), 6, 10);
      }});
      parts.push_back(keys(c.keys));
      parts.push_back({[&c, before, &beeps](kit::Window& d) {
        SCOPED_TRACE(std::string(c.row) + " " + harness::utf8(c.keys) + " " + harness::utf8(rt::from_wide(c.clipboard)));
        if (std::string(c.row) == "Control_07" && c.beeps == 0) harness::screenshot(d.hwnd(), "refbooks-editor-pasted");
        EXPECT_EQ(harness::utf8(d.control(c.row).text()), harness::utf8(rt::from_wide(c.holds)));
        EXPECT_EQ(beeps.count() - *before, c.beeps);
      }});
    }
    parts.push_back({[](kit::Window& d) { press(d, "BUTTON_1"); }});
    kit::script::sequence(dlg, harness::steps(std::move(parts)));
  };
  when_active("WinOrg", [](kit::Window& w) {
    highlight(w.get<kit::Browse>("Brw_1"), 2);
    EXPECT_EQ(w.get<kit::Browse>("Brw_1").cell(2, 1), "АО Северный завод");
    tool(w, "Button_2");
  });
  when_active("WinInPut", [&](kit::Window& dlg) { drive(dlg, org_cases); });
  when_active("WinOrg", [](kit::Window& w) { kit::script::close(w); });
  run([] { PAYERBROWSE(); });

  std::uint32_t added = 0;
  when_active("WinKBKSHN", [](kit::Window& w) { tool(w, "Button_1"); });
  when_active("WinInPut", [&](kit::Window& dlg) {
    type(dlg.control("Control_01"), "Вставленный");
    drive(dlg, shn_cases);
  });
  when_active("WinKBKSHN", [](kit::Window& w) { kit::script::close(w); });
  run([&] {
    // Read before the book opens, so the template added by the editor is record `added`.
    added = table("SHN").count() + 1;
    SHNBROWSE();
  });

  std::string account, bank_name, text, short_name, oktmo;
  {
    dbf::Workspace ws;
    dbf::Table& p = ws.open(PATHDATA + "payer", "P", dbf::Access::ReadOnly);
    p.go_to(2);
    account = p.get_text("SCH_ORG");
    short_name = p.get_text("NAME_S");
    oktmo = p.get_text("OKTMO_");
    bank_name = rt::rtrim(p.get_text("BANK_"));
    dbf::Table& t = ws.open(PATHDATA + "shn", "S", dbf::Access::ReadOnly);
    t.go_to(added);
    text = rt::rtrim(t.get_text("NZN_1"));
  }
  EXPECT_EQ(account, "40702810170539972255") << "all twenty digits";
  EXPECT_EQ(rt::rtrim(short_name), "АО Северный завод");
  // OKTMO is stored as its eight digits padded to eleven; the pasted no-break space was dropped.
  EXPECT_EQ(oktmo, "45382000   ");
  EXPECT_EQ(harness::utf8(bank_name), harness::utf8(rt::from_wide(bank_full)));
  EXPECT_EQ(harness::utf8(text), harness::utf8(rt::from_wide(purpose + rest)));
  leave_record(PATHDATA + "payer.dbf", "account-pasted", 2,
               {{"NAME_S", "АО Северный завод"}, {"OKTMO_", "45382000"}, {"SCH_ORG", "40702810170539972255"},
                {"BANK_", rt::from_wide(bank_full)}});
  leave_record(PATHDATA + "shn.dbf", "template-pasted", added, {{"NZN_1", rt::from_wide(purpose + rest)}});
}
