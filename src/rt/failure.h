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
  explicit Failure(const std::string& message);
  // Innermost procedure first.
  const std::vector<std::string>& procedures() const { return procedures_; }

 private:
  std::vector<std::string> procedures_;
};

// A failure for lack of room on the disk: what was being written could not be written whole.
class NoRoom : public Failure {
 public:
  using Failure::Failure;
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
