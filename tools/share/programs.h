#pragma once
// The programs this build can record, by name.
#include <string>

namespace share {

using ProgramEntry = void (*)();

// The entry routine of "appgen" or "loader"; null for any other name or a
// program this build lacks.
ProgramEntry EntryOf(const std::string& name);

}  // namespace share
