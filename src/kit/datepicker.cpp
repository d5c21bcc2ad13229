/*
 * Wraps the common-controls date and time picker. create() registers the date classes, builds the
 * control, sets its display format and calendar colours, then loads the spec's date. Dates pass
 * through SYSTEMTIME in both directions. on_notify tracks whether the calendar is dropped, so that
 * on_change is not run for each change made while browsing in it.
 */
#include "kit/datepicker.h"

namespace kit {

namespace {
void init_date_classes() {
  // The static's initializer runs once per process, so the classes are registered only on the
  // first picker's create.
  static bool done = [] {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_DATE_CLASSES};
    return InitCommonControlsEx(&icc) != FALSE;
  }();
  (void)done;
}
}  // namespace

DatePicker::DatePicker(Window& window, const DatePickerSpec& def)
    : Control(window, def.name), spec_(def) {
  font_spec_ = def.font;
}

void DatePicker::create() {
  init_date_classes();
  HWND h = create_child(DATETIMEPICK_CLASSW, "", WS_VISIBLE | WS_TABSTOP | DTS_SHORTDATEFORMAT, 0,
                        spec_.x, spec_.y, spec_.width, spec_.height);
  SendMessageW(h, DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(L"dd.MM.yyyy"));
  if (spec_.title_back) SendMessageW(h, DTM_SETMCCOLOR, MCSC_TITLEBK, colorref(*spec_.title_back));
  if (spec_.title_fore) SendMessageW(h, DTM_SETMCCOLOR, MCSC_TITLETEXT, colorref(*spec_.title_fore));
  if (spec_.text) SendMessageW(h, DTM_SETMCCOLOR, MCSC_TEXT, colorref(*spec_.text));
  set_date(spec_.value);
}

rt::Date DatePicker::date() const {
  SYSTEMTIME st{};
  // Anything the picker reports other than a valid date gives the empty date.
  if (SendMessageW(hwnd(), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st)) != GDT_VALID) return {};
  return rt::Date::from_ymd(st.wYear, st.wMonth, st.wDay);
}

void DatePicker::set_value(const rt::Value& v) {
  if (rt::is_absent(v))
    set_date(rt::Date{});
  else if (auto* d = std::get_if<rt::Date>(&v))
    set_date(*d);
  else
    refuse(v);
}

void DatePicker::set_date(const rt::Date& d) {
  rt::Date v = d.empty() ? rt::Date::today() : d;
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(v.year());
  st.wMonth = static_cast<WORD>(v.month());
  st.wDay = static_cast<WORD>(v.day());
  SendMessageW(hwnd(), DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
}

HWND DatePicker::calendar() const {
  return reinterpret_cast<HWND>(SendMessageW(hwnd(), DTM_GETMONTHCAL, 0, 0));
}

bool DatePicker::on_notify(NMHDR* hdr, LRESULT& result) {
  switch (hdr->code) {
    case DTN_DROPDOWN:
      dropped_ = true;
      break;
    case DTN_CLOSEUP:
      dropped_ = false;
      if (spec_.on_change) spec_.on_change();
      break;
    // Changes made while the calendar is dropped are skipped here; the close-up reports them once
    // instead.
    case DTN_DATETIMECHANGE:
      if (!dropped_ && spec_.on_change) spec_.on_change();
      break;
    default:
      return false;
  }
  result = 0;
  return true;
}

}  // namespace kit
