#pragma once
// How the program begins and ends. StartupSequence (appgen.h) hands over to the
// menu; ExitSequence gives the VGA its font and palette back and ends the run.

namespace appgen {

[[noreturn]] void ExitSequence();

}  // namespace appgen
