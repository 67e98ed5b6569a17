#pragma once
// loader/: the advertisement, a program: it includes the DOS runtime
// (dos/), tpal/ and its own compiled art, and knows no host; only a
// host's main includes it.
//
// The board loader: a fixed advertisement of about 14 seconds on the title
// screen, then a signature line on standard output. It reads no key and opens
// no file.
namespace loader {

void LoaderMain();

}  // namespace loader
