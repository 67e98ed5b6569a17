// A way round a crash under Wayland compositors that give the window the
// keyboard focus with a key held: SDL 2.26's wl_keyboard.enter handler turns
// each held key into a scancode through libxkbcommon, asking for the key's
// symbols in the layout its last `modifiers` event named. Before the first
// such event it still holds XKB_LAYOUT_INVALID (all ones); libxkbcommon 1.5
// brings that "into range" as layout 1 of a one-layout key and reads past
// the key's layouts. Every `wtype` call makes a new virtual keyboard that
// enters so, and so do on-screen keyboards and remote desktops.
//
// The executable defines the function itself and exports it (see
// CMakeLists.txt), so that the dynamic linker binds SDL's calls to it
// before libxkbcommon's: the invalid layout is asked for as the first, which
// is what the keys of a fresh keyboard are in; any other call goes on to
// libxkbcommon as it was made.
#include <dlfcn.h>
#include <xkbcommon/xkbcommon.h>

namespace {

using GetSyms = int (*)(xkb_keymap*, xkb_keycode_t, xkb_layout_index_t, xkb_level_index_t, const xkb_keysym_t**);

GetSyms Real() {
  static const GetSyms real = [] {
    void* f = dlvsym(RTLD_NEXT, "xkb_keymap_key_get_syms_by_level", "V_0.5.0");
    if (!f) f = dlsym(RTLD_NEXT, "xkb_keymap_key_get_syms_by_level");
    return reinterpret_cast<GetSyms>(f);
  }();
  return real;
}

}  // namespace

extern "C" int xkb_keymap_key_get_syms_by_level(xkb_keymap* keymap, xkb_keycode_t key, xkb_layout_index_t layout,
                                                xkb_level_index_t level, const xkb_keysym_t** syms) {
  const GetSyms real = Real();
  if (!real) {
    *syms = nullptr;
    return 0;
  }
  if (layout == XKB_LAYOUT_INVALID) layout = 0;
  return real(keymap, key, layout, level, syms);
}
