// An image: a picture resource of the program (a PNG, or any format GDI+ reads) shown at its own
// size or stretched to the control, with its transparent parts showing the window's background.
#pragma once
#include <string>

#include "kit/control.h"

namespace kit {

struct ImageSpec {
  std::string name;
  int x = 0, y = 0;
  int width = 0, height = 0;  // 0 and 0: the picture's own size
  std::string resource;       // the resource's name
  std::string type = "PNG";   // the resource's type
  bool stretch = false;       // scaled to the control's size
};

class Image : public Control {
 public:
  Image(Window& window, const ImageSpec& def);
  ~Image() override;
  void create() override;
  bool on_draw_item(DRAWITEMSTRUCT* dis) override;
  void paint_into(HDC dc, POINT origin) override;
  // The picture's own size; 0 x 0 when the resource could not be read.
  int image_width() const { return image_w_; }
  int image_height() const { return image_h_; }

 private:
  void paint(HDC dc, const RECT& r);

  ImageSpec spec_;
  HBITMAP bitmap_ = nullptr;  // composed over the window's background colour
  int image_w_ = 0, image_h_ = 0;
};

}  // namespace kit
