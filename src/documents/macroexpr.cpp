#include "documents/macroexpr.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "dbf/dbf.h"
#include "documents/speeling.h"
#include "rt/failure.h"
#include "rt/text.h"
#include "store/cyrillic.h"

namespace documents {

namespace {

using rt::Date;
using rt::Decimal;
using rt::Value;

// Any failure of a template expression: it comes out as "ERROR".
struct Bad {};

constexpr std::size_t kMaxText = 1 << 16;  // the longest text an expression may make
// The deepest nesting of parentheses, function calls and unary operators (-, +, .NOT., !): each
// counts one level, so 64 parentheses around a value are taken and 65 make the expression fail.
// The parser and the evaluator go a few calls deeper for each level and for nothing else (binary
// operators do not nest: a run of them is one chain, and their operands nest only through
// parentheses), so the stack that an expression takes stays small: about 100 KB at the limit in
// an optimised build, a twentieth of the 2 MB a thread of the program has.
constexpr int kMaxDepth = 64;

bool is_text(const Value& v) { return std::holds_alternative<std::string>(v); }
bool is_number(const Value& v) { return std::holds_alternative<Decimal>(v); }
bool is_date(const Value& v) { return std::holds_alternative<Date>(v); }
bool is_logical(const Value& v) { return std::holds_alternative<bool>(v); }

const std::string& text_of(const Value& v) {
  if (!is_text(v)) throw Bad{};
  return std::get<std::string>(v);
}
const Decimal& number_of(const Value& v) {
  if (!is_number(v)) throw Bad{};
  return std::get<Decimal>(v);
}
const Date& date_of(const Value& v) {
  if (!is_date(v)) throw Bad{};
  return std::get<Date>(v);
}
bool logical_of(const Value& v) {
  if (!is_logical(v)) throw Bad{};
  return std::get<bool>(v);
}
// A count argument (lengths, positions): a whole number within the text limit.
long count_of(const Value& v) {
  const Decimal& d = number_of(v);
  std::int64_t n = d.rescaled(0).units();
  if (n < -static_cast<std::int64_t>(kMaxText) || n > static_cast<std::int64_t>(kMaxText)) throw Bad{};
  return static_cast<long>(n);
}
Value text_value(std::string s) {
  if (s.size() > kMaxText) throw Bad{};
  return Value(std::move(s));
}

// Exact arithmetic that fails instead of overflowing.
Decimal add(const Decimal& a, const Decimal& b) { return a + b; }
Decimal negate(const Decimal& a) { return Decimal(0, a.scale()) - a; }
Decimal divide(const Decimal& a, const Decimal& b) {
  // Expressions have always refused divisors of more than 10^17 units and the extreme 64-bit
  // values; kept so that every template reads as it did.
  if (a.units() == INT64_MIN || b.units() == INT64_MIN) throw Bad{};
  if (b.units() > 100000000000000000LL || b.units() < -100000000000000000LL) throw Bad{};
  // Rounded half away from zero to the larger of two decimals and the operands' own.
  auto q = Decimal::quotient(a, b, std::max({2, a.scale(), b.scale()}));
  if (!q) throw Bad{};
  return *q;
}

int compare(const Value& a, const Value& b) {
  if (is_text(a) && is_text(b)) {
    // Exact comparison, ignoring the trailing blanks of the longer operand.
    if (rt::equal(text_of(a), text_of(b))) return 0;
    return rt::compare_bytes(rt::rtrim(text_of(a)), rt::rtrim(text_of(b)));
  }
  if (is_number(a) && is_number(b)) return Decimal::compare(number_of(a), number_of(b));
  if (is_date(a) && is_date(b)) return date_of(a) < date_of(b) ? -1 : date_of(b) < date_of(a) ? 1 : 0;
  if (is_logical(a) && is_logical(b)) return static_cast<int>(logical_of(a)) - static_cast<int>(logical_of(b));
  throw Bad{};
}

std::string upper_text(std::string_view s) { return UPPERR(rt::upper_ascii(s)); }
std::string lower_text(std::string_view s) {
  std::string out = LOWERR(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string pad(std::string_view s, long n, char fill, int where /* -1 left, 0 centre, 1 right */) {
  if (n <= 0) return "";
  std::size_t w = static_cast<std::size_t>(n);
  if (s.size() >= w) return std::string(s.substr(0, w));
  std::size_t extra = w - s.size();
  std::size_t before = where < 0 ? extra : where == 0 ? extra / 2 : 0;
  return std::string(before, fill) + std::string(s) + std::string(extra - before, fill);
}

// The number's default text form: its digits right-aligned in at least ten characters.
std::string default_number_text(const Decimal& d) {
  std::string t = d.text(d.scale());
  return t.size() < 10 ? std::string(10 - t.size(), ' ') + t : t;
}

char fill_of(const std::vector<Value>& a, std::size_t i) {
  if (a.size() <= i) return ' ';
  const std::string& f = text_of(a[i]);
  return f.empty() ? ' ' : f[0];
}

using Args = std::vector<Value>;
struct Function {
  std::size_t min_args, max_args;
  std::function<Value(const Args&)> call;
};

const std::map<std::string, Function>& functions() {
  static const std::map<std::string, Function> table = {
      // Text.
      {"ALLTRIM", {1, 1, [](const Args& a) { return Value(rt::alltrim(text_of(a[0]))); }}},
      {"LTRIM", {1, 1, [](const Args& a) { return Value(rt::ltrim(text_of(a[0]))); }}},
      {"RTRIM", {1, 1, [](const Args& a) { return Value(rt::rtrim(text_of(a[0]))); }}},
      {"TRIM", {1, 1, [](const Args& a) { return Value(rt::rtrim(text_of(a[0]))); }}},
      {"UPPER", {1, 1, [](const Args& a) { return Value(upper_text(text_of(a[0]))); }}},
      {"LOWER", {1, 1, [](const Args& a) { return Value(lower_text(text_of(a[0]))); }}},
      {"LEN", {1, 1, [](const Args& a) { return Value(Decimal::integer(static_cast<std::int64_t>(text_of(a[0]).size()))); }}},
      {"SUBSTR", {2, 3, [](const Args& a) {
         const std::string& s = text_of(a[0]);
         long start = count_of(a[1]);
         if (start <= 0 || static_cast<std::size_t>(start) > s.size()) return Value(std::string());
         long n = a.size() > 2 ? count_of(a[2]) : static_cast<long>(s.size());
         if (n <= 0) return Value(std::string());
         return Value(s.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(n)));
       }}},
      {"LEFT", {2, 2, [](const Args& a) {
         long n = count_of(a[1]);
         return Value(n <= 0 ? std::string() : text_of(a[0]).substr(0, static_cast<std::size_t>(n)));
       }}},
      {"RIGHT", {2, 2, [](const Args& a) {
         const std::string& s = text_of(a[0]);
         long n = count_of(a[1]);
         if (n <= 0) return Value(std::string());
         std::size_t k = std::min(s.size(), static_cast<std::size_t>(n));
         return Value(s.substr(s.size() - k));
       }}},
      {"PADL", {2, 3, [](const Args& a) { return Value(pad(text_of(a[0]), count_of(a[1]), fill_of(a, 2), -1)); }}},
      {"PADR", {2, 3, [](const Args& a) { return Value(pad(text_of(a[0]), count_of(a[1]), fill_of(a, 2), 1)); }}},
      {"PADC", {2, 3, [](const Args& a) { return Value(pad(text_of(a[0]), count_of(a[1]), fill_of(a, 2), 0)); }}},
      {"SPACE", {1, 1, [](const Args& a) { return Value(std::string(std::max(0L, count_of(a[0])), ' ')); }}},
      {"REPLICATE", {2, 2, [](const Args& a) {
         const std::string& s = text_of(a[0]);
         long n = count_of(a[1]);
         if (n <= 0 || s.empty()) return Value(std::string());
         if (s.size() * static_cast<std::size_t>(n) > kMaxText) throw Bad{};
         std::string out;
         for (long i = 0; i < n; ++i) out += s;
         return Value(out);
       }}},
      {"STRTRAN", {2, 3, [](const Args& a) {
         return text_value(rt::replace_all(text_of(a[0]), text_of(a[1]), a.size() > 2 ? text_of(a[2]) : std::string()));
       }}},
      {"AT", {2, 2, [](const Args& a) {
         const std::string &what = text_of(a[0]), &in = text_of(a[1]);
         std::size_t at = what.empty() ? std::string::npos : in.find(what);
         return Value(Decimal::integer(at == std::string::npos ? 0 : static_cast<std::int64_t>(at) + 1));
       }}},
      // Numbers.
      {"STR", {1, 3, [](const Args& a) {
         const Decimal& n = number_of(a[0]);
         if (a.size() == 1) return Value(default_number_text(n));
         long width = count_of(a[1]);
         long decimals = a.size() > 2 ? count_of(a[2]) : 0;
         if (width < 1 || decimals < 0 || decimals > Decimal::kMaxScale) throw Bad{};
         return Value(n.str(static_cast<int>(width), static_cast<int>(decimals)));
       }}},
      {"STRZERO", {2, 3, [](const Args& a) {
         const Decimal& n = number_of(a[0]);
         long width = count_of(a[1]);
         long decimals = a.size() > 2 ? count_of(a[2]) : 0;
         if (width < 1 || decimals < 0 || decimals > Decimal::kMaxScale) throw Bad{};
         std::string s = n.str(static_cast<int>(width), static_cast<int>(decimals));
         if (s[0] == '*') return Value(s);
         bool neg = s.find('-') != std::string::npos;
         for (char& c : s)
           if (c == ' ' || c == '-') c = '0';
         if (neg) s[0] = '-';
         return Value(s);
       }}},
      {"VAL", {1, 1, [](const Args& a) {
         const std::string& s = text_of(a[0]);
         std::size_t i = 0;
         while (i < s.size() && s[i] == ' ') ++i;
         std::size_t j = i;
         if (j < s.size() && (s[j] == '-' || s[j] == '+')) ++j;
         while (j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == '.')) ++j;
         std::string_view num(s.data() + i, std::min<std::size_t>(j - i, 18));
         return Value(Decimal::parse(num).value_or(Decimal()));
       }}},
      {"ROUND", {2, 2, [](const Args& a) {
         long d = count_of(a[1]);
         if (d < 0 || d > Decimal::kMaxScale) throw Bad{};
         return Value(number_of(a[0]).rescaled(static_cast<int>(d)));
       }}},
      {"INT", {1, 1, [](const Args& a) {
         const Decimal& n = number_of(a[0]);
         std::int64_t u = n.units();
         for (int i = 0; i < n.scale(); ++i) u /= 10;
         return Value(Decimal::integer(u));
       }}},
      {"ABS", {1, 1, [](const Args& a) { return Value(number_of(a[0]).abs()); }}},
      {"MAX", {2, 2, [](const Args& a) { return compare(a[0], a[1]) >= 0 ? a[0] : a[1]; }}},
      {"MIN", {2, 2, [](const Args& a) { return compare(a[0], a[1]) <= 0 ? a[0] : a[1]; }}},
      // Dates.
      {"DATE", {0, 0, [](const Args&) { return Value(Date::today()); }}},
      {"DTOC", {1, 1, [](const Args& a) { return Value(date_of(a[0]).dmy()); }}},
      {"DTOS", {1, 1, [](const Args& a) { return Value(date_of(a[0]).dtos()); }}},
      {"CTOD", {1, 1, [](const Args& a) { return Value(Date::parse_dmy(text_of(a[0]))); }}},
      {"STOD", {1, 1, [](const Args& a) { return Value(Date::from_dtos(text_of(a[0]))); }}},
      {"DAY", {1, 1, [](const Args& a) {
         const Date& d = date_of(a[0]);
         return Value(Decimal::integer(d.empty() ? 0 : d.day()));
       }}},
      {"MONTH", {1, 1, [](const Args& a) {
         const Date& d = date_of(a[0]);
         return Value(Decimal::integer(d.empty() ? 0 : d.month()));
       }}},
      {"YEAR", {1, 1, [](const Args& a) {
         const Date& d = date_of(a[0]);
         return Value(Decimal::integer(d.empty() ? 0 : d.year()));
       }}},
      // Choice and tests.
      {"IIF", {3, 3, nullptr}},  // evaluates only the branch it takes (see below)
      {"EMPTY", {1, 1, [](const Args& a) {
         const Value& v = a[0];
         if (is_text(v)) return Value(rt::trim_text(text_of(v)).empty());
         if (is_number(v)) return Value(number_of(v).is_zero());
         if (is_date(v)) return Value(date_of(v).empty());
         return Value(!logical_of(v));
       }}},
      // The program's own.
      {"SPEELING", {1, 1, [](const Args& a) { return Value(SPEELING(number_of(a[0]))); }}},
      {"UPPERR", {1, 1, [](const Args& a) { return Value(UPPERR(text_of(a[0]))); }}},
      {"LOWERR", {1, 1, [](const Args& a) { return Value(LOWERR(text_of(a[0]))); }}},
  };
  return table;
}

// ---------------------------------------------------------------------------------------------
// Syntax tree

// A run of operators of one level, such as 1+2-3+4 or a .AND. b .AND. c, is one Chain node with
// the operands as its children and the operators between them in `ops`, evaluated from the left
// in a loop: the tree's depth, and with it the stack that evaluating and freeing it takes, grows
// only with the nesting that the parser bounds (parentheses, calls, unary operators), never with
// the length of a chain.
struct Node {
  enum Kind { Literal, Field, Call, Unary, Binary, Chain } kind;
  Value literal;
  std::string alias, field, op;  // op: the operator or the function's name
  std::vector<std::string> ops;  // Chain: ops[i] stands between kids[i] and kids[i + 1]
  std::vector<std::unique_ptr<Node>> kids;
};
using NodeP = std::unique_ptr<Node>;

class Parser {
 public:
  explicit Parser(std::string_view s) : s_(s) {}

  NodeP parse_all() {
    NodeP n = expr();
    skip();
    if (i_ != s_.size()) throw Bad{};
    return n;
  }

 private:
  void skip() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r' || s_[i_] == '\n')) ++i_;
  }
  bool peek(std::string_view t) {
    skip();
    return s_.substr(i_, t.size()) == t;
  }
  // A dotted keyword such as .AND., without regard to case.
  bool take_word(std::string_view w) {
    skip();
    if (s_.size() - i_ < w.size() || !rt::iequal_ascii(s_.substr(i_, w.size()), w)) return false;
    i_ += w.size();
    return true;
  }
  bool take(std::string_view t) {
    if (!peek(t)) return false;
    i_ += t.size();
    return true;
  }
  struct Depth {
    explicit Depth(int& d) : d_(d) {
      if (++d_ > kMaxDepth) throw Bad{};
    }
    ~Depth() { --d_; }
    int& d_;
  };
  static NodeP make(Node::Kind k, std::string op = {}) {
    auto n = std::make_unique<Node>();
    n->kind = k;
    n->op = std::move(op);
    return n;
  }
  static NodeP binary(std::string op, NodeP a, NodeP b) {
    NodeP n = make(Node::Binary, std::move(op));
    n->kids.push_back(std::move(a));
    n->kids.push_back(std::move(b));
    return n;
  }
  // Appends "op b" to the chain that `a` starts. Evaluating a chain from the left is the same as
  // nesting its operators to the left, so a chain that `a` already is (a parenthesised one
  // included) is simply extended.
  static NodeP chain(NodeP a, std::string op, NodeP b) {
    if (a->kind != Node::Chain) {
      NodeP n = make(Node::Chain);
      n->kids.push_back(std::move(a));
      a = std::move(n);
    }
    a->ops.push_back(std::move(op));
    a->kids.push_back(std::move(b));
    return a;
  }

  NodeP expr() {
    NodeP n = conj();
    while (take_word(".OR.")) n = chain(std::move(n), "OR", conj());
    return n;
  }
  NodeP conj() {
    NodeP n = neg();
    while (take_word(".AND.")) n = chain(std::move(n), "AND", neg());
    return n;
  }
  NodeP neg() {
    if (take_word(".NOT.") || (peek("!") && !peek("!=") && take("!"))) {
      Depth d(depth_);
      NodeP n = make(Node::Unary, "NOT");
      n->kids.push_back(neg());
      return n;
    }
    return comparison();
  }
  NodeP comparison() {
    NodeP a = sum();
    for (const char* op : {"==", "!=", "<>", "<=", ">=", "=", "<", ">"}) {
      if (take(op)) return binary(op, std::move(a), sum());
    }
    return a;
  }
  NodeP sum() {
    NodeP n = product();
    for (;;) {
      if (peek("->")) throw Bad{};
      if (take("+"))
        n = chain(std::move(n), "+", product());
      else if (take("-"))
        n = chain(std::move(n), "-", product());
      else
        return n;
    }
  }
  NodeP product() {
    NodeP n = unary();
    for (;;) {
      if (take("*"))
        n = chain(std::move(n), "*", unary());
      else if (take("/"))
        n = chain(std::move(n), "/", unary());
      else
        return n;
    }
  }
  NodeP unary() {
    if (take("-")) {
      Depth d(depth_);
      NodeP n = make(Node::Unary, "-");
      n->kids.push_back(unary());
      return n;
    }
    if (take("+")) {
      Depth d(depth_);
      return unary();
    }
    return primary();
  }
  static bool letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
  static bool digit(char c) { return c >= '0' && c <= '9'; }
  std::string name() {
    skip();
    std::size_t start = i_;
    if (i_ >= s_.size() || !letter(s_[i_])) throw Bad{};
    while (i_ < s_.size() && (letter(s_[i_]) || digit(s_[i_]))) ++i_;
    return rt::upper_ascii(s_.substr(start, i_ - start));
  }
  NodeP literal(Value v) {
    NodeP n = make(Node::Literal);
    n->literal = std::move(v);
    return n;
  }

  NodeP primary() {
    skip();
    if (i_ >= s_.size()) throw Bad{};
    char c = s_[i_];
    if (c == '(') {
      Depth d(depth_);
      ++i_;
      NodeP n = expr();
      if (!take(")")) throw Bad{};
      return n;
    }
    if (c == '"' || c == '\'') {
      std::size_t end = s_.find(c, i_ + 1);
      if (end == std::string_view::npos) throw Bad{};
      std::string text(s_.substr(i_ + 1, end - i_ - 1));
      i_ = end + 1;
      return literal(Value(std::move(text)));
    }
    if (take_word(".T.")) return literal(Value(true));
    if (take_word(".F.")) return literal(Value(false));
    if (c == '0' && i_ + 1 < s_.size() && (s_[i_ + 1] == 'd' || s_[i_ + 1] == 'D')) {
      // A date: 0d followed by year, month and day as eight digits.
      std::string_view digits = s_.substr(i_ + 2, 8);
      if (digits.size() != 8 || !std::all_of(digits.begin(), digits.end(), digit)) throw Bad{};
      Date d = Date::from_dtos(digits);
      if (d.empty()) throw Bad{};
      i_ += 10;
      return literal(Value(d));
    }
    if (digit(c) || c == '.') {
      std::size_t start = i_;
      while (i_ < s_.size() && digit(s_[i_])) ++i_;
      if (i_ < s_.size() && s_[i_] == '.') {
        ++i_;
        while (i_ < s_.size() && digit(s_[i_])) ++i_;
      }
      std::string_view t = s_.substr(start, i_ - start);
      if (t == "." || t.size() > 18) throw Bad{};
      std::optional<Decimal> d = Decimal::parse(t);
      if (!d) throw Bad{};
      return literal(Value(*d));
    }
    std::string id = name();
    if (take("->")) {
      // A field of an open table: the table and the field must exist now.
      std::string field = name();
      dbf::Table* t = dbf::workspace().find(id);
      if (!t || t->field_index(field) < 0) throw Bad{};
      NodeP n = make(Node::Field);
      n->alias = id;
      n->field = field;
      return n;
    }
    if (!take("(")) throw Bad{};  // a bare name: no variables
    auto f = functions().find(id);
    if (f == functions().end()) throw Bad{};
    Depth d(depth_);
    NodeP n = make(Node::Call, id);
    if (!take(")")) {
      do {
        n->kids.push_back(expr());
      } while (take(","));
      if (!take(")")) throw Bad{};
    }
    if (n->kids.size() < f->second.min_args || n->kids.size() > f->second.max_args) throw Bad{};
    return n;
  }

  std::string_view s_;
  std::size_t i_ = 0;
  int depth_ = 0;
};

// One arithmetic or comparison operator on two values.
Value apply(const std::string& op, Value a, const Value& b) {
  if (op == "+") {
    if (is_text(a)) {
      // In place: a long chain of texts costs the length of its result, not its square.
      std::string& s = std::get<std::string>(a);
      const std::string& t = text_of(b);
      if (s.size() + t.size() > kMaxText) throw Bad{};
      s += t;
      return a;
    }
    if (is_date(a)) {
      if (date_of(a).empty()) throw Bad{};
      return Value(date_of(a).plus_days(static_cast<int>(count_of(b))));
    }
    if (is_date(b)) {
      if (date_of(b).empty()) throw Bad{};
      return Value(date_of(b).plus_days(static_cast<int>(count_of(a))));
    }
    return Value(add(number_of(a), number_of(b)));
  }
  if (op == "-") {
    if (is_date(a)) {
      if (date_of(a).empty()) throw Bad{};
      if (is_date(b)) {
        if (date_of(b).empty()) throw Bad{};
        return Value(Decimal::integer(date_of(a).number() - date_of(b).number()));
      }
      return Value(date_of(a).plus_days(-static_cast<int>(count_of(b))));
    }
    return Value(add(number_of(a), negate(number_of(b))));
  }
  if (op == "*") return Value(number_of(a) * number_of(b));
  if (op == "/") return Value(divide(number_of(a), number_of(b)));
  int c = compare(a, b);
  if (op == "=" || op == "==") return Value(c == 0);
  if (op == "!=" || op == "<>") return Value(c != 0);
  if (op == "<") return Value(c < 0);
  if (op == "<=") return Value(c <= 0);
  if (op == ">") return Value(c > 0);
  return Value(c >= 0);
}

Value eval(const Node& n) {
  switch (n.kind) {
    case Node::Literal:
      return n.literal;
    case Node::Field: {
      dbf::Table* t = dbf::workspace().find(n.alias);
      if (!t) throw Bad{};
      return t->get(n.field);
    }
    case Node::Call: {
      if (n.op == "IIF") return logical_of(eval(*n.kids[0])) ? eval(*n.kids[1]) : eval(*n.kids[2]);
      Args args;
      for (const auto& k : n.kids) args.push_back(eval(*k));
      return functions().at(n.op).call(args);
    }
    case Node::Unary: {
      Value v = eval(*n.kids[0]);
      if (n.op == "NOT") return Value(!logical_of(v));
      return Value(negate(number_of(v)));
    }
    case Node::Binary: {
      Value a = eval(*n.kids[0]);
      return apply(n.op, std::move(a), eval(*n.kids[1]));
    }
    case Node::Chain:
      break;
  }
  // From the left, as ((a op b) op c) ...; .AND. and .OR. evaluate their right operand only
  // when the value so far leaves the result open.
  Value acc = eval(*n.kids[0]);
  for (std::size_t i = 0; i < n.ops.size(); ++i) {
    const std::string& op = n.ops[i];
    const Node& right = *n.kids[i + 1];
    if (op == "AND") {
      acc = Value(logical_of(acc) && logical_of(eval(right)));
    } else if (op == "OR") {
      acc = Value(logical_of(acc) || logical_of(eval(right)));
    } else {
      acc = apply(op, std::move(acc), eval(right));
    }
  }
  return acc;
}

}  // namespace

std::optional<Value> evaluate_template_expression(std::string_view expression) {
  try {
    NodeP tree = Parser(expression).parse_all();
    Value v = eval(*tree);
    if (is_date(v) && !date_of(v).empty() && (date_of(v).year() < 1 || date_of(v).year() > 9999)) return std::nullopt;
    return v;
  } catch (const Bad&) {
    return std::nullopt;
  } catch (const rt::Failure&) {  // an overflow in the arithmetic
    return std::nullopt;
  }
}

std::vector<std::string> template_functions() {
  std::vector<std::string> names;
  for (const auto& [name, f] : functions()) names.push_back(name);
  return names;
}

}  // namespace documents
