// No real system box in the tests: outside a ScriptedBoxes scope every box fails the test.
#include <gtest/gtest.h>

#include "rt/sysbox.h"
#include "rt/text.h"

namespace {
class NoUnscriptedBoxes : public ::testing::Environment {
 public:
  void SetUp() override {
    rt::set_sysbox_handler([](rt::SysBox, const std::string& title, const std::string& text) {
      ADD_FAILURE() << "unscripted system box [" << rt::to_utf8(title) << "] " << rt::to_utf8(text);
      return false;
    });
  }
};
[[maybe_unused]] ::testing::Environment* const kGuard =
    ::testing::AddGlobalTestEnvironment(new NoUnscriptedBoxes);
}  // namespace
