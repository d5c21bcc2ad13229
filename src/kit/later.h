// Work for the next turn of the message loop: a function posted to a hidden message window of
// the kit, run (guarded) by whichever loop of the thread takes it. Used where something must
// happen after Windows has finished what is under way, e.g. the focus of a window that is being
// shown (activation gives the focus to the window itself).
#pragma once
#include <functional>

namespace kit {

void later(std::function<void()> fn);

}  // namespace kit
