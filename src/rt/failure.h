// Run-time failures that the program does not handle (a missing table, a corrupt file).
// Each names the operation and the file; it carries the chain of the program's procedures
// that were running when it was raised, for the error box.
#pragma once
#include <stdexcept>
#include <string>
#include <vector>

namespace rt {

class Failure : public std::runtime_error {
 public:
  // What the program can tell the user about a failure it can mend: the disk ran out of room.
  enum class Cause { Other, NoSpace };
  explicit Failure(const std::string& message, Cause cause = Cause::Other);
  Cause cause() const { return cause_; }
  // Innermost procedure first.
  const std::vector<std::string>& procedures() const { return procedures_; }

 private:
  std::vector<std::string> procedures_;
  Cause cause_;
};

// Marks a procedure of the program as running for as long as the object lives:
//   rt::Proc proc("OPENDATA");
class Proc {
 public:
  explicit Proc(const char* name);
  ~Proc();
  Proc(const Proc&) = delete;
  Proc& operator=(const Proc&) = delete;
};

// The running procedures, innermost first.
std::vector<std::string> procedure_chain();

}  // namespace rt
