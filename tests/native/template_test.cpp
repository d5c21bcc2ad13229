#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "documents/template.h"
#include "rt/text.h"
#include "scripted_boxes.h"

namespace {

const char kNotTemplate[] = "Этот не формат бланка документа";
const char kBracketCount[] = "Несоответствие количества [ ] в бланке документа";

std::string question(const std::string& name) {
  return "Неизвестное обозначение " + name + "\r\nПродолжить формирование документа?";
}

// The check as the repetition reads, each round over the whole text: the reference for the one-pass
// check. A "]" before the first "[" is passed over: the span ends at the first "]" after the "[".
std::string reference_check(std::string w, const std::vector<std::string>& tags,
                            std::vector<std::string>& asked) {
  w = rt::replace_all(w, "fcharset0", "fcharset204");
  for (;;) {
    auto open = w.find('[');
    if (open == std::string::npos) return w;
    auto close = w.find(']', open);
    if (close == std::string::npos) return w;
    std::string span = w.substr(open, close - open + 1), name;
    for (char c : span)
      if ((c >= 'A' && c <= 'Z') || c == '_') name += c;
    w = rt::replace_all(w, span, name);
    if (std::find(tags.begin(), tags.end(), name) == tags.end()) asked.push_back(name);
  }
}

// The one-pass check against the repetition on one text, every question answered Yes: the same
// result, and the same questions in the same order.
::testing::AssertionResult agrees_with_repetition(const std::string& text,
                                                  const std::vector<std::string>& tags) {
  std::vector<std::string> expected_questions;
  const std::string expected = reference_check(text, tags, expected_questions);
  std::vector<std::string> expected_texts, asked;
  for (const auto& n : expected_questions) expected_texts.push_back(question(n));
  std::string checked;
  {
    ScriptedBoxes boxes(std::vector<bool>(expected_questions.size(), true));
    checked = CLEARTAGRTF(text, tags);
    for (const auto& b : boxes.shown()) asked.push_back(b.text);
  }
  if (checked != expected)
    return ::testing::AssertionFailure() << text << "\n  gives " << checked << "\n  not   " << expected;
  if (asked != expected_texts)
    return ::testing::AssertionFailure() << text << "\n  asks " << asked.size() << " questions, not "
                                         << expected_texts.size() << " or not in the same order";
  return ::testing::AssertionSuccess();
}

}  // namespace

TEST(TemplateCheck, MalformedTemplatesGiveOneStopBox) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"", kNotTemplate},
      {"{\\rtf1 no placeholders}", kNotTemplate},
      {"{\\rtf1 [NOMER}", kNotTemplate},
      {"{\\rtf1 NOMER]}", kNotTemplate},
      {"[NOMER] [DATA] [KBK", kBracketCount},
      {"[NOMER] DATA] ]", kBracketCount},
  };
  for (const auto& c : cases) {
    ScriptedBoxes boxes;
    EXPECT_EQ(CREATEBLANK(c.text), "") << c.text;
    ASSERT_EQ(boxes.shown().size(), 1u) << c.text;
    EXPECT_EQ(boxes.shown()[0].kind, rt::SysBox::Stop);
    EXPECT_EQ(boxes.shown()[0].title, "Stop");
    EXPECT_EQ(boxes.shown()[0].text, c.message);
  }
}

TEST(TemplateCheck, SpansNormaliseToTheirNames) {
  ScriptedBoxes boxes;  // no question: every name is accepted
  // An editor split the name with a new group and a font control word; blanks and digits inside;
  // Cyrillic and lower-case letters are dropped; the register's names and TODAY pass.
  EXPECT_EQ(CREATEBLANK("{\\rtf1 \\b [NO}{\\rtlch\\f2 MER]} [ NOMER ] [DATA1] [ИНН: INN_A]"),
            "{\\rtf1 \\b NOMER} NOMER DATA INN_A");
  EXPECT_EQ(CREATEBLANK("[PERIOD] [TODAY] [TABLEA][NPP][ITSUM][TABLEA]"),
            "PERIOD TODAY TABLEANPPITSUMTABLEA");
  EXPECT_TRUE(boxes.shown().empty());
}

TEST(TemplateCheck, FontsDeclaredWesternBecomeCyrillic) {
  ScriptedBoxes boxes;
  EXPECT_EQ(CREATEBLANK("{\\fonttbl{\\f0\\fcharset0 Arial;}{\\f1\\fcharset204 Times;}}[KBK]"),
            "{\\fonttbl{\\f0\\fcharset204 Arial;}{\\f1\\fcharset204 Times;}}KBK");
}

TEST(TemplateCheck, UnknownNamesAreAskedOnce) {
  {  // lower-case letters reduce to the empty name; Yes removes the span
    ScriptedBoxes boxes({true});
    EXPECT_EQ(CREATEBLANK("a [nomer] b [NOMER]"), "a  b NOMER");
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, rt::SysBox::YesNo);
    EXPECT_EQ(boxes.shown()[0].title, "");
    EXPECT_EQ(boxes.shown()[0].text, question(""));
  }
  {  // brackets used as text
    ScriptedBoxes boxes({true});
    EXPECT_EQ(CREATEBLANK("п. [1] и снова [1], [NOMER]"), "п.  и снова , NOMER");
  }
  {  // identical spans asked once; No rejects the template
    ScriptedBoxes boxes({false});
    EXPECT_EQ(CREATEBLANK("[NOMER] [SUMMA] [DATA] [SUMMA]"), "");
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, question("SUMMA"));
  }
  {  // Yes keeps the unknown name as a bare word; different spans of one name are asked each
    ScriptedBoxes boxes({true, true});
    EXPECT_EQ(CREATEBLANK("[SUMMA] [SUMMA] [ SUMMA]"), "SUMMA SUMMA SUMMA");
    ASSERT_EQ(boxes.shown().size(), 2u);
  }
}

TEST(TemplateCheck, AStrayClosingBracketIsPassedOverAndTheRestChecked) {
  {
    ScriptedBoxes boxes;
    // The stray "]" stays as text; the spans after it are normalised, a split one joined.
    EXPECT_EQ(CREATEBLANK("a] [NOMER] ["), "a] NOMER [");
    EXPECT_EQ(CREATEBLANK("[NOMER] ] [DATA] ["), "NOMER ] DATA [");
    EXPECT_EQ(CREATEBLANK("] [NO}{\\f2 MER] [KBK] [NO}{\\f2 MER] ["), "] NOMER KBK NOMER [");
    // A "[" inside a span goes with it; the later spans are checked as the text then stands.
    EXPECT_EQ(CREATEBLANK("[x[NOMER] [DATA]]"), "NOMER DATA]");
    EXPECT_TRUE(boxes.shown().empty());
  }
  {  // an unknown name after the stray "]" is asked about; No rejects the template
    ScriptedBoxes boxes({false});
    EXPECT_EQ(CREATEBLANK("[NOMER] ] [SUMMA] ["), "");
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, question("SUMMA"));
  }
}

TEST(TemplateCheck, OnePassAgreesWithTheRepetition) {
  // Random templates over a small alphabet, regular and irregular bracket structure alike.
  const std::vector<std::string> tags = {"AB", "A", "B_"};
  const char alphabet[] = "[][]AB_ab {}\\";
  std::mt19937 rng(20240611);
  for (int round = 0; round < 4000; ++round) {
    std::string text;
    const int len = static_cast<int>(rng() % 24);
    for (int i = 0; i < len; ++i) text += alphabet[rng() % (sizeof alphabet - 1)];
    if (round % 2 == 0) {  // well-formed: pairs from a small pool of spans
      const char* spans[] = {"[A]", "[AB]", "[a B]", "[{\\b A}B]", "[B_]", "[x]"};
      text.clear();
      for (int i = 0, n = static_cast<int>(rng() % 8); i < n; ++i)
        text += std::string(rng() % 2 ? "ab" : " ") + spans[rng() % 6];
    }
    const auto opens = std::count(text.begin(), text.end(), '[');
    if (opens == 0 || opens != std::count(text.begin(), text.end(), ']')) continue;
    EXPECT_TRUE(agrees_with_repetition(text, tags));
  }
}

TEST(TemplateCheck, IrregularTemplatesAgreeWithTheRepetition) {
  // Irregular bracket structures built from pieces that repeat spans, nest them, split them and
  // leave brackets stray, so that replacements join pieces of the text and make new spans.
  const std::vector<std::string> tags = {"AB", "A", "B_"};
  const char* pieces[] = {"]", "[", "[A]", "[A", "A]", "[[A]]", "[x[A]", "[B_]", "[a B]",
                          "[AB]", "[", "]", "x", " ", "[[", "]]", "B", "[x", "[A]A]"};
  std::mt19937 rng(20261215);
  const int rounds = 20000;
  for (int round = 0; round < rounds; ++round) {
    std::string text;
    for (int i = 0, n = 1 + static_cast<int>(rng() % 16); i < n; ++i) text += pieces[rng() % std::size(pieces)];
    const auto opens = std::count(text.begin(), text.end(), '[');
    const auto closes = std::count(text.begin(), text.end(), ']');
    if (opens == 0) continue;
    // Equal counts: close the rest or open more at the front, as a stray "]" would stand.
    if (opens > closes) text += std::string(static_cast<std::size_t>(opens - closes), ']');
    if (closes > opens) text = std::string(static_cast<std::size_t>(closes - opens), '[') + text;
    if (rng() % 2) text = "]" + text + "[";
    ASSERT_TRUE(agrees_with_repetition(text, tags));
  }
}

TEST(TemplateCheck, ClimbingRunsAgreeWithTheRepetition) {
  // A stray "]", one span holding a long text, a run of short spans and the run again (and again):
  // a later run joins what the spans before it left and climbs the rules, or falls, or jumps
  // about. Runs in the same, the reverse or a shuffled order, with a "[" of text before some spans,
  // spans split by an editor's groups, spans that repeat within a run and text between the runs.
  const std::vector<std::string> tags = {"NOMER", "DATA", "A"};
  std::mt19937 rng(20261216);
  for (int round = 0; round < 3000; ++round) {
    const std::size_t r = 1 + rng() % 12;
    std::vector<std::string> spans;
    for (std::size_t k = 0; k < r; ++k) {
      const std::string n = std::to_string(rng() % 3 == 0 ? rng() % 4 : k);
      switch (rng() % 4) {
        case 0: spans.push_back("[NOMER" + n + "]"); break;
        case 1: spans.push_back("{[NO}{\\f2 MER" + n + "]}"); break;
        case 2: spans.push_back("[DATA" + n + "]"); break;
        default: spans.push_back("[x" + n + "[A]"); break;  // a "[" inside the span
      }
    }
    std::string text = "] {\\b [" + std::string(rng() % 40, 'x') + (rng() % 2 ? "NOMER]} " : "x[NOMER]} ");
    for (std::size_t run = 0, runs = 2 + rng() % 3; run < runs; ++run) {  // the first, then again
      std::vector<std::string> again = spans;
      if (run > 0 && rng() % 3 == 0) std::reverse(again.begin(), again.end());
      else if (run > 0 && rng() % 3 == 0) std::shuffle(again.begin(), again.end(), rng);
      for (const std::string& s : again) text += (run > 0 && rng() % 4 == 0 ? " [" : " ") + s;
      if (rng() % 3 == 0) text += " mid] ";
    }
    const auto opens = std::count(text.begin(), text.end(), '[');
    const auto closes = std::count(text.begin(), text.end(), ']');
    if (opens > closes) text = std::string(static_cast<std::size_t>(opens - closes), ']') + text;
    if (closes > opens) text += std::string(static_cast<std::size_t>(closes - opens), '[');
    ASSERT_TRUE(agrees_with_repetition(text, tags));
  }
}

namespace {
// Replacing the rows one after the other over the whole text, never searching a value put in
// before: the reference for the one-pass filling.
std::string reference_fill(const std::string& text,
                           const std::vector<std::pair<std::string_view, std::string>>& rows) {
  struct Piece {
    std::string s;
    bool value;
  };
  std::vector<Piece> pieces = {{text, false}};
  for (const auto& [name, value] : rows) {
    std::vector<Piece> next;
    for (const Piece& p : pieces) {
      if (p.value) {
        next.push_back(p);
        continue;
      }
      std::size_t from = 0, at;
      while ((at = p.s.find(name, from)) != std::string::npos) {
        next.push_back({p.s.substr(from, at - from), false});
        next.push_back({value, true});
        from = at + name.size();
      }
      next.push_back({p.s.substr(from), false});
    }
    pieces = std::move(next);
  }
  std::string out;
  for (const Piece& p : pieces) out += p.s;
  return out;
}

std::vector<std::pair<std::string_view, std::string>> order_rows() {
  std::vector<std::pair<std::string_view, std::string>> rows;
  for (std::size_t i = kFirstOrderName; i < kBlankNames.size(); ++i)
    rows.push_back({kBlankNames[i], std::string("<").append(std::to_string(i + 1)).append(">")});
  return rows;
}
}  // namespace

TEST(TemplateFill, OverlappingNamesFollowTheRowOrder) {
  const auto rows = order_rows();
  // STN (row 9) and NOMER (row 6) share the N: NOMER goes first. KBK (31) and KOD (28): KOD.
  // BANK_B (22) and BANK_A (15) share a B: BANK_A.
  EXPECT_EQ(documents::fill_names("STNOMER KBKOD BANK_BANK_A NOMERSTN", rows),
            "ST<6> KB<28> BANK_<15> <6><9>");
  // Self-overlap: from the left, never overlapping.
  EXPECT_EQ(documents::fill_names("KBKBK OKTMOKTMO", rows), "<31>BK <32>KTMO");
  // The register's words stay; a name inside them is filled as the sequence would.
  EXPECT_EQ(documents::fill_names("TABLEA NPP PERIOD TODAY ITSUM PERIODATA", rows),
            "TABLEA NPP PERIOD TODAY ITSUM PERIO<7>");
  // Values are put in verbatim and never searched again.
  std::vector<std::pair<std::string_view, std::string>> kbk_rows = {{"NAIM_A", "KBK-Trade KOD"},
                                                                   {"KOD", "1"}, {"KBK", "2"}};
  EXPECT_EQ(documents::fill_names("NAIM_A / KOD / KBK", kbk_rows), "KBK-Trade KOD / 1 / 2");
}

TEST(TemplateFill, OnePassAgreesWithTheSequence) {
  const auto rows = order_rows();
  const char* pieces[] = {"ST", "N", "OMER", "KB", "K", "OD", "BANK_", "B", "A", "OKTMO", "DAT",
                          "DOK", "SUM_", "NAIM_", "SCHET", "_", " ", "x", "PL", "OCH_", "OSN"};
  std::mt19937 rng(7);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    for (int i = 0, n = static_cast<int>(rng() % 12); i < n; ++i) text += pieces[rng() % std::size(pieces)];
    ASSERT_EQ(documents::fill_names(text, rows), reference_fill(text, rows)) << text;
  }
}

TEST(TemplateFill, RtfEscapes) {
  EXPECT_EQ(documents::rtf_escape("ООО {Ромашка} \\ 50%"), "ООО \\{Ромашка\\} \\\\ 50%");
  EXPECT_EQ(documents::rtf_escape(""), "");
  // Line breaks, which a reader would pass over, become RTF line breaks.
  EXPECT_EQ(documents::rtf_escape("ООО \"Юг\"\r\nфилиал\r\n\r\n2\r3\n"),
            "ООО \"Юг\"\\line филиал\\line \\line 2\\line 3\\line ");
  EXPECT_EQ(documents::rtf_escape("a\r\nb\rc", " \\par "), "a \\par b\\line c");
}
