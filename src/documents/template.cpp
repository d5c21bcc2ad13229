#include "documents/template.h"

#include <algorithm>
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

// Any other bracket structure (a "[" inside a span, a "]" before its "["): the repetition as it
// stands, one round for each span, where a "]" that stands before the first "[" is passed over
// and stays as text: the span ends at the first "]" after its "[". The text before the current
// span is final and holds no "[", so it goes to the result at once; the rest is searched for
// further occurrences of the span and rebuilt only when there are some.
std::string clear_general(std::string rest, const std::vector<std::string>& tags) {
  std::string out;
  out.reserve(rest.size());
  std::size_t from = 0;
  for (;;) {
    const std::size_t open = rest.find('[', from);
    const std::size_t close = open == std::string::npos ? open : rest.find(']', open);
    // No "[" left, or no "]" after it: the check ends, the rest stays as it is.
    if (close == std::string::npos) {
      out.append(rest, from, std::string::npos);
      return out;
    }
    out.append(rest, from, open - from);
    const std::string span = rest.substr(open, close - open + 1);
    const std::string name = span_name(span);
    out += name;
    // The occurrences after this one cannot overlap it: a span holds a single "]", its last byte.
    if (rest.find(span, close + 1) == std::string::npos) {
      from = close + 1;
    } else {
      rest = rt::replace_all(std::string_view(rest).substr(close + 1), span, name);
      from = 0;
    }
    if (!name_accepted(name, tags)) return std::string();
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
  return clear_general(std::move(w), aTags);
}

std::string CREATEBLANK(std::string_view cText) {
  rt::Proc proc("CREATEBLANK");
  static const std::vector<std::string> tags(kBlankNames.begin(), kBlankNames.end());
  return CLEARTAGRTF(cText, tags);
}

namespace documents {

std::string rtf_escape(std::string_view text, std::string_view crlf) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += crlf;
      ++i;
      continue;
    }
    if (c == '\r' || c == '\n') {
      out += "\\line ";
      continue;
    }
    if (c == '\\' || c == '{' || c == '}') out += '\\';
    out += c;
  }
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
std::string fill_names(std::string_view text,
                       const std::vector<std::pair<std::string_view, std::string>>& rows) {
  struct Occurrence {
    std::size_t pos, len, row;
  };
  // Names by their first byte.
  std::array<std::vector<std::size_t>, 256> by_first;
  for (std::size_t r = 0; r < rows.size(); ++r)
    if (!rows[r].first.empty())
      by_first[static_cast<unsigned char>(rows[r].first.front())].push_back(r);

  std::string out;
  out.reserve(text.size() + text.size() / 4);
  std::size_t emitted = 0;
  std::vector<Occurrence> cluster, taken;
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
                       [](const Occurrence& a, const Occurrence& b) { return a.row < b.row; });
      for (const Occurrence& o : cluster) {
        bool free = true;
        for (std::size_t i = o.pos - base; i < o.pos - base + o.len && free; ++i) free = !covered[i];
        if (!free) continue;
        std::fill(covered.begin() + (o.pos - base), covered.begin() + (o.pos - base + o.len), 1);
        taken.push_back(o);
      }
      std::sort(taken.begin(), taken.end(),
                [](const Occurrence& a, const Occurrence& b) { return a.pos < b.pos; });
    }
    for (const Occurrence& o : taken) {
      out.append(text, emitted, o.pos - emitted);
      out += rows[o.row].second;
      emitted = o.pos + o.len;
    }
    cluster.clear();
  };

  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto& candidates = by_first[static_cast<unsigned char>(text[i])];
    for (std::size_t r : candidates) {
      std::string_view name = rows[r].first;
      if (text.compare(i, name.size(), name) != 0) continue;
      if (!cluster.empty() && i >= cluster_end) settle();
      if (cluster.empty()) cluster_end = 0;
      cluster.push_back({i, name.size(), r});
      cluster_end = std::max(cluster_end, i + name.size());
    }
  }
  settle();
  out.append(text, emitted, std::string_view::npos);
  return out;
}

}  // namespace documents
