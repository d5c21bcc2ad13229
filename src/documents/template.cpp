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

// The hash of a text, a polynomial in its bytes modulo 2^64: the hash of a + b is a's times
// kBase to the length of b, plus b's.
struct TextHash {
  static constexpr std::uint64_t kBase = 0x100000001b3ULL;
  std::uint64_t hash = 0;
  std::size_t length = 0;
  void add(std::string_view s) {
    for (char c : s) hash = hash * kBase + static_cast<unsigned char>(c);
    length += s.size();
  }
  void add(const TextHash& b) {
    std::uint64_t power = 1, base = kBase;
    for (std::size_t n = b.length; n != 0; n >>= 1, base *= base)
      if (n & 1) power *= base;
    hash = hash * power + b.hash;
    length += b.length;
  }
};

// A text's segments: each begins with a "[" and runs to the next "[" (the last to the end of the
// text); the bytes before the first "[" are the text's head. The segments of the texts of the
// general check below are kept in one pool, each with a link to the segment before it in its text;
// a segment no text holds any more is used again.
struct Segment {
  TextHash hash;
  std::uint32_t before;  // 0: the first segment of its text (the pool's entry 0 is no segment)
};
class SegmentPool {
 public:
  std::uint32_t make(std::uint32_t before) {
    std::uint32_t s = free_;
    if (s != 0) {
      free_ = at_[s].before;
    } else {
      s = static_cast<std::uint32_t>(at_.size());
      at_.emplace_back();
    }
    at_[s] = {TextHash(), before};
    return s;
  }
  // Gives back segment s; returns the one before it.
  std::uint32_t release(std::uint32_t s) {
    const std::uint32_t before = at_[s].before;
    at_[s].before = free_;
    free_ = s;
    return before;
  }
  Segment& operator[](std::uint32_t s) { return at_[s]; }

 private:
  std::vector<Segment> at_ = std::vector<Segment>(1);
  std::uint32_t free_ = 0;  // the segments given back, linked through `before`
};

// A text made of parts, joined and cut at its end without copying what it holds: the pieces of
// the general check below can grow long while they wait, and are joined again and again. It keeps
// the hashes of its segments, so that what ends it can be looked at segment by segment from its
// end, at a cost that does not grow with what lies before.
class Rope {
 public:
  explicit Rope(SegmentPool& pool) : pool_(&pool) {}
  Rope(Rope&& r) noexcept
      : pool_(r.pool_), parts_(std::move(r.parts_)), head_(r.head_), first_(r.first_), last_(r.last_) {
    r.forget();
  }
  Rope& operator=(Rope&& r) noexcept {
    pool_ = r.pool_;
    parts_ = std::move(r.parts_);
    head_ = r.head_;
    first_ = r.first_;
    last_ = r.last_;
    r.forget();
    return *this;
  }
  void append(std::string_view s) {
    if (s.empty()) return;
    std::size_t from = 0;
    for (std::size_t at = s.find('['); at != std::string_view::npos; at = s.find('[', at + 1)) {
      last().add(s.substr(from, at - from));
      last_ = pool_->make(last_);
      if (first_ == 0) first_ = last_;
      from = at;
    }
    last().add(s.substr(from));
    parts_.emplace_back(s);
  }
  void append(Rope&& r) {
    if (r.parts_.empty()) return;
    last().add(r.head_);
    if (r.first_ != 0) {
      (*pool_)[r.first_].before = last_;
      if (first_ == 0) first_ = r.first_;
      last_ = r.last_;
    }
    parts_.splice(parts_.end(), r.parts_);
    r.forget();
  }
  // Its last segment (0: none); the one before each is its `before`.
  std::uint32_t last_segment() const { return last_; }
  // Whether its last bytes are `b`.
  bool ends_with(std::string_view b) const {
    auto it = parts_.end();
    for (std::size_t left = b.size(); left > 0;) {
      if (it == parts_.begin()) return false;
      --it;
      const std::size_t n = std::min(left, it->size());
      if (std::string_view(*it).substr(it->size() - n) != b.substr(left - n, n)) return false;
      left -= n;
    }
    return true;
  }
  // Drops its last n bytes, which begin with a "[" (so whole segments go).
  void drop_tail(std::size_t n) {
    for (std::size_t dropped = 0; dropped < n;) {
      dropped += (*pool_)[last_].hash.length;
      last_ = pool_->release(last_);
    }
    if (last_ == 0) first_ = 0;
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
    clear();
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
    clear();
    return rest;
  }

 private:
  TextHash& last() { return last_ == 0 ? head_ : (*pool_)[last_].hash; }
  // Empties it, its segments given back.
  void clear() {
    while (last_ != 0) last_ = pool_->release(last_);
    first_ = 0;
    forget();
  }
  // Empties it, its segments now another text's.
  void forget() {
    parts_.clear();
    head_ = TextHash();
    first_ = last_ = 0;
  }
  SegmentPool* pool_;
  std::list<std::string> parts_;
  TextHash head_;
  std::uint32_t first_ = 0, last_ = 0;  // its first and last segments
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
// between two levels with pending text the piece only needs the lowest rule whose S ends it.
//
// Finding that rule. S_j begins with a "[" and holds no "]", so where it ends a piece it is the
// piece's last few segments (a segment: a "[" and the bytes up to the next "[" or the end). The
// bodies of the rules are kept in a trie of their segments read from the end, found through the
// segments' hashes, and the piece is looked up in it from its last segment back, only as far as
// some body goes: a piece that has grown long while it waited costs no more than its new bytes
// and the segments it shares with a body. A hash that agrees is checked against the body's bytes,
// so the result never rests on a hash. No round searches the whole text.
std::string clear_general(const std::string& w, const std::vector<std::string>& tags) {
  // The rules: rule j's body (its span without the closing "]") is bodies[start[j], start[j + 1]).
  // The trie: node 0 is the root; the node reached from it by a body's last segment, then by the
  // segment before, and so on, stands for the body. A node is found by a key made of its parent
  // and its segment's hash, in an open-addressed table that holds at most half as many nodes as
  // it has slots. `ends` holds, for each node, the highest rule whose body it stands for, and
  // `earlier` links each rule to the one before it at the same node. A few words per rule and per
  // "[" of a body, so that a template of millions of spans stays small.
  std::string bodies;
  std::vector<std::size_t> start = {0, 0};  // rule 0 does not exist
  std::vector<std::uint32_t> earlier = {0};
  std::vector<std::uint64_t> node_key = {0};
  std::vector<std::uint32_t> ends = {0};
  std::vector<std::uint32_t> slots(1024, 0);
  SegmentPool pool;  // the segments of the texts below
  auto rules = [&] { return earlier.size() - 1; };
  auto body = [&](std::size_t j) {
    return std::string_view(bodies).substr(start[j], start[j + 1] - start[j]);
  };
  auto key = [](std::uint32_t parent, const TextHash& segment) {
    std::uint64_t k = segment.hash ^ (static_cast<std::uint64_t>(segment.length) * 0x9E3779B97F4A7C15ULL);
    k ^= (static_cast<std::uint64_t>(parent) + 1) * 0xC2B2AE3D27D4EB4FULL;
    k ^= k >> 31;
    k *= 0xD6E8FEB86659FD93ULL;
    return k ^ (k >> 32);
  };
  auto slot_of = [&](std::uint64_t k) {
    std::size_t i = static_cast<std::size_t>(k) & (slots.size() - 1);
    while (slots[i] != 0 && node_key[slots[i]] != k) i = (i + 1) & (slots.size() - 1);
    return i;
  };
  auto child = [&](std::uint32_t parent, const TextHash& segment) {
    return slots[slot_of(key(parent, segment))];
  };
  // The lowest rule j with low < j <= high whose body ends x.
  auto lowest_match = [&](const Rope& x, std::size_t low, std::size_t high) -> std::size_t {
    std::size_t best = 0;
    if (high <= low) return best;
    std::uint32_t node = 0;
    for (std::uint32_t s = x.last_segment(); s != 0; s = pool[s].before) {
      node = child(node, pool[s].hash);
      if (node == 0) break;
      // The rules of this node, highest first: the lowest of them within the bounds.
      std::size_t lowest = 0;
      for (std::size_t j = ends[node]; j > low; j = earlier[j])
        if (j <= high) lowest = j;
      if (lowest == 0 || (best != 0 && lowest >= best)) continue;
      if (x.ends_with(body(lowest))) {
        best = lowest;
        continue;
      }
      // Hashes that agree for different texts: each rule of the node on its own.
      for (std::size_t j = ends[node]; j > low; j = earlier[j]) {
        if (j <= high && (best == 0 || j < best) && x.ends_with(body(j))) best = j;
      }
    }
    return best;
  };
  auto add_rule = [&](std::string_view b) {
    bodies += b;
    start.push_back(bodies.size());
    const std::size_t j = rules() + 1;
    std::vector<TextHash> segments;  // b begins with its "["
    for (std::size_t from = 0; from < b.size();) {
      const std::size_t next = std::min(b.find('[', from + 1), b.size());
      segments.emplace_back().add(b.substr(from, next - from));
      from = next;
    }
    std::uint32_t node = 0;
    for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
      const std::uint64_t k = key(node, *it);
      const std::size_t i = slot_of(k);
      if (slots[i] == 0) {
        slots[i] = static_cast<std::uint32_t>(node_key.size());
        node_key.push_back(k);
        ends.push_back(0);
        if (2 * node_key.size() > slots.size()) {  // keep the table at most half full
          std::vector<std::uint32_t> old(slots.size() * 2, 0);
          old.swap(slots);
          for (std::uint32_t n : old)
            if (n != 0) slots[slot_of(node_key[n])] = n;
        }
        node = static_cast<std::uint32_t>(node_key.size() - 1);
      } else {
        node = slots[i];
      }
    }
    earlier.push_back(ends[node]);
    ends[node] = static_cast<std::uint32_t>(j);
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
    Rope x(pool);
    x.append(std::string_view(w).substr(pos, (close == std::string::npos ? w.size() : close) - pos));
    if (close == std::string::npos) {
      // The text after the last "]": the waiting texts, highest level first, then the rest.
      for (Pending& p : pending) p.text.move_to(out);
      x.move_to(out);
      return out;
    }
    pos = close + 1;
    for (std::size_t level = 0;;) {
      const std::size_t high = pending.empty() ? rules() : pending.back().level;
      if (const std::size_t j = lowest_match(x, level, high); j != 0) {
        x.drop_tail(body(j).size());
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
