#pragma once
// What the door tests share: the typing of a whole artist form as a caller's
// code page 437 terminal sends it, where a door run leaves its files, and the
// picture libvterm shows against the CTerm model's, and the board a pty
// door runs on.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/door/board.h"
#include "tests/door/cterm_model.h"
#include "tests/pty/pty_harness.h"
#include "tests/support/temp_dir.h"

namespace doortest {

// The answers of appgen_files::kArtistFile, é as code page 437's 82h.
std::string ArtistTyping();

// The run folders a caller's user number has under the data folder.
std::vector<std::filesystem::path> RunsOf(const std::filesystem::path& data, long user);

// Cells where the model and the terminal disagree, as "column,row" words;
// empty when they agree (code page 437 glyphs from 20h on compared).
std::string Differences(const cterm::Model& model, const pty::VirtualTerminal& screen);

// A node of a board that runs a native door in a pty: the node's folder,
// the data folder, the caller's DOOR32.SYS, and the pty a board gives (TERM
// as the board sets it, its locale, SBBSNODE) on a terminal that shows code
// page 437.
struct Board {
  testsupport::TempDir dir;
  std::filesystem::path data = dir.path / "data";
  std::filesystem::path node = dir.path / "node3";
  Board() {
    std::filesystem::create_directories(data);
    std::filesystem::create_directories(node);
  }
  // The caller's DOOR32.SYS: Synchronet writes its socket's number even for a
  // door it runs in a pty.
  std::string Drop(const board::Caller& c) const {
    const std::string path = (node / "door32.sys").string();
    std::ofstream(path, std::ios::binary) << board::Door32(c);
    return path;
  }
  pty::Session::Options Options(const std::string& term = "pc3") const {
    pty::Session::Options o;
    o.term = term;
    o.colorterm = "";
    o.locale = "C.UTF-8";  // the board's locale, not the caller's
    o.charset = "IBM437";  // the caller's terminal
    o.workingDirectory = node.string();
    o.environment = {{"SBBSNODE", node.string() + "/"}};
    return o;
  }
};

inline board::Caller Caller27() {
  board::Caller c;
  c.handle = 517;  // no descriptor of the door's
  c.user = 27;
  c.alias = "../../EDITOR";
  c.node = 3;
  return c;
}

}  // namespace doortest
