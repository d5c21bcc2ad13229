// System boxes in tests: every box is recorded, questions take scripted answers. A box that no
// test scripted (including a question beyond the scripted answers) fails the running test.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "rt/sysbox.h"
#include "rt/text.h"

struct ShownBox {
  rt::SysBox kind;
  std::string title, text;
};

class ScriptedBoxes {
 public:
  // One answer for each question the test expects, in order (true: Yes).
  explicit ScriptedBoxes(std::vector<bool> answers = {}) : answers_(answers.begin(), answers.end()) {
    previous_ = rt::set_sysbox_handler([this](rt::SysBox kind, const std::string& title,
                                              const std::string& text) {
      shown_.push_back({kind, title, text});
      if (kind == rt::SysBox::Stop) return true;
      if (answers_.empty()) {
        ADD_FAILURE() << "unscripted question: " << rt::to_utf8(text);
        return false;
      }
      bool a = answers_.front();
      answers_.pop_front();
      return a;
    });
  }
  ~ScriptedBoxes() {
    rt::set_sysbox_handler(previous_);
    EXPECT_TRUE(answers_.empty()) << answers_.size() << " scripted answers were not asked for";
  }
  ScriptedBoxes(const ScriptedBoxes&) = delete;
  ScriptedBoxes& operator=(const ScriptedBoxes&) = delete;

  const std::vector<ShownBox>& shown() const { return shown_; }

 private:
  std::deque<bool> answers_;
  std::vector<ShownBox> shown_;
  rt::SysBoxHandler previous_;
};
