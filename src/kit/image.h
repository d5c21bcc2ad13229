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
  void create() override;
  bool on_draw_item(DRAWITEMSTRUCT* dis) override;
  void paint_into(HDC dc, POINT origin) override;
  // Beneath every other control of the window. Windows puts each new control beneath those made
  // before it, so a window whose image lies under controls made after it calls this once they
  // are made.
  void send_to_back();
  // The picture's own size; 0 x 0 when the resource could not be read.
  int image_width() const { return image_w_; }
  int image_height() const { return image_h_; }

 private:
  void paint(HDC dc, const RECT& r);

  ImageSpec spec_;
  // Kept by the kit for the run with its copies stretched to a size (see image.cpp), so that a
  // window opened again shows its picture without reading and stretching it again.
  HBITMAP bitmap_ = nullptr;  // composed over the window's background colour
  int image_w_ = 0, image_h_ = 0;
};

}  // namespace kit
