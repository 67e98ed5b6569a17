// assetc: compiles the text sources of screens and fonts into C++ byte tables,
// checks them, and shows them as pictures of the VGA text mode.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "render/glyph_sheet.h"
#include "render/png.h"
#include "render/text_mode.h"
#include "render/vga_palette.h"
#include "tools/assetc/art.h"
#include "tools/assetc/assets.h"
#include "tools/assetc/detail.h"
#ifndef ASSETC_BOOTSTRAP
#include "machine/rom_font.h"
#endif

namespace {

using namespace assetc;

// A command line this does not take: told in one line, status 64.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A command line after the command word, split but not yet judged. Options keep their order and
// their leading "--", and each carries the values that followed it.
struct Args {
  std::vector<std::string> positional;
  std::vector<std::pair<std::string, std::vector<std::string>>> options;

  // Null if the option was not given; a flag such as --compress gives an empty list instead, so
  // test the pointer and not the list. Of a repeated option the first counts.
  const std::vector<std::string>* Find(const std::string& key) const {
    for (const auto& [k, v] : options)
      if (k == key) return &v;
    return nullptr;
  }
  // The fallback also stands in for an option that takes no values, but not for a value given as
  // an empty string.
  std::string Get(const std::string& key, const std::string& fallback = "") const {
    auto v = Find(key);
    return v && !v->empty() ? (*v)[0] : fallback;
  }
};

// One table serves all commands, so this refuses only unknown options and missing values. What a
// command needs is checked in Run.
Args ParseArgs(int argc, char** argv, int from) {
  // Options and the number of values each takes.
  const std::pair<const char*, int> known[] = {
      {"--out-dir", 1}, {"--depfile", 1}, {"--out", 1},  {"--font", 1},
      {"--cursor", 2},  {"--scale", 1},   {"--name", 1}, {"--out-cpp", 1},   {"--out-h", 1},
      {"--namespace", 1}, {"--program", 1}, {"--image", 1}, {"--date", 1}, {"--tail-from", 1},
      {"--compress", 0}};
  Args a;
  for (int i = from; i < argc; ++i) {
    std::string s = argv[i];
    // Only two dashes make an option here; "-x" counts as a file argument.
    if (!s.starts_with("--")) {
      a.positional.push_back(s);
      continue;
    }
    int count = -1;
    for (auto [k, n] : known)
      if (s == k) count = n;
    if (count < 0) throw UsageError("unknown option '" + s + "'");
    // The last value would be argv[i + count], which has to lie below argc. A flag, with count 0,
    // always passes.
    if (i + count >= argc) throw UsageError(s + " needs " + std::to_string(count) + " value(s)");
    std::vector<std::string> values(argv + i + 1, argv + i + 1 + count);
    a.options.emplace_back(s, values);
    // Steps over the values: for --cursor at index 4, i becomes 6 and the loop goes on at 7.
    i += count;
  }
  return a;
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  // A file that could not be opened shows up here too, as the stream stays failed. Flushing first
  // brings out errors that buffered text would otherwise hide until the stream closes.
  if (!out.flush()) throw Error(path + ": cannot be written");
}

std::string DepfileEscape(const std::string& path) {
  std::string s;
  for (char c : path) {
    if (c == ' ' || c == '#') s += '\\';
    if (c == '$') s += '$';
    s += c;
  }
  return s;
}

// The bootstrap build does not include machine/rom_font.h, so it has no RomFontSlots to call and
// refuses instead.
Font VgaFont() {
#ifdef ASSETC_BOOTSTRAP
  throw Error("--font vga is not available in the bootstrap build of assetc");
#else
  return machine::RomFontSlots();
#endif
}

// Only the exact word "vga" means the built-in font; a file of that name can be reached as
// "./vga".
Font FontArg(const std::string& s) { return s == "vga" ? VgaFont() : ReadFontFile(s); }

// The text screen `cells` drawn in `font` and the VGA's colours after the BIOS
// set the text mode, each dot a square of scale x scale pixels.
void WritePicture(const std::string& out, const std::uint8_t* cells, const Font& font, int cursorColumn,
                  int cursorRow, int scale) {
  render::TextState st;
  // The state takes pointers to the cells and the font, so both have to stay alive until RenderRgb
  // has returned.
  st.cells = cells;
  st.font = font.data();
  st.attributePalette = render::powerOnAttributePalette;
  st.dac = render::powerOnDac;
  st.cursorCol = cursorColumn;
  st.cursorRow = cursorRow;
  const std::vector<std::uint8_t> dots = render::RenderRgb(st);
  const int w = render::textWidth * scale, h = render::textHeight * scale;
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
  // Dividing by the scale repeats each dot: at scale 2, pixel (5, 3) is a copy of dot (2, 1).
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      std::memcpy(&rgb[(static_cast<std::size_t>(y) * w + x) * 3],
                  &dots[(static_cast<std::size_t>(y / scale) * render::textWidth + x / scale) * 3], 3);
  if (!render::WritePng(out, rgb, w, h)) throw Error(out + ": cannot be written");
}

bool HasSuffix(const std::string& s, const char* suffix) {
  // The length is compared first, because the subtraction is unsigned and would wrap for a string
  // shorter than the suffix. Case matters.
  return s.size() >= std::strlen(suffix) && s.compare(s.size() - std::strlen(suffix), std::string::npos, suffix) == 0;
}


// Carries out one command and returns the exit status. Refusals leave as exceptions, which main
// turns into messages; fontpair alone returns 1 by itself, after listing its faults.
int Run(int argc, char** argv) {
  if (argc < 2) throw UsageError("no command given");
  std::string cmd = argv[1];
  if (cmd.starts_with("-")) throw UsageError("unknown option '" + cmd + "'");
  Args a = ParseArgs(argc, argv, 2);
  auto need = [&](std::size_t n) {
    if (a.positional.size() != n) throw UsageError(cmd + ": expected " + std::to_string(n) + " file argument(s)");
  };
  // An empty value counts as missing, so `--out ""` is refused as well.
  auto required = [&](const std::string& key) {
    std::string v = a.Get(key);
    if (v.empty()) throw UsageError(cmd + " needs " + key);
    return v;
  };

  if (cmd == "build") {
    need(1);
    std::string outDir = required("--out-dir");
    Manifest m = ReadManifest(a.positional[0]);
    // The whole build is done in memory before the directory is made or a file written, so a
    // source that is refused leaves earlier output as it was.
    BuildResult r = Build(m);
    std::filesystem::create_directories(outDir);
    std::string cpp = (std::filesystem::path(outDir) / (m.ns + "_assets.cpp")).string();
    WriteText((std::filesystem::path(outDir) / (m.ns + "_assets.h")).string(), r.header);
    WriteText(cpp, r.source);
    if (auto dep = a.Find("--depfile")) {
      std::string text = DepfileEscape(cpp) + ":";
      // Every file the build read becomes a prerequisite. The paths are made absolute so that they
      // hold whatever directory the build tool runs in.
      for (const auto& f : r.read)
        text += " \\\n  " + DepfileEscape(std::filesystem::absolute(f).lexically_normal().string());
      WriteText((*dep)[0], text + "\n");
    }
    return 0;
  }
  if (cmd == "check") {
    if (a.positional.empty()) throw UsageError("check: no files given");
    // The suffix picks the reader, and anything else is taken for a manifest. Results are dropped,
    // since reading is the check; the first refusal throws, and files after it are not looked at.
    for (const auto& f : a.positional) {
      if (HasSuffix(f, ".screen")) ReadScreenFile(f);
      else if (HasSuffix(f, ".font")) ReadFontFile(f);
      else Build(ReadManifest(f));
    }
    return 0;
  }
  if (cmd == "fontpair") {
    need(2);
    auto faults = CheckFontPair(ReadFontFile(a.positional[0]), ReadFontFile(a.positional[1]));
    for (const auto& f : faults) std::cerr << a.positional[0] << " / " << a.positional[1] << ": " << f << "\n";
    return faults.empty() ? 0 : 1;
  }
  if (cmd == "dump") {
    need(1);
    std::string text = DumpScreen(ReadScreenFile(a.positional[0]), "assetc dump " + a.positional[0]);
    if (auto out = a.Find("--out")) WriteText((*out)[0], text);
    else std::cout << text;
    return 0;
  }
  if (cmd == "png") {
    need(1);
    Screen screen = ReadScreenFile(a.positional[0]);
    Font font = FontArg(required("--font"));
    int column = 0, row = 0;
    // The column comes first, then the row; without the option the cursor is at 0, 0. Text that is
    // no number makes stoi throw, which main reports with status 1.
    if (auto c = a.Find("--cursor")) {
      column = std::stoi((*c)[0]);
      row = std::stoi((*c)[1]);
    }
    WritePicture(required("--out"), screen.data(), font, column, row, 1);
    return 0;
  }
  if (cmd == "sheet") {
    need(1);
    Font font = FontArg(a.positional[0]);
    int scale = std::stoi(a.Get("--scale", "1"));
    // The picture grows with the square of the scale: 16 already means 256 times the pixels.
    if (scale < 1 || scale > 16) throw Error("--scale is 1 to 16");
    WritePicture(required("--out"), render::GlyphSheetCells().data(), font, 0, 0, scale);
    return 0;
  }
  if (cmd == "psf") {
    need(1);
    std::string outH = required("--out-h");
    auto glyphs = ReadPsfFile(a.positional[0]);
    // Only the bare file names are passed on, so the directories given on the command line do not
    // get into the generated text.
    BuildResult r = GenerateRomFont(glyphs, a.Get("--namespace", "machine"), required("--name"),
                                    std::filesystem::path(outH).filename().string(),
                                    std::filesystem::path(a.positional[0]).filename().string());
    WriteText(outH, r.header);
    WriteText(required("--out-cpp"), r.source);
    return 0;
  }
  if (cmd == "export") {
    need(1);
    const std::string in = a.positional[0], out = required("--out");
    std::string bytes;
    if (HasSuffix(in, ".font")) {
      // Neither .psf nor .f16 has room for rows 16-31, so only the 16 shown rows of each glyph go
      // out.
      const Glyphs glyphs = ShownRows(ReadFontFile(in));
      Bytes b;
      if (HasExtension(out, ".psf")) b = WritePsf2(glyphs);
      else if (HasExtension(out, ".f16")) b = WriteF16(glyphs);
      else throw Error(out + ": a font goes out as .psf or .f16");
      bytes.assign(b.begin(), b.end());
    } else {
      // The output's name picks the format, and it is settled before the source is read.
      auto format = ScreenFormatOf(out);
      if (!format) throw Error(out + ": a screen goes out as .xb, .bin or .ans");
      const Screen screen = ReadScreenFile(in);
      const Font font = FontArg(required("--font"));
      ArtInfo info;
      info.program = a.Get("--program", "KAVREN");
      // The default is the source's name without directory and extension: "art/help.screen" gives
      // "help".
      info.image = a.Get("--image", std::filesystem::path(in).stem().string());
      info.source = std::filesystem::path(in).filename().string();
      info.date = a.Get("--date", SauceToday());
      info.font = SauceFontName(required("--font"));
      const bool compress = a.Find("--compress") != nullptr;
      if (compress && *format != ScreenFormat::xbin) throw Error(out + ": --compress is for an XBin (.xb)");
      Bytes b = ExportScreen(screen, *format,
                             CardColours(render::powerOnAttributePalette, render::powerOnDac),
                             ShownRows(font), info, compress);
      bytes.assign(b.begin(), b.end());
    }
    // Reached only when the whole export has been made in memory, so a refusal above leaves an
    // existing output file alone.
    WriteFileAtomically(out, bytes);
    return 0;
  }
  if (cmd == "import") {
    need(2);
    const std::string in = a.positional[0], out = a.positional[1];
    // The source's first line names the file it came from, and a source is
    // UTF-8: a name that is not could not be read back.
    bool utf8Name = true;
    const std::string fileName = std::filesystem::path(in).filename().string();
    assetc::detail::ShownName(fileName, &utf8Name);
    if (!utf8Name)
      throw Error(assetc::detail::ShownName(in) + ": the file's name is not UTF-8, and the source made from it names it; "
                  "rename the file (nothing was written)");
    const Bytes file = ReadBytes(in);
    const std::string title = "imported by assetc from " + fileName;
    if (HasSuffix(out, ".screen")) {
      // Here the input's name picks the format, while the output's suffix decides between a screen
      // and a font.
      auto format = ScreenFormatOf(in);
      if (!format) throw Error(in + ": not a screen file this takes (.xb, .bin or .ans)");
      const std::string text = DumpScreen(ImportScreen(file, in, *format), title);
      ParseScreen(text, out);  // what is written must compile
      WriteFileAtomically(out, text);
    } else if (HasSuffix(out, ".font")) {
      const Glyphs glyphs = ImportGlyphs(file, in);
      // PSF and F16 hold rows 0-15 only; rows 16-31 come from a font source.
      std::string from = a.Get("--tail-from");
      // Importing over an existing font keeps that font's own rows 16-31, unless --tail-from names
      // another. It is read here, before the new text replaces it.
      if (from.empty() && std::filesystem::exists(out)) from = out;
      if (from.empty())
        throw Error(in + ": holds rows 0-15 of each glyph only; name the font whose rows 16-31 "
                    "to keep with --tail-from F.font");
      const std::string text = FontSource(glyphs, ReadFontFile(from), title);
      ParseFont(text, out);  // what is written must compile
      WriteFileAtomically(out, text);
    } else {
      throw Error(out + ": import writes a .screen or a .font source");
    }
    return 0;
  }
  // Options are parsed before the command is looked up, so an unknown option is reported ahead of
  // an unknown command.
  throw UsageError("unknown command '" + cmd + "'");
}

}  // namespace

int main(int argc, char** argv) {
  // A result of 0 or more is a final exit status; a negative one means the command line is still
  // to be carried out by Run.
  if (const int answered = cli::Answer(argc, argv, cli::kAssetc); answered >= 0) return answered;
  try {
    return Run(argc, argv);
  } catch (const UsageError& e) {
    return cli::Refuse(argv[0], e.what());
  } catch (const assetc::Error& e) {
    std::cerr << e.what() << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "assetc: " << e.what() << "\n";
    return 1;
  }
}
