#pragma once
// The board loader: a fixed advertisement of about 14 seconds on the title
// screen, then a signature line on standard output. It reads no key and opens
// no file.
namespace loader {

void LoaderMain();

}  // namespace loader
