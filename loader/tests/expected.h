/*
 * Builds the text of every frame the loader is expected to print, as plain strings and lists that
 * hold no screen state. The frame functions give one string per animation step, and the flash
 * functions give one line in several colours with the time each print is held. The screen column
 * is left to the caller, so leading spaces are part of each string. The widths matter as much as
 * the words, because a print replaces only the cells it covers.
 */
#pragma once
// The loader's lines as its tables describe them, written out here on their
// own so the tests never take a frame from the code they check.
#include <string>
#include <vector>

namespace expected {

// A text longer than the width would be cut, since resize works both ways.
inline std::string Padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

inline std::string Spaces(std::size_t n) { return std::string(n, ' '); }

// The name typed in: 6 spaces, then the text; frame 1 is 30 wide, the rest 28.
inline std::vector<std::string> RevealFrames() {
  const char* texts[] = {"-", "T", "T-", "TH", "TH-", "THE", "THE -", "THE B", "THE B-", "THE BR",
                         "THE BR-", "THE BRA", "THE BRA-", "THE BRAS", "THE BRAS-", "THE BRASS",
                         "THE BRASS -", "THE BRASS L", "THE BRASS L-", "THE BRASS LA",
                         "THE BRASS LA-", "THE BRASS LAN", "THE BRASS LANT-", "THE BRASS LANTE",
                         "THE BRASS LANTE-", "THE BRASS LANTER", "THE BRASS LANTER-",
                         "THE BRASS LANTERN"};
  std::vector<std::string> frames;
  // The vector is empty only while the first frame is built, which is how that one gets 30
  // columns.
  for (const char* t : texts) frames.push_back(Padded(Spaces(6) + t, frames.empty() ? 30 : 28));
  return frames;
}

inline std::vector<int> Run(int from, int to) {  // from..to, either direction
  std::vector<int> v;
  // The end is tested after the push, so both ends are included and equal arguments give one
  // position: Run(31, 21) has 11 entries.
  for (int p = from;; p += from < to ? 1 : -1) {
    v.push_back(p);
    if (p == to) break;
  }
  return v;
}

inline std::vector<int> Then(std::vector<int> v, std::initializer_list<int> more) {
  v.insert(v.end(), more);
  return v;
}

// The fly-in's six phases: what already stands (from which position), and
// the positions of the phase's left and right letter frame by frame.
inline std::vector<std::string> FlyInFrames() {
  // Positions count from 1 within a 31-column line. Both lists of a phase need the same length,
  // because the frame loop runs over leftAt and uses the same index for rightAt.
  struct Phase {
    std::string placed;
    int placedAt;
    char left;
    std::vector<int> leftAt;
    char right;
    std::vector<int> rightAt;
  };
  // A letter's last hop into place belongs to the next phase's standing text. In the second phase
  // the two letters stop at 13 and 19, and the third phase shows them at 14 and 18, against the
  // text between them.
  const Phase phases[] = {
      {"", 1, 'y', Then(Run(1, 11), {13, 14, 15}), 'w', Then(Run(31, 21), {20, 19, 17})},
      {"y w", 15, 'a', Run(1, 13), 'a', Run(31, 19)},
      {"ay wa", 14, 'd', Run(1, 12), 'r', Run(31, 20)},
      {"day war", 13, '5', Then(Run(1, 11), {11}), 'e', Run(31, 20)},
      {"5 day ware", 11, '-', Then(Run(1, 10), {10}), 'z', Run(31, 21)},
      {"-5 day warez", 10, '0', Then(Run(1, 9), {9}), '!', Run(31, 22)},
  };
  std::vector<std::string> frames;
  for (const Phase& ph : phases) {
    for (std::size_t k = 0; k < ph.leftAt.size(); ++k) {
      std::string f = Spaces(31);
      // The standing text goes in first, so a flying letter would win any cell they share.
      f.replace(ph.placedAt - 1, ph.placed.size(), ph.placed);
      f[ph.leftAt[k] - 1] = ph.left;
      f[ph.rightAt[k] - 1] = ph.right;
      frames.push_back(f);
    }
  }
  return frames;
}

inline std::vector<std::string> MorphFrames() {
  struct Row {
    int lead;
    const char* text;
    int width;
  };
  const Row rows[] = {
      {0, "-       2.4 gig's online     -", 30}, {1, "-      2.4 gig's online    -", 30},
      {2, "-     2.4 gig's online   -", 30},     {3, "-    2.4 gig's online  -", 30},
      {4, "-   2.4 gig's online -", 30},         {5, "-  2.4 gig's online-", 30},
      {6, "- 2.4 gig's onlin-", 30},             {7, "-2.4 gig's onli-", 30},
      {8, "-.4 gig's onl-", 30},                 {9, "-4 gig's on-", 30},
      {10, "- gig's o-", 30},                    {11, "-gig's -", 30},
      {12, "-ig's-", 30},                        {13, "-g'-", 30},
      {14, "--", 30},                            {14, "--", 30},
      {14, "-G-", 30},                           {13, "-RGE-", 30},
      {12, "-ARGE -", 30},                       {11, "-LARGE A-", 30},
      {10, "- LARGE AS-", 30},                   {9, "-G LARGE ASS-", 30},
      {8, "-NG LARGE ASS -", 30},                {7, "-iNG LARGE ASS I-", 30},
      {6, "-KiNG LARGE ASS iN-", 30},            {5, "-CKiNG LARGE ASS iN -", 30},
      {4, "-iCKiNG LARGE ASS iN 5-", 30},        {2, "- KiCKiNG LARGE ASS iN 51-", 30},
      {1, "-  KiCKiNG LARGE ASS iN 519 -", 30},  {4, "KiCKiNG LARGE ASS iN 519", 30},
      {4, "KiCKiNG LARGE ASS iN 519", 31},       {4, "KiCKiNG LARGE ASS iN 519", 31},
  };
  std::vector<std::string> frames;
  // The final two rows are 31 wide: printed from column 22 they reach column 52, one further than
  // the 30-wide rows.
  for (const Row& r : rows) frames.push_back(Padded(Spaces(r.lead) + r.text, r.width));
  return frames;
}

// A marquee buffer: 31 spaces, the staff line, its trailing spaces, zeros to 147.
inline std::string Marquee(const std::string& line, std::size_t trailing) {
  std::string b = Spaces(31) + line + Spaces(trailing);
  // The zeros are real characters of the string, so comparisons by length see them too.
  b.resize(147, '\0');
  return b;
}
inline std::string Sysop() { return Marquee("SysOp: Rusty Anvil", 32); }
inline std::string Remote() { return Marquee("Remote: Vireo", 37); }
inline std::string MsgCo() { return Marquee("Msg Co: Marmalade", 37); }

// Marks a print with no wait of its own: whatever is printed or waited for next follows at once.
constexpr int kNone = -1;
struct Print {
  std::string line;
  int colour;
  int holdMs;
};

inline std::vector<Print> NameFlash() {
  const std::string l = Spaces(6) + "THE BRASS LANTERN" + Spaces(5);
  return {{l, 7, 199}, {l, 15, 199}, {l, 7, 199}, {l, 8, 199}, {l, 0, 190}};
}
inline std::vector<Print> WarezFlash() {
  const std::string l = Spaces(8) + "0-5 day warez!" + Spaces(9);
  return {{l, 7, 119}, {l, 15, 119}, {l, 7, 119}, {l, 8, 119}, {l, 0, 299}};
}
inline std::vector<Print> OnlineFlash() {
  const std::string bang = Spaces(8) + "2.4 gig's online!" + Spaces(5);
  // The sixth trailing space wipes the exclamation mark of the print before; both lines are 30
  // wide.
  const std::string l = Spaces(8) + "2.4 gig's online" + Spaces(6);
  return {{bang, 8, 199}, {l, 7, 199}, {l, 15, 199}, {l, 7, 199}, {l, 8, kNone}};
}
inline std::vector<Print> FinalFlash() {
  // 4 + 24 + 3 gives 31 columns, the same as the blank line that ends the list, so that line
  // clears all of the text.
  const std::string l = Spaces(4) + "KiCKiNG LARGE ASS iN 519" + Spaces(3);
  return {{l, 7, 199}, {l, 15, 399}, {l, 7, 199}, {l, 8, 199}, {l, 0, kNone}, {Spaces(31), 0, 499}};
}

}  // namespace expected
