#pragma once

#include <windows.h>

#include <string>

// The host's top-level window: one running program per machine, the window class, a hidden
// window scaled for its monitor's DPI, and the one child window that fills its client area.
class Win32Window {
public:
    struct Point {
        unsigned int x;
        unsigned int y;
    };
    struct Size {
        unsigned int width;
        unsigned int height;
    };

    // Stands in for DwmSetWindowAttribute (tests record the call).
    using SetWindowAttributeFunction = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);

    Win32Window();
    virtual ~Win32Window();

    // The single-instance test, then CreateMainWindow. A second start brings the running
    // program's window to the front and fails.
    bool OpenMainWindow(const std::wstring& title, const Point& origin, const Size& size);
    // The window without the single-instance test: hidden, origin and size scaled by the DPI
    // of the monitor nearest the origin.
    bool CreateMainWindow(const std::wstring& title, const Point& origin, const Size& size);

    void ReleaseWindow();
    void EndLoopOnClose(bool quit_on_close) { quit_on_close_ = quit_on_close; }
    RECT ClientArea() const;
    HWND GetHandle() const { return window_handle_; }

    static const wchar_t* WindowClassName();
    static void SetWindowAttributeForTesting(SetWindowAttributeFunction function);

protected:
    virtual LRESULT HandleWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    virtual bool OnWindowCreated();
    virtual void OnWindowDestroyed();

    void AttachEngineView(HWND content);
    static void ApplyTitleBarTheme(HWND window);

private:
    static LRESULT CALLBACK StaticWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    static Win32Window* ObjectOf(HWND window);

    bool quit_on_close_ = false;
    HWND window_handle_ = nullptr;
    HWND child_content_ = nullptr;
};
