// An image: a PNG from the program's resources (type "PNG"), drawn at the control's size,
// stretched when the sizes differ. With `transparent`, what the PNG leaves transparent shows the
// window's background colour. It takes neither the focus nor the mouse, and transparent labels
// above it show it through. Windows puts each new control beneath those made before it, so a
// window that makes its image first calls send_to_back() once its other controls are made.
#pragma once
#include "kit/control.h"

namespace kit {

struct ImageSpec {
  std::string name;
  int x = 0, y = 0, width = 0, height = 0;  // 0: the PNG's own size
  std::string resource;
  bool transparent = false;
};

class Image : public Control {
 public:
  Image(Window& window, const ImageSpec& def);
  ~Image() override;
  void create() override;
  void paint_into(HDC dc, POINT origin) override;
  // Beneath every other control of the window.
  void send_to_back();
  // The PNG's own size in pixels (0 x 0 when the resource could not be read).
  int image_width() const { return image_w_; }
  int image_height() const { return image_h_; }

 private:
  static LRESULT CALLBACK proc(HWND, UINT, WPARAM, LPARAM);
  void render();  // the PNG drawn once at the control's size
  void paint(HDC dc);

  ImageSpec spec_;
  HBITMAP bitmap_ = nullptr;
  int image_w_ = 0, image_h_ = 0;
};

}  // namespace kit
