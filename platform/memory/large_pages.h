#pragma once

namespace nv::memory {

// Starts the program again, once, with glibc asking the kernel for 2 MiB pages for its heap,
// where the kernel gives them on request. A list of 100 000 items is some 200 MB of fresh
// memory, and on a virtual machine each first touch of a 4 KiB page is costly. Returns when
// the program already runs so, or cannot (then it carries on with small pages).
void restartWithLargePages(char** argv);

}  // namespace nv::memory
