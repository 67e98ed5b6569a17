/*
 * Looks a program's name up among those built in, each compared only when its SHARE_HAVE_ macro is
 * set, to give its entry routine.
 */
#include "tools/share/programs.h"

#if SHARE_HAVE_APPGEN
#include "appgen/appgen.h"
#endif
#if SHARE_HAVE_LOADER
#include "loader/loader.h"
#endif

namespace share {

ProgramEntry EntryOf(const std::string& name) {
#if SHARE_HAVE_APPGEN
  if (name == "appgen") return appgen::StartupSequence;
#endif
#if SHARE_HAVE_LOADER
  if (name == "loader") return loader::LoaderMain;
#endif
  (void)name;
  return nullptr;
}

}  // namespace share
