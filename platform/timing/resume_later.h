#pragma once

#include <coroutine>
#include <vector>

namespace nv {

// Resumes waiting coroutines from the event loop rather than from inside the caller's stack.
// Those still queued when the program ends resume as the application goes down (before its
// widgets do), so no waiting coroutine is left suspended for ever.
void resumeLater(std::coroutine_handle<> handle);
void resumeLater(std::vector<std::coroutine_handle<>> handles);

}  // namespace nv
