// A character-mask box. The mask's characters: "9" a digit, "A" a letter, "N" a letter or a
// digit, "!" a letter or a digit with letters made upper case, a blank only a blank; any other
// character stands fixed in its place. The box always holds exactly as many characters as its
// mask: typing overwrites the next input position (the caret skips the fixed characters),
// Backspace and Delete blank positions, positions not filled are blanks. Its value is the whole
// text, the fixed characters included. A "9" position also takes a blank. A typed character that
// the mask refuses changes nothing, with the system's beep.
//
// A paste is taken whole or refused whole, with the beep and the box as it was: the blanks,
// no-break spaces and line breaks around it dropped (and, in a box of digits alone, the blanks
// between them), its characters fill the input positions from the selection on as if typed, a
// fixed character written in its own place stepped over ("01.02.2026" into a date box); a
// character a position refuses, or more characters than the positions left, refuse the paste.
// A paste of nothing but blanks changes nothing.
#pragma once
#include <string>
#include <string_view>

#include "kit/control.h"

namespace kit {

struct MaskEditSpec {
  std::string name;
  int x = 0, y = 0, width = 120, height = 24;
  std::string mask;
  std::string text;  // fitted to the mask position by position
  Font font;
  bool border = true;
};

class MaskEdit : public Control {
 public:
  MaskEdit(Window& window, const MaskEditSpec& def);
  void create() override;
  bool enter_moves_focus() const override { return true; }
  // Sets the text fitted to the mask: each input position takes the character at its place when
  // it fits there (a letter of a "!" position upper-cased), else a blank; fixed positions keep
  // the mask's character.
  void set_text(std::string_view text) override;
  const std::string& mask() const { return mask_; }
  // The focus, with the text selected from the mask's first input position to the end.
  void focus_and_select() override;

  // The rules, also for tests: the text a mask makes of a value, whether a character (Windows-1251)
  // may stand at a position, and the character it becomes there.
  static std::string fit(std::string_view mask, std::string_view text);
  static bool is_input(char mask_char);
  static bool accepts(char mask_char, char ch);
  static char stored(char mask_char, char ch);

 private:
  static LRESULT CALLBACK subclass_proc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  std::string current() const;
  void put(const std::string& text, int caret);
  bool type_char(char ch);  // false: refused, nothing changed
  bool type_text(std::string_view text);
  // Pastes a clipboard's text over the selection (see the class's comment); false, with nothing
  // changed, when it is refused.
  bool paste(std::wstring_view clip);
  std::string blanked(int from, int to) const;  // the text with its input positions in [from, to) blank
  void clear_range(int from, int to);             // puts that text in place, the caret at `from`
  void selection(int& from, int& to) const;
  int next_input(int pos) const;  // the first input position at or after pos, or the length

  MaskEditSpec spec_;
  std::string mask_;
};

}  // namespace kit
