/*
 * Wraps Win32 and kit calls behind the program's shared window helpers. The Auto wrapper owns one
 * IDispatch reference and makes named late-bound calls for CREATELINK. CREATELINK initialises COM
 * on the calling thread, creates the shell object, asks it for a shortcut object, sets its
 * properties in order and saves it, and the first failing step stops the chain.
 */
#include "ui/winfuncs.h"

#include <cmath>
#include <oleauto.h>

#include "rt/text.h"

namespace ui {

// std::lround rounds halves away from zero: 2.5 gives 3, -2.5 gives -3.
int scaled(double v) { return static_cast<int>(std::lround(v)); }

}  // namespace ui

void LBLBOX(kit::Window& form, const std::string& cBoxName, int nBoxTop, int nBoxLeft, int nBoxBottom,
            int nBoxRight, int nThick, const std::array<kit::Color, 2>& aColors) {
  struct Line {
    const char* suffix;
    int x, y, w, h;
    const kit::Color& c;
  };
  // With top 10, left 20, bottom 50, right 100 and thickness 2, the lines are: top 80x2 at
  // (20,10), left 2x40 at (20,10), bottom 80x2 at (20,50), right 2x42 at (100,10). The right line
  // reaches y 52, the same as the bottom line's lower edge.
  const Line lines[] = {
      {"1", nBoxLeft, nBoxTop, nBoxRight - nBoxLeft, nThick, aColors[0]},
      {"2", nBoxLeft, nBoxTop, nThick, nBoxBottom - nBoxTop, aColors[0]},
      {"3", nBoxLeft, nBoxBottom, nBoxRight - nBoxLeft, nThick, aColors[1]},
      {"4", nBoxRight, nBoxTop, nThick, nBoxBottom - nBoxTop + nThick, aColors[1]},
  };
  for (const Line& l : lines)
    form.add<kit::Label>(kit::LabelSpec{.name = cBoxName + l.suffix, .x = l.x, .y = l.y, .width = l.w,
                                        .height = l.h, .back = l.c});
}

void MOVEACTIVEWINDOW(std::optional<HWND> hFormWnd) {
  HWND h = hFormWnd ? *hFormWnd : GetActiveWindow();
  PostMessageW(h, WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

void SHOWBTNDROPMENU(const std::string& cFormName, const std::string& cControlName, HMENU hMenu) {
  kit::Window& form = kit::window(cFormName);
  kit::Control& c = form.control(cControlName);
  RECT r{};
  GetWindowRect(c.hwnd(), &r);
  // The owner form is brought to the front before the menu opens. r.top plus the control's height
  // puts the menu's corner at the control's lower-left edge, in screen coordinates.
  SetForegroundWindow(form.hwnd());
  TrackPopupMenu(hMenu, TPM_LEFTBUTTON, r.left, r.top + c.height(), 0, form.hwnd(), nullptr);
}

void ALLCHILDRELEASE() {
  // Unnamed entries are skipped, as is the main window, whether it is recognised by pointer or by
  // its kind.
  std::vector<std::string> names = kit::window_names();
  for (const std::string& name : names) {
    if (name.empty()) continue;
    kit::Window* w = kit::find_window(name);
    if (w && w != kit::main_window() && w->kind() != kit::WindowKind::Main) w->release();
  }
}

void SETCROSSCURSOR(HWND hFormWnd) {
  SetClassLongPtrW(hFormWnd, GCLP_HCURSOR,
                   reinterpret_cast<LONG_PTR>(LoadCursorW(nullptr, MAKEINTRESOURCEW(32515))));  // IDC_CROSS
}

namespace {

// Late-bound calls on an automation object.
class Auto {
 public:
  explicit Auto(IDispatch* d = nullptr) : d_(d) {}
  ~Auto() {
    if (d_) d_->Release();
  }
  Auto(const Auto&) = delete;
  Auto& operator=(const Auto&) = delete;
  IDispatch* get() const { return d_; }

  // Looks the name up with GetIDsOfNames, then calls Invoke. A property put must label its
  // argument DISPID_PROPERTYPUT, so the named-argument slot is filled only for puts. A null object
  // or any failing step gives false.
  bool invoke(const wchar_t* name, WORD flags, std::vector<VARIANT>& args, VARIANT* result) {
    if (!d_) return false;
    DISPID id = 0;
    LPOLESTR n = const_cast<LPOLESTR>(name);
    if (FAILED(d_->GetIDsOfNames(IID_NULL, &n, 1, LOCALE_USER_DEFAULT, &id))) return false;
    DISPPARAMS params{};
    DISPID put_id = DISPID_PROPERTYPUT;
    params.cArgs = static_cast<UINT>(args.size());
    params.rgvarg = args.empty() ? nullptr : args.data();
    if (flags & DISPATCH_PROPERTYPUT) {
      params.cNamedArgs = 1;
      params.rgdispidNamedArgs = &put_id;
    }
    return SUCCEEDED(d_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, nullptr, nullptr));
  }
  bool put(const wchar_t* name, VARIANT value) {
    std::vector<VARIANT> args{value};
    return invoke(name, DISPATCH_PROPERTYPUT, args, nullptr);
  }
  bool put_text(const wchar_t* name, const std::string& text) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(rt::to_wide(text).c_str());
    bool ok = put(name, v);
    VariantClear(&v);
    return ok;
  }

 private:
  IDispatch* d_;
};

}  // namespace

bool CREATELINK(const std::string& cLinkFile, const std::string& cTarget, const rt::Value&, const rt::Value&,
                const std::string& cIconFile, const std::string& cDescription) {
  HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  bool ok = false;
  {
    CLSID clsid{};
    IDispatch* raw = nullptr;
    if (SUCCEEDED(CLSIDFromProgID(L"WScript.Shell", &clsid)) &&
        SUCCEEDED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IDispatch,
                                   reinterpret_cast<void**>(&raw)))) {
      Auto shell(raw);
      VARIANT path;
      VariantInit(&path);
      path.vt = VT_BSTR;
      path.bstrVal = SysAllocString(rt::to_wide(cLinkFile).c_str());
      std::vector<VARIANT> args{path};
      VARIANT result;
      VariantInit(&result);
      if (shell.invoke(L"CreateShortcut", DISPATCH_METHOD, args, &result) && result.vt == VT_DISPATCH &&
          result.pdispVal) {
        // VariantClear below releases the reference held in result, so AddRef gives link a
        // reference of its own, which its destructor releases.
        result.pdispVal->AddRef();
        Auto link(result.pdispVal);
        VARIANT style;
        VariantInit(&style);
        style.vt = VT_I4;
        style.lVal = 1;  // a normal window
        std::vector<VARIANT> none;
        // The && chain stops at the first failing put, so Save runs only when every property was
        // set.
        ok = link.put_text(L"TargetPath", cTarget) && link.put(L"WindowStyle", style) &&
             link.put_text(L"IconLocation", cIconFile + ", 0") && link.put_text(L"Description", cDescription) &&
             link.put_text(L"WorkingDirectory", PATHAPP) && link.invoke(L"Save", DISPATCH_METHOD, none, nullptr);
      }
      VariantClear(&result);
      VariantClear(&path);
    }
  }
  // CoUninitialize pairs only with a successful CoInitializeEx. S_FALSE means COM was already
  // initialised on this thread but still needs the matching call.
  if (init == S_OK || init == S_FALSE) CoUninitialize();
  return ok;
}
