#pragma once

// What the tests and the stub engine agree on.
//   NORVADO_STUB_LOG   file the stub appends one line per call to
//   NORVADO_STUB_MODE  words that change what it does:
//     no-controller    no view controller is made
//     intercept-close  a WM_CLOSE offered to it is handled (the window stays)
// A test drives the stub through the host's window: the registered message kStubCommand is
// offered to the engine first, so the stub handles it in the host's own thread and answers
// kStubHandled.

#include <windows.h>

inline UINT StubCommandMessage()
{
    return ::RegisterWindowMessageW(L"NorvadoStubCommand");
}

enum StubCommand : WPARAM {
    kStubShowMaximized = 1,
    // Closes the window as the application's window manager does, past any interception.
    kStubClose = 2,
    // lparam: left, top, width and height, 16 bits each; sent to the window as WM_DPICHANGED.
    kStubDpiChanged = 3,
    // Takes the focus away from the view, to the top-level window.
    kStubBlur = 4,
};

constexpr LRESULT kStubHandled = 4242;

inline LPARAM PackRect(int left, int top, int width, int height)
{
    return static_cast<LPARAM>(
        (static_cast<ULONGLONG>(left & 0xffff) << 48) | (static_cast<ULONGLONG>(top & 0xffff) << 32)
        | (static_cast<ULONGLONG>(width & 0xffff) << 16) | static_cast<ULONGLONG>(height & 0xffff));
}

inline RECT UnpackRect(LPARAM packed)
{
    const auto bits = static_cast<ULONGLONG>(packed);
    const int left = static_cast<int>((bits >> 48) & 0xffff);
    const int top = static_cast<int>((bits >> 32) & 0xffff);
    return RECT{left, top, left + static_cast<int>((bits >> 16) & 0xffff), top + static_cast<int>(bits & 0xffff)};
}
