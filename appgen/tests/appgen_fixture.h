#pragma once
// Runs the whole program on a fresh machine and headless host, in a folder of
// its own, with keys typed by the test.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "appgen/appgen.h"
#include "dos/runtime.h"
#include "headless/headless_host.h"
#include "machine/machine.h"
#include "tests/support/temp_dir.h"

namespace appgen_test {

constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kUp = 72, kDown = 80, kLeft = 75, kRight = 77, kF1 = 59;
constexpr int kKeysRanOut = -1;

using Screen = std::array<std::uint8_t, 4000>;
using Font = std::array<std::uint8_t, 8192>;

class AppgenTest : public ::testing::Test {
 public:
  machine::Machine pc;
  headless::HeadlessHost host{pc};
  testsupport::TempDir folder;
  std::filesystem::path dir = folder.path;
  Font fontAtStart{};
  std::array<std::uint8_t, 768> paletteAtStart{};

  void SetUp() override {
    host.workingDirectory = dir.string();
    fontAtStart = PlaneFont();
    paletteAtStart = pc.dac().Registers();
  }
  // The folder goes with the fixture, made writable first.
  void TearDown() override {}

  // The whole program from its entry routine: its exit status, or kKeysRanOut
  // when it asked for a key after the last one typed.
  int Run() {
    try {
      return dos::RunProgram(pc, host, appgen::StartupSequence);
    } catch (const headless::NoMoreKeys&) {
      return kKeysRanOut;
    }
  }

  // Any part of the program, run as the program would run it.
  int Exec(const std::function<void()>& body) {
    try {
      return dos::RunProgram(pc, host, body);
    } catch (const headless::NoMoreKeys&) {
      return kKeysRanOut;
    }
  }

  // Each time the program wants a key and none is left, the next stage runs;
  // it checks what is shown and types what comes next. After the last, the run ends.
  void Stages(std::vector<std::function<void()>> stages) {
    stageList = std::move(stages);
    host.onKeyWanted = [this] {
      if (stageDone < stageList.size()) stageList[stageDone++]();
    };
  }
  std::vector<std::function<void()>> stageList;
  std::size_t stageDone = 0;

  void Type(const std::string& keys) {
    for (char c : keys) pc.keyboard().Push(static_cast<std::uint8_t>(c));
  }
  void Key(std::uint8_t code) { pc.keyboard().Push(code); }
  void Extended(std::uint8_t scan) { pc.keyboard().PushExtended(scan); }
  void Repeat(std::uint8_t code, int times) {
    for (int i = 0; i < times; ++i) Key(code);
  }

  std::string Row(int row, int from = 1, int to = 80) const {
    std::string s;
    for (int c = from; c <= to; ++c) s += static_cast<char>(pc.CharAt(c, row));
    return s;
  }
  Screen Snapshot() const {
    Screen s{};
    for (int n = 0; n < 2000; ++n) {
      s[2 * n] = pc.CharAt(n % 80 + 1, n / 80 + 1);
      s[2 * n + 1] = pc.AttrAt(n % 80 + 1, n / 80 + 1);
    }
    return s;
  }
  Font PlaneFont() const {
    Font f{};
    for (int i = 0; i < 8192; ++i) f[i] = pc.FontByte(i / 32, i % 32);
    return f;
  }
  // The menu item shown in white, 0 if none or more than one.
  int Highlighted() const {
    int found = 0;
    for (int item = 1; item <= 4; ++item)
      if (pc.AttrAt(22, 20 + item) == 0x0F) found = found ? -1 : item;
    return found < 0 ? 0 : found;
  }
  std::string File(const char* name) const {
    std::ifstream in(dir / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  bool Exists(const char* name) const { return std::filesystem::exists(dir / name); }
  std::size_t Entries() const {  // names in the folder
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
  }
  // Whether this process holds the file open: one of its descriptors leads to it.
  bool HeldOpen(const char* name) const {
    const auto target = std::filesystem::canonical(dir / name);
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
      std::error_code ec;
      if (std::filesystem::read_symlink(fd.path(), ec) == target) return true;
    }
    return false;
  }
};

}  // namespace appgen_test
