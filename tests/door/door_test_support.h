#pragma once
// What the door tests share: the typing of a whole artist form as a caller's
// code page 437 terminal sends it, where a door run leaves its files, and the
// picture libvterm shows against the CTerm model's.
#include <filesystem>
#include <string>
#include <vector>

#include "tests/door/cterm_model.h"
#include "tests/pty/pty_harness.h"

namespace doortest {

// The answers of appgen_files::kArtistFile, é as code page 437's 82h.
std::string ArtistTyping();

// The run folders a caller's user number has under the data folder.
std::vector<std::filesystem::path> RunsOf(const std::filesystem::path& data, long user);

// Cells where the model and the terminal disagree, as "column,row" words;
// empty when they agree (code page 437 glyphs from 20h on compared).
std::string Differences(const cterm::Model& model, const pty::VirtualTerminal& screen);

}  // namespace doortest
