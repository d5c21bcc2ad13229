// The registers of a period, their period dialog and the built-in templates they are made from.
#include "documents/documents.h"
#include "documents/template.h"
#include "documents/win/documents_win.h"
#include "kit/app.h"
#include "kit/kit.h"
#include "rt/failure.h"
#include "common/globals.h"
#include "ui/inputrec.h"
#include "ui/msgmy.h"

std::optional<std::pair<rt::Date, rt::Date>> SETPERIODDATE() {
  rt::Proc proc("SETPERIODDATE");
  const rt::Date today = rt::Date::today();
  const std::vector<std::string> captions = {"Начало периода", "Конец периода"};
  // A date typed with a slip ("31.02.2026") is refused by the dialog's own check, which names
  // the date, and the dialog stays open with what was typed: taken as the empty date it would
  // quietly mean "from the beginning". A cleared date keeps that meaning.
  auto typed_date = [](int row) -> ui::Check {
    return [row] { return !ui::input_dialog::row_spells_no_date(row); };
  };
  std::vector<std::optional<std::string>> errors;
  for (const std::string& c : captions) errors.push_back("Неверная дата «" + c + "»");
  const std::vector<rt::Value> answers =
      INPUTREC("Установка периода", captions, {rt::Date::from_ymd(today.year(), 1, 1), today},
               {30, 30}, std::vector<ui::Check>{typed_date(1), typed_date(2)},
               std::vector<std::string>{"dStart", "dEnd"}, errors, 0,
               std::vector<std::string>{"Применить", "Отмена"}, 1.0);
  if (answers.empty() || rt::is_absent(answers[0])) return std::nullopt;
  const auto* start = std::get_if<rt::Date>(&answers[0]);
  const auto* end = answers.size() > 1 ? std::get_if<rt::Date>(&answers[1]) : nullptr;
  if (!start || !end) return std::nullopt;
  if (*start > *end) {
    MSGMY(CNAMEAPP, "Неверно выбран период", std::nullopt, 0);
    return std::nullopt;
  }
  // The closed dialog leaves the screen before the document is made. Only painting is let
  // through: a click waiting in the queue (another document, a deletion) runs afterwards, not in
  // the middle of this one.
  MSG msg;
  for (int i = 0; i < 1000 && PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE); ++i)
    DispatchMessageW(&msg);
  return std::make_pair(*start, *end);
}

std::string GETRESTEXT(const std::string& cResName, const std::string& cResType) {
  rt::Proc proc("GETRESTEXT");
  auto failed = [](const char* step) {
    kit::message_box(step, "Error!", MB_ICONWARNING | MB_OK | MB_SYSTEMMODAL);
    return std::string();
  };
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC res = FindResourceA(module, cResName.c_str(), cResType.c_str());
  if (!res) return failed("FindResource");
  HGLOBAL loaded = LoadResource(module, res);
  if (!loaded) return failed("LoadResource");
  const char* bytes = static_cast<const char*>(LockResource(loaded));
  if (!bytes) return failed("LockResource");
  const std::string_view all(bytes, SizeofResource(module, res));
  return std::string(all.substr(0, all.find('\0')));
}

void CREATEREESTR(const std::string& cRes) {
  rt::Proc proc("CREATEREESTR");
  const std::string checked = CREATEBLANK(GETRESTEXT(cRes, "RDATA"));
  if (checked.empty()) return;
  documents::RegisterTemplate tpl;
  if (!documents::split_register(checked, tpl)) {
    kit::message_box("TABLEA", "Error!", MB_ICONWARNING | MB_OK | MB_SYSTEMMODAL);
    return;
  }
  const auto period = SETPERIODDATE();
  if (!period) return;
  documents::deliver(PATHDOC + cRes + ".rtf", [&](documents::TextSink& out) {
    documents::register_document(tpl, period->first, period->second, out);
  });
}
