// The archives of the data: make one from the current data, open one in place of the current
// data, return to the current data, delete one. The file work is in the portable data store;
// here are the dialogs, the messages, the switch of tables and the main window's register and
// base label.
#include "store/win/archives.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "dbf/dbf.h"
#include "kit/kit.h"
#include "rt/failure.h"
#include "rt/text.h"
#include "common/globals.h"
#include "store/archive_copy.h"
#include "store/archive_fs.h"
#include "store/archive_rules.h"
#include "store/opendata.h"
#include "ui/inputrec.h"
#include "store/tables.h"
#include "ui/answers.h"
#include "ui/msgmy.h"
#include "ui/shared_windows.h"

namespace {

const char kCrLf[] = "\r\n";

using ui::say;

// The name of the archive that is open, while one is.
std::string g_open_archive;

// The archive list of the data folder as it stands now.
std::vector<std::string> archives() {
  return store::archive_list(store::fs::list(PATHDATA).entries);
}

using ui::chosen;

// Asks for one archive of the list; the chosen name without surrounding blanks, or nothing when
// the dialog was cancelled.
std::optional<std::string> choose_archive(const std::string& title, const std::vector<std::string>& list,
                                          const std::string& confirm) {
  std::vector<rt::Value> answers =
      INPUTREC(title, {"Наименование архива"}, {rt::Decimal::integer(1)}, {list}, std::nullopt, std::nullopt,
               std::nullopt, 0, std::vector<std::string>{confirm, "Отмена"}, 1.5);
  if (answers.empty() || rt::is_absent(answers[0])) return std::nullopt;
  long n = chosen(answers[0]);
  if (n < 1 || n > static_cast<long>(list.size())) return std::nullopt;
  std::string name = rt::alltrim(list[static_cast<std::size_t>(n - 1)]);
  // A name of blanks only would name the data folder itself.
  if (name.empty()) return std::nullopt;
  return name;
}

// The closed dialog vanishes from the screen: the windows of this thread paint what is pending.
// Nothing else waiting in the queue (a click, a key) runs in the middle of a switch of base.
BOOL CALLBACK paint_window(HWND hwnd, LPARAM) {
  RedrawWindow(hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  return TRUE;
}
void paint_pending() { EnumThreadWindows(GetCurrentThreadId(), paint_window, 0); }

// The register reads the order table again, from its first order, in record order.
void refresh_register() {
  if (dbf::Table* plt = dbf::workspace().find(store::kOrders)) plt->go_top();
  ui::main_window::refresh_register();
}

void set_base_label(const std::string& text) { ui::main_window::show_base_label(text); }

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

}  // namespace

void report_postponed_packs() {
  std::vector<std::string> files = take_postponed_packs();
  if (files.empty()) return;
  say("На диске нет места для сжатия " + std::string(files.size() == 1 ? "таблицы " : "таблиц ") + joined(files) +
      "." + kCrLf + "Удаленные записи останутся в файлах до следующего открытия базы." + kCrLf +
      "Освободите место на диске.");
}

void CREATEARXDATA() {
  rt::Proc proc("CREATEARXDATA");
  // Not while an archive is open.
  if (LPROSHL) {
    say(std::string("Перенос данных  в архив невозможен!") + kCrLf + "Вы работаете с архивом.");
    return;
  }
  // The name and whether the orders leave the current data.
  std::vector<rt::Value> answers = INPUTREC(
      "Перенос данных в архив", {"Наименование архива", "Удалить текущие данные"},
      {std::string(), rt::Decimal::integer(2)}, {100, std::vector<std::string>{"Да", "Нет"}}, std::nullopt,
      std::nullopt, std::nullopt, 0, std::vector<std::string>{"Сохранить", "Отмена"}, 1.5);
  if (answers.size() < 2 || rt::is_absent(answers[0])) return;
  // A name is needed.
  const std::string* typed = std::get_if<std::string>(&answers[0]);
  if (!typed || rt::alltrim(*typed).empty()) {
    say("Отсутствует наименование архива.");
    return;
  }
  const bool empty_orders = chosen(answers[1]) == 1;
  // The folder's name, directly in the data folder.
  const std::string name = store::archive_name(*typed);
  const std::string folder = PATHDATA + name;
  // Its folder and every file in it must stay within the paths Windows takes without long-path
  // support, or the archive could be neither listed nor opened.
  store::fs::Listing data_listing = store::fs::list(PATHDATA);
  const long longest = store::longest_archive_name(PATHDATA, store::files_to_archive(data_listing.entries));
  if (static_cast<long>(name.size()) > longest) {
    if (longest < 1)
      say(std::string("Архив не создан: путь к папке данных слишком длинный.") + kCrLf + PATHDATA);
    else
      say(std::string("Архив не создан: наименование архива слишком длинное.") + kCrLf +
          "Windows не откроет папку архива с таким длинным путем:" + kCrLf +
          "в наименовании может быть не более " + std::to_string(longest) + " знаков.");
    return;
  }
  // A new folder, never an existing one. The archive is filled under a name of its own that
  // the list never shows, and takes its name only when it is complete.
  if (store::fs::exists(folder)) {
    say("Архив уже есть !");
    return;
  }
  std::string unfinished;
  store::fs::Result made = store::make_unfinished_archive(PATHDATA, &unfinished);
  if (made.outcome != store::fs::Outcome::Done) {
    say("Архив не создан: не удалось создать папку " + name + kCrLf + "(" + made.error + ").");
    return;
  }
  // The dialog vanishes; the tables close, so that their files can be copied as they stand.
  paint_pending();
  dbf::workspace().close_all();
  // The copy, every file on the disk before the archive takes its name.
  store::CopyReport copy = store::copy_into_archive(PATHDATA, unfinished, true);
  store::fs::Result named{store::fs::Outcome::Done, {}};
  if (!copy.failed) {
    named = store::fs::rename_folder(unfinished, folder);
    if (named.outcome != store::fs::Outcome::Done) store::remove_unfinished_archives(PATHDATA);
  }
  // The current data again, packed.
  OPENDATA(PATHDATA);
  // The orders leave the current data only when their table is whole in the named archive.
  bool emptied =
      !copy.failed && named.outcome == store::fs::Outcome::Done && empty_orders && copy.order_table_copied();
  // The emptied table is made beside the old one: without room for it the orders stay.
  bool no_room_to_empty = false;
  if (emptied) {
    try {
      dbf::workspace().get(store::kOrders).zap();
    } catch (const rt::Failure& f) {
      if (f.cause() != rt::Failure::Cause::NoSpace) throw;
      emptied = false;
      no_room_to_empty = true;
    }
  }
  // The register shows the current data in record order.
  refresh_register();
  // What became of it.
  if (copy.failed) {
    std::string text = "Архив не создан: ";
    text += copy.failed_file.empty() ? "не удалось прочитать папку данных"
                                     : "не удалось скопировать файл " + copy.failed_file;
    text += std::string(kCrLf) + "(" + copy.error + ")." + kCrLf + "Текущие данные не изменены.";
    say(text);
  } else if (named.outcome == store::fs::Outcome::Exists) {
    say("Архив уже есть !");
  } else if (named.outcome != store::fs::Outcome::Done) {
    say("Архив не создан: не удалось создать папку " + name + kCrLf + "(" + named.error + ")." + kCrLf +
        "Текущие данные не изменены.");
  } else if (!copy.skipped.empty()) {
    std::string text = std::string("Архив создан не полностью.") + kCrLf +
                       "Не скопированы файлы, занятые другой программой:" + kCrLf + joined(copy.skipped);
    if (empty_orders && !emptied) text += std::string(kCrLf) + "Платежные поручения не удалены из текущей базы.";
    say(text);
  } else if (no_room_to_empty) {
    say(std::string("Архив создан.") + kCrLf + "Платежные поручения не удалены из текущей базы: на диске нет места.");
  } else {
    say("Архив создан");
  }
  report_postponed_packs();
}

void SETARXDATA() {
  rt::Proc proc("SETARXDATA");
  // The archives there are.
  std::vector<std::string> list = archives();
  if (list.empty()) {
    say("Архивные базы отсутствуют.");
    return;
  }
  // Which one.
  std::optional<std::string> name = choose_archive("Установка архивных данных", list, "Устновить");
  if (!name) return;
  // An archive that lacks a working table is refused while the open base is still open.
  const std::string folder = PATHDATA + *name + "\\";
  store::fs::Listing listing = store::fs::list(folder);
  std::vector<std::string> missing = listing.ok ? store::missing_tables(listing.entries) : store::working_table_files();
  if (!missing.empty()) {
    say("Архив " + *name + " не может быть установлен:" + kCrLf +
        (missing.size() == 1 ? "в нем нет таблицы " : "в нем нет таблиц ") + joined(missing) + ".");
    return;
  }
  // A table that cannot be opened (corrupt, empty, held by another program, without a field the
  // program reads) is refused the same way. The archive that is open now holds its own tables: it is reopened as it is.
  const bool reopening = LPROSHL && store::same_file_name(*name, g_open_archive);
  if (!reopening) {
    if (std::optional<TableFault> fault = unopenable_table(folder)) {
      std::string why = "таблица " + fault->file + " повреждена или недоступна.";
      if (fault->field && !fault->field->found)
        why = "в таблице " + fault->file + " нет поля " + fault->field->field + ".";
      else if (fault->field)
        why = "поле " + fault->field->field + " таблицы " + fault->file + " другого типа (" +
              static_cast<char>(*fault->field->found) + " вместо " + static_cast<char>(fault->field->wanted) + ").";
      say("Архив " + *name + " не может быть установлен:" + kCrLf + why);
      return;
    }
  }
  // The switch.
  paint_pending();
  dbf::workspace().close_all();
  LPROSHL = true;
  g_open_archive = *name;
  OPENDATA(folder);
  // The register and the base label name the archive.
  refresh_register();
  set_base_label("( Архивная база - " + *name + " )");
  report_postponed_packs();
}

void SETDEFDATA() {
  rt::Proc proc("SETDEFDATA");
  if (!LPROSHL) return;
  dbf::workspace().close_all();
  LPROSHL = false;
  g_open_archive.clear();
  OPENDATA(PATHDATA);
  refresh_register();
  set_base_label("( Текущая база )");
  report_postponed_packs();
}

void DELARXDATA() {
  rt::Proc proc("DELARXDATA");
  std::vector<std::string> list = archives();
  if (list.empty()) {
    say("Архивные базы отсутствуют.");
    return;
  }
  if (LPROSHL) {
    say("Установите текущую базу!");
    return;
  }
  std::optional<std::string> name = choose_archive("Удаление архивных данных", list, "Удалить");
  if (!name) return;
  // Only a folder that is an archive is ever deleted.
  bool listed = false;
  for (const std::string& a : archives()) listed = listed || store::same_file_name(a, *name);
  if (!listed) return;
  if (MSGMY(CNAMEAPP, "Удалить архив " + *name + "?", std::vector<std::string>{"Да", "Нет"}, 0) != 1) return;
  // What the folder is now, not what it was when the question was asked: a folder that leads
  // anywhere but the data folder's own place followed by the archive's name is left whole.
  // Whatever stays of a real archive (a file held or read-only, a hidden file, a sub-folder, a
  // link) is not reported.
  store::DeleteReport r = store::delete_archive(PATHDATA + *name);
  if (r.missing)
    say("Архив " + *name + " не найден.");
  else if (r.elsewhere)
    say("Архив " + *name + " не удален:" + kCrLf + "папка " + *name + " ведет в другое место (это ссылка).");
}
