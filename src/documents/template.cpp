#include "documents/template.h"

#include <algorithm>
#include <cstdint>
#include <list>
#include <string_view>
#include <unordered_map>

#include "rt/failure.h"
#include "rt/sysbox.h"
#include "rt/text.h"

const std::array<std::string_view, 38> kBlankNames = {
    "TABLEA",  "NPP",     "PERIOD",   "TODAY",  "ITSUM",  "NOMER",  "DATA",    "VID_P",
    "STN",     "SUM_N",   "SUMPROP",  "NAIM_A", "INN_A",  "KPP_A",  "BANK_A",  "SCHET_A",
    "SCHETB_A", "BIK_A",  "NAIM_B",   "INN_B",  "KPP_B",  "BANK_B", "SCHET_B", "SCHETB_B",
    "BIK_B",   "VID_OP",  "NAZ_PL",   "KOD",    "SROK_PL", "OCH_PL", "KBK",    "OKTMO",
    "OSNPL",   "NALPER",  "NOMDOK",   "DATDOK", "TIPPL",  "NAZNACH"};

namespace {

const char kStopTitle[] = "Stop";
const char kNotTemplate[] = "Этот не формат бланка документа";
const char kBracketCount[] = "Несоответствие количества [ ] в бланке документа";

// The name of a bracketed span: its upper-case Latin letters and "_", in order.
std::string span_name(std::string_view span) {
  std::string name;
  for (char c : span)
    if ((c >= 'A' && c <= 'Z') || c == '_') name += c;
  return name;
}

// True to go on: the name is accepted, or the user chose to continue with an unknown one.
bool name_accepted(const std::string& name, const std::vector<std::string>& tags) {
  if (std::find(tags.begin(), tags.end(), name) != tags.end()) return true;
  return rt::ask_yes_no("", "Неизвестное обозначение " + name + "\r\nПродолжить формирование документа?");
}

// The brackets alternate "[" "]" "[" "]" ... from the first to the last.
bool brackets_alternate(std::string_view w) {
  char expect = '[';
  for (char c : w) {
    if (c != '[' && c != ']') continue;
    if (c != expect) return false;
    expect = expect == '[' ? ']' : '[';
  }
  return expect == '[';
}

// The check repeats: take the text from the first "[" through the first "]" as a span, replace
// every occurrence of that exact span by its name, ask about the name when it is not accepted.
//
// When the brackets alternate, every span is one "[" and one "]" with no bracket between them, so
// the occurrences of a span are whole bracket pairs, replacing them touches no other pair, and
// the repetition visits the pairs from left to right. One pass over the pairs, remembering the
// spans already met (which the repetition would already have replaced), gives the same text and
// asks the same questions in the same order.
std::string clear_alternating(const std::string& w, const std::vector<std::string>& tags,
                              std::size_t pairs) {
  std::string out;
  out.reserve(w.size());
  std::unordered_map<std::string_view, std::string> seen;
  seen.reserve(pairs);
  std::size_t pos = 0;
  for (;;) {
    std::size_t open = w.find('[', pos);
    if (open == std::string::npos) break;
    std::size_t close = w.find(']', open);
    out.append(w, pos, open - pos);
    std::string_view span(w.data() + open, close - open + 1);
    auto it = seen.find(span);
    if (it != seen.end()) {
      out += it->second;
    } else {
      std::string name = span_name(span);
      out += name;
      seen.emplace(span, name);
      if (!name_accepted(name, tags)) return std::string();
    }
    pos = close + 1;
  }
  out.append(w, pos, std::string::npos);
  return out;
}

// A text made of parts, joined and cut at its end without copying what it holds: the pieces of
// the general check below can grow long while they wait, and are joined again and again.
class Rope {
 public:
  void append(std::string s) {
    if (!s.empty()) parts_.push_back(std::move(s));
  }
  void append(Rope&& r) { parts_.splice(parts_.end(), r.parts_); }
  // Its last n bytes (all of it when shorter).
  std::string tail(std::size_t n) const {
    auto it = parts_.end();
    std::size_t have = 0;
    while (it != parts_.begin() && have < n) have += (--it)->size();
    std::string t;
    if (it == parts_.end()) return t;
    t.reserve(std::min(have, n));
    t.append(*it, have > n ? have - n : 0);  // the first part only from where the n bytes begin
    for (++it; it != parts_.end(); ++it) t += *it;
    return t;
  }
  void drop_tail(std::size_t n) {
    while (n > 0) {
      std::string& b = parts_.back();
      if (b.size() <= n) {
        n -= b.size();
        parts_.pop_back();
      } else {
        b.resize(b.size() - n);
        n = 0;
      }
    }
  }
  // Appends the text to `out` and empties it.
  void move_to(std::string& out) {
    for (const std::string& p : parts_) out += p;
    parts_.clear();
  }
  // Appends the text before the first `c` to `out` and returns the rest from that `c` on (empty
  // when there is none, all of the text then gone to `out`); the rope is emptied.
  std::string move_to_first(std::string& out, char c) {
    std::string rest;
    for (const std::string& p : parts_) {
      if (!rest.empty()) {
        rest += p;
        continue;
      }
      const std::size_t at = p.find(c);
      if (at == std::string::npos) {
        out += p;
      } else {
        out.append(p, 0, at);
        rest.assign(p, at);
      }
    }
    parts_.clear();
    return rest;
  }

 private:
  std::list<std::string> parts_;
};

// Any other bracket structure (a "[" inside a span, a "]" before its "["): the repetition as it
// reads, where a "]" that stands before the first "[" is passed over and stays as text (the span
// ends at the first "]" after its "["), made in one pass over the text.
//
// What the repetition does. Each round takes the first "[" of the text as it then stands and the
// first "]" after it; the span between them becomes rule k (its text S_k and name N_k), and every
// later occurrence of S_k is replaced by N_k. A span holds one "]", its last byte, so an
// occurrence of S_k is the end of a "]"-ended piece of the text: the replacement decides each
// piece on its own (does it end with S_k?) and, where it does, removes that piece's "]", so the
// piece runs on into the next one. Writing T_k for the text after the replacements of rules 1 to
// k, T_k follows from T_(k-1) piece by piece, and the round after rule k reads T_k.
//
// The pass. The original text is read one "]"-ended piece at a time and each piece is carried up
// through the rules in their order: a piece of T_(j-1) that ends with S_j loses S_j for N_j and
// waits, without its "]", as the start of the next piece of T_j (pending text of level j); one that
// does not passes on unchanged, or, when text of level j waits, as that text followed by it. A
// piece that passes every rule is a piece of the text the repetition reads next: without a "["
// it is a "]" passed over; with one, its span is the next round's, and a new rule begins. Pending
// text exists only at levels below the piece's way up and is taken along as the piece passes, so
// between two levels with pending text the piece only needs the lowest rule whose S ends it: found
// through a hash of each of its suffixes that starts with "[". Every byte is read a bounded number
// of times unless pieces keep merging across many levels, and no round searches the whole text.
std::string clear_general(const std::string& w, const std::vector<std::string>& tags) {
  // The rules: rule j's body (its span without the closing "]") is bodies[start[j], start[j + 1]).
  // They are found by the hash of the body in an open-addressed table that holds, for each
  // distinct hash, the highest rule with it; `earlier` links each rule to the one before it with
  // the same hash. A few words per rule, so that a template of millions of spans stays small.
  constexpr std::uint64_t kBase = 0x100000001b3ULL;
  std::string bodies;
  std::vector<std::size_t> start = {0, 0};  // rule 0 does not exist
  std::vector<std::uint64_t> hash_of = {0};
  std::vector<std::uint32_t> earlier = {0};
  std::vector<std::uint32_t> slots(1024, 0);
  std::size_t longest = 0;  // the longest body
  auto key = [](std::uint64_t hash, std::size_t length) {
    return hash ^ (static_cast<std::uint64_t>(length) * 0x9E3779B97F4A7C15ULL);
  };
  auto slot_of = [&](std::uint64_t k) {
    std::size_t i = static_cast<std::size_t>(k ^ (k >> 29)) & (slots.size() - 1);
    while (slots[i] != 0 && hash_of[slots[i]] != k) i = (i + 1) & (slots.size() - 1);
    return i;
  };
  auto rules = [&] { return hash_of.size() - 1; };
  auto body = [&](std::size_t j) {
    return std::string_view(bodies).substr(start[j], start[j + 1] - start[j]);
  };
  // The lowest rule j with low < j <= high whose body ends x; `at` is where that body begins.
  auto lowest_match = [&](const std::string& x, std::size_t low, std::size_t high,
                          std::size_t& at) -> std::size_t {
    std::size_t best = 0;
    if (high <= low) return best;
    std::uint64_t hash = 0;  // of x's suffix from q: x[q] + x[q + 1] * kBase + ...
    const std::size_t stop = x.size() > longest ? x.size() - longest : 0;
    for (std::size_t q = x.size(); q-- > stop;) {
      hash = hash * kBase + static_cast<unsigned char>(x[q]);
      if (x[q] != '[') continue;
      const std::uint64_t k = key(hash, x.size() - q);
      // The rules with this hash, highest first: the lowest of them above `low` that matches.
      for (std::size_t j = slots[slot_of(k)]; j > low; j = earlier[j]) {
        if (j > high || (best != 0 && j >= best)) continue;
        if (std::string_view(x).substr(q) == body(j)) {
          best = j;
          at = q;
        }
      }
    }
    return best;
  };
  auto add_rule = [&](std::string_view b) {
    std::uint64_t hash = 0;
    for (std::size_t q = b.size(); q-- > 0;) hash = hash * kBase + static_cast<unsigned char>(b[q]);
    longest = std::max(longest, b.size());
    bodies += b;
    start.push_back(bodies.size());
    const std::uint64_t k = key(hash, b.size());
    hash_of.push_back(k);
    const std::size_t j = rules();
    std::size_t i = slot_of(k);
    earlier.push_back(slots[i]);
    slots[i] = static_cast<std::uint32_t>(j);
    if (2 * j > slots.size()) {  // keep the table at most half full
      std::vector<std::uint32_t> old(slots.size() * 2, 0);
      old.swap(slots);
      for (std::uint32_t r : old)
        if (r != 0) slots[slot_of(hash_of[r])] = r;
    }
  };

  struct Pending {
    std::size_t level;
    Rope text;
  };
  std::vector<Pending> pending;  // ascending levels from the back
  std::string out;
  out.reserve(w.size());
  std::size_t pos = 0;
  for (;;) {
    const std::size_t close = w.find(']', pos);
    Rope x;
    x.append(w.substr(pos, (close == std::string::npos ? w.size() : close) - pos));
    if (close == std::string::npos) {
      // The text after the last "]": the waiting texts, highest level first, then the rest.
      for (Pending& p : pending) p.text.move_to(out);
      x.move_to(out);
      return out;
    }
    pos = close + 1;
    for (std::size_t level = 0;;) {
      const std::size_t high = pending.empty() ? rules() : pending.back().level;
      // Only the piece's last `longest` bytes can hold a body.
      const std::string tail = x.tail(longest);
      std::size_t at = 0;
      if (const std::size_t j = lowest_match(tail, level, high, at); j != 0) {
        x.drop_tail(tail.size() - at);
        x.append(span_name(body(j)));
        if (!pending.empty() && pending.back().level == j)
          pending.back().text.append(std::move(x));
        else
          pending.push_back({j, std::move(x)});
        break;
      }
      if (!pending.empty()) {  // runs on after the text waiting at that level
        Pending& p = pending.back();
        p.text.append(std::move(x));
        x = std::move(p.text);
        level = p.level;
        pending.pop_back();
        continue;
      }
      // A piece of the text the repetition reads next: a "]" passed over, or the next span.
      std::string span = x.move_to_first(out, '[');
      if (span.empty()) {
        out += ']';
        break;
      }
      const std::string name = span_name(span);
      out += name;
      add_rule(span);
      if (!name_accepted(name, tags)) return std::string();
      break;
    }
  }
}

}  // namespace

std::string CLEARTAGRTF(std::string_view cText, const std::vector<std::string>& aTags) {
  rt::Proc proc("CLEARTAGRTF");
  // Fonts declared with the Western character set are declared Cyrillic.
  std::string w = rt::replace_all(cText, "fcharset0", "fcharset204");
  const auto opens = std::count(w.begin(), w.end(), '[');
  const auto closes = std::count(w.begin(), w.end(), ']');
  if (opens == 0 || closes == 0) {
    rt::stop_box(kStopTitle, kNotTemplate);
    return std::string();
  }
  if (opens != closes) {
    rt::stop_box(kStopTitle, kBracketCount);
    return std::string();
  }
  if (brackets_alternate(w)) return clear_alternating(w, aTags, static_cast<std::size_t>(opens));
  return clear_general(w, aTags);
}

std::string CREATEBLANK(std::string_view cText) {
  rt::Proc proc("CREATEBLANK");
  static const std::vector<std::string> tags(kBlankNames.begin(), kBlankNames.end());
  return CLEARTAGRTF(cText, tags);
}

namespace documents {

std::string rtf_escape(std::string_view text, std::string_view crlf) {
  std::string out;
  out.reserve(text.size() + 8);
  std::size_t run = 0;  // the start of the bytes not yet copied, none of them special
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\\' && c != '{' && c != '}' && c != '\r' && c != '\n') continue;
    out.append(text, run, i - run);
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += crlf;
      ++i;
    } else if (c == '\r' || c == '\n') {
      out += "\\line ";
    } else {
      out += '\\';
      out += c;
    }
    run = i + 1;
  }
  out.append(text, run, std::string_view::npos);
  return out;
}

// Replacing the rows one after the other, with values never searched again, replaces an
// occurrence of a name found in the template's own text unless it overlaps an occurrence that an
// earlier row replaced, or an earlier occurrence of the same name that was replaced (the search
// goes from the left and never overlaps). Occurrences that overlap nothing are therefore always
// replaced, whatever the order; only a cluster of overlapping occurrences ("STNOMER" holds STN and
// NOMER) needs the order, and it is settled within the cluster: its occurrences by row, then from
// the left, each taken when it overlaps none taken before. One pass over the text finds the
// occurrences and settles each cluster as it ends, so the work is linear in the text's size.
// Which occurrences are taken depends on the text and the names only, never on the values.
FillPlan plan_names(std::string_view text, const std::vector<std::string_view>& names) {
  using Hole = FillPlan::Hole;
  FillPlan plan;
  plan.text.assign(text);
  // Names by their first byte.
  std::array<std::vector<std::size_t>, 256> by_first;
  for (std::size_t r = 0; r < names.size(); ++r)
    if (!names[r].empty()) by_first[static_cast<unsigned char>(names[r].front())].push_back(r);

  std::vector<Hole> cluster, taken;
  std::size_t cluster_end = 0;
  std::vector<char> covered;

  auto settle = [&]() {
    if (cluster.empty()) return;
    taken.clear();
    if (cluster.size() == 1) {
      taken.push_back(cluster.front());
    } else {
      const std::size_t base = cluster.front().pos;
      covered.assign(cluster_end - base, 0);
      std::stable_sort(cluster.begin(), cluster.end(),
                       [](const Hole& a, const Hole& b) { return a.row < b.row; });
      for (const Hole& o : cluster) {
        bool free = true;
        for (std::size_t i = o.pos - base; i < o.pos - base + o.len && free; ++i) free = !covered[i];
        if (!free) continue;
        std::fill(covered.begin() + (o.pos - base), covered.begin() + (o.pos - base + o.len), 1);
        taken.push_back(o);
      }
      std::sort(taken.begin(), taken.end(), [](const Hole& a, const Hole& b) { return a.pos < b.pos; });
    }
    plan.holes.insert(plan.holes.end(), taken.begin(), taken.end());
    cluster.clear();
  };

  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto& candidates = by_first[static_cast<unsigned char>(text[i])];
    for (std::size_t r : candidates) {
      std::string_view name = names[r];
      if (text.compare(i, name.size(), name) != 0) continue;
      if (!cluster.empty() && i >= cluster_end) settle();
      if (cluster.empty()) cluster_end = 0;
      cluster.push_back({i, name.size(), r});
      cluster_end = std::max(cluster_end, i + name.size());
    }
  }
  settle();
  return plan;
}

void fill_planned(const FillPlan& plan, const std::vector<std::string_view>& values,
                  std::string& out) {
  std::size_t emitted = 0;
  for (const FillPlan::Hole& h : plan.holes) {
    out.append(plan.text, emitted, h.pos - emitted);
    out += values[h.row];
    emitted = h.pos + h.len;
  }
  out.append(plan.text, emitted, std::string::npos);
}

std::string fill_names(std::string_view text,
                       const std::vector<std::pair<std::string_view, std::string>>& rows) {
  std::vector<std::string_view> names, values;
  for (const auto& [name, value] : rows) {
    names.push_back(name);
    values.push_back(value);
  }
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  fill_planned(plan_names(text, names), values, out);
  return out;
}

}  // namespace documents
