/*
 * Turns the text of a board's drop file into a DropFile, or into the number and reason of the
 * first line that cannot be used. ParseDropFile cuts the text into lines held by a Reader, then
 * hands it to the one function that knows the kind's layout. Those functions ask for lines by
 * number and mostly run on after a failure: the Reader keeps the first error and gives harmless
 * values from then on, so only the end of ParseDropFile decides between file and error. KindOfName
 * and NodeOfName work on the path alone.
 */
#include "door/drop_file.h"

#include <cctype>
#include <climits>
#include <vector>

#include "door/number.h"

namespace door {
namespace {

// The longest stay a board may give: a year of minutes. More is no count of
// minutes but a fault in the file.
constexpr long kMostMinutes = 366L * 24 * 60;
constexpr long kMostNode = 65535;

std::string Lower(std::string s) {
  // The cast to unsigned char matters: tolower is undefined for a negative value, which a byte
  // above 127 can be in a plain char.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Trim(const std::string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
  return s.substr(a, b - a);
}

// Lines end in CR LF or LF; DOS's end-of-file byte ends the text.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  // True while bytes have come since the last line feed, so a last line without one still counts,
  // and a closing line feed adds no empty line: "a\nb" and "a\nb\n" both give two lines.
  bool open = false;
  for (char c : text) {
    if (c == '\x1a') break;
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(Trim(line));
      line.clear();
      open = false;
      continue;
    }
    line += c;
    open = true;
  }
  if (open) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(Trim(line));
  }
  return lines;
}


// Lines are counted from 1, as the formats and the error messages count them.
class Reader {
 public:
  explicit Reader(const std::string& text) : lines_(Lines(text)) {}

  bool Has(int line) const { return line >= 1 && static_cast<std::size_t>(line) <= lines_.size(); }
  int Count() const { return static_cast<int>(lines_.size()); }
  // A missing line is a failure, so an optional line must be tested with Has first. The empty
  // string handed back is static because a reference is returned.
  const std::string& Text(int line) {
    static const std::string none;
    if (!Has(line)) {
      Fail(line, "is missing");
      return none;
    }
    return lines_[static_cast<std::size_t>(line - 1)];
  }
  // After any failure, this line's or an earlier one's, the result is `low`, so callers can
  // multiply or cast it without a check of their own.
  long Num(int line, long low, long high, const char* what) {
    const std::string& s = Text(line);
    if (failed()) return low;
    const std::optional<long> v = WholeNumber(s, low, high);
    if (!v) Fail(line, std::string("is not ") + what + " (" + std::to_string(low) + "-" + std::to_string(high) +
                           "): '" + Printable(s) + "'");
    return v.value_or(low);
  }
  void Fail(int line, const std::string& reason) {
    // Only the first failure is kept; later ones may merely follow from it. An empty reason means
    // no failure, so every reason passed in must have text.
    if (error_.reason.empty()) error_ = {line, reason};
  }
  bool failed() const { return !error_.reason.empty(); }
  const DropError& error() const { return error_; }

  // A line as it may be told back: control bytes shown as '?', cut at 40.
  static std::string Printable(const std::string& s) {
    std::string out;
    for (char c : s.substr(0, 40)) out += (static_cast<unsigned char>(c) < 32 || c == 127) ? '?' : c;
    return s.size() > 40 ? out + "..." : out;
  }

 private:
  std::vector<std::string> lines_;
  DropError error_;
};

// "COM0:" (DOOR.SYS) or "COM0" (DORINFO): 0 is the local console.
std::optional<long> ComPort(const std::string& s) {
  // "COM2:" becomes "com2:", then "2:", then 2. "COM:" leaves no digits and gives nothing.
  std::string t = Lower(s);
  if (t.rfind("com", 0) != 0) return std::nullopt;
  t = t.substr(3);
  if (!t.empty() && t.back() == ':') t.pop_back();
  return WholeNumber(t, 0, 255);
}

void ReadDoor32(Reader& r, DropFile& f) {
  const long kind = r.Num(1, 0, 2, "a connection kind");
  const long handle = r.Num(2, 0, INT_MAX, "a handle");
  // Read for its check alone: a line out of range refuses the file though the value is dropped.
  // The security level is treated likewise.
  r.Num(3, 0, LONG_MAX / 16, "a baud rate");
  r.Text(4);  // the board's name and version
  f.userNumber = r.Num(5, 1, LONG_MAX / 16, "a user number");
  f.realName = r.Text(6);
  f.alias = r.Text(7);
  r.Num(8, 0, LONG_MAX / 16, "a security level");
  // The upper bound of 527040 minutes keeps the product at 31622400 seconds at most.
  f.secondsLeft = 60 * r.Num(9, 0, kMostMinutes, "minutes");
  const long emulation = r.Num(10, 0, 4, "an emulation");
  f.node = static_cast<int>(r.Num(11, 1, kMostNode, "a node number"));
  // A serial line is the board's to serve; it reaches a door on Unix as the
  // board's pty.
  f.connection = kind == 0 ? Connection::kLocal : kind == 2 ? Connection::kSocket : Connection::kStdio;
  // The handle is checked for every kind of connection but kept only for a socket.
  f.socket = kind == 2 ? static_cast<int>(handle) : -1;
  f.ansi = emulation != 0;
}

void ReadDoorSys(Reader& r, DropFile& f) {
  if (r.Count() < 31) {
    r.Fail(r.Count() + 1, "is missing (DOOR.SYS has 31 or 52 lines)");
    return;
  }
  const std::optional<long> port = ComPort(r.Text(1));
  if (!port) r.Fail(1, "is not a COM port (COM0: to COM255:): '" + Reader::Printable(r.Text(1)) + "'");
  f.connection = port.value_or(0) == 0 ? Connection::kLocal : Connection::kStdio;
  f.node = static_cast<int>(r.Num(4, 1, kMostNode, "a node number"));
  f.realName = r.Text(10);
  // The seconds are what counts here; the minutes on the next line must be in range but are not
  // compared with them.
  f.secondsLeft = r.Num(18, 0, kMostMinutes * 60, "seconds");
  r.Num(19, 0, kMostMinutes, "minutes");
  const std::string graphics = Lower(r.Text(20));
  if (graphics != "gr" && graphics != "ng" && graphics != "7e" && !r.failed())
    r.Fail(20, "is not a graphics mode (GR, NG or 7E): '" + Reader::Printable(r.Text(20)) + "'");
  f.ansi = graphics == "gr";
  f.userNumber = r.Num(26, 1, LONG_MAX / 16, "a user number");
  // Has comes first because Text would record a failure for a file of 31 lines, which is a valid
  // one. Without an alias the real name serves.
  f.alias = r.Has(36) && !r.Text(36).empty() ? r.Text(36) : f.realName;
}

void ReadChainTxt(Reader& r, DropFile& f) {
  f.userNumber = r.Num(1, 1, LONG_MAX / 16, "a user number");
  f.alias = r.Text(2);
  f.realName = r.Text(3);
  f.ansi = r.Num(14, 0, 1, "an ANSI flag") == 1;
  // Seconds, written by some boards with a fraction ("3600.00").
  std::string seconds = r.Text(16);
  if (r.failed()) return;
  // "3600.00" splits into "3600" and "00" and gives 3600. The fraction must be digits or nothing
  // ("3600." passes) and is dropped, not rounded: "59.9" gives 59. With no dot, substr takes the
  // whole string.
  const std::size_t dot = seconds.find('.');
  const std::string whole = seconds.substr(0, dot);
  const bool fractionOk = dot == std::string::npos || WholeNumber(seconds.substr(dot + 1), 0, LONG_MAX).has_value() ||
                          dot + 1 == seconds.size();
  const std::optional<long> s = WholeNumber(whole, 0, kMostMinutes * 60);
  if (!s || !fractionOk) r.Fail(16, "is not seconds (0-" + std::to_string(kMostMinutes * 60) + "): '" +
                                        Reader::Printable(seconds) + "'");
  f.secondsLeft = s.value_or(0);
  f.connection = Connection::kStdio;
}

void ReadDorinfo(Reader& r, DropFile& f) {
  const std::optional<long> port = ComPort(r.Text(4));
  if (!port && !r.failed()) r.Fail(4, "is not a COM port (COM0 to COM255): '" + Reader::Printable(r.Text(4)) + "'");
  f.connection = port.value_or(0) == 0 ? Connection::kLocal : Connection::kStdio;
  const std::string first = r.Text(7), last = r.Text(8);
  // An empty last name or "NLN" adds nothing, so the name does not end in a blank or in the
  // marker.
  f.realName = last.empty() || last == "NLN" ? first : first + " " + last;
  f.alias = f.realName;
  f.ansi = r.Num(10, 0, 2, "an emulation") != 0;
  r.Num(11, 0, LONG_MAX / 16, "a security level");
  f.secondsLeft = 60 * r.Num(12, 0, kMostMinutes, "minutes");
}

}  // namespace

std::optional<DropKind> KindOfName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string name = Lower(slash == std::string::npos ? path : path.substr(slash + 1));
  if (name == "door32.sys") return DropKind::kDoor32;
  if (name == "door.sys") return DropKind::kDoorSys;
  if (name == "chain.txt") return DropKind::kChainTxt;
  // DORINFO1.DEF ... DORINFO9.DEF, DORINFOA.DEF, and DORINFO.DEF itself.
  if (name.rfind("dorinfo", 0) == 0 && name.size() >= 11 && name.compare(name.size() - 4, 4, ".def") == 0 &&
      name.size() <= 14)
    return DropKind::kDorinfo;
  return std::nullopt;
}

int NodeOfName(const std::string& path) {
  if (KindOfName(path) != DropKind::kDorinfo) return 0;
  const std::size_t slash = path.find_last_of('/');
  const std::string name = Lower(slash == std::string::npos ? path : path.substr(slash + 1));
  // Twelve characters are "dorinfo", one more and ".def", so index 7 is the node's character. The
  // other lengths KindOfName accepts give no node.
  if (name.size() != 12) return 0;
  const char c = name[7];
  if (c >= '1' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  return 0;
}

DropResult ParseDropFile(DropKind kind, const std::string& text, int node) {
  Reader r(text);
  DropFile f;
  f.kind = kind;
  // Set before the kind's function runs: DOOR32.SYS and DOOR.SYS replace it with the node they
  // hold, the other two leave it.
  f.node = node;
  switch (kind) {
    case DropKind::kDoor32: ReadDoor32(r, f); break;
    case DropKind::kDoorSys: ReadDoorSys(r, f); break;
    case DropKind::kChainTxt: ReadChainTxt(r, f); break;
    case DropKind::kDorinfo: ReadDorinfo(r, f); break;
  }
  // After a failure `f` may be half filled with stand-by values, so none of it is returned.
  if (r.failed()) return {std::nullopt, r.error()};
  return {f, {}};
}

}  // namespace door
