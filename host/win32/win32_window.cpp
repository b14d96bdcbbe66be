/*
 * Carries a native window from the single-instance test to its teardown and routes its messages to
 * the object that made it. The object's pointer travels through CreateWindowW into the window's
 * user data, where StaticWindowProc finds it and calls the virtual HandleWindowMessage. A
 * process-wide count of live objects decides when the window class is unregistered. Destroying the
 * window from ReleaseWindow leads back into ReleaseWindow through WM_DESTROY, so window_handle_ is
 * cleared early to prevent a second destroy.
 */
#include "host/win32/win32_window.h"

#include "host/engine_api.h"
#include "host/win32/resource.h"

#include <dwmapi.h>

namespace {

constexpr const wchar_t kWindowClassName[] = L"NORVADO_HOST_WINDOW";
// The running program's window, as a second start looks for it.
constexpr const wchar_t kRunningWindowTitle[] = L"Norvado";
// The Global prefix places the name in the namespace shared by all sessions, so a start in another
// session meets the same event.
constexpr const wchar_t kSingleInstanceEvent[] = L"Global\\norvado";

constexpr const wchar_t kThemeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr const wchar_t kLightThemeValue[] = L"AppsUseLightTheme";
// DWMWA_USE_IMMERSIVE_DARK_MODE, newer than the SDK headers.
constexpr DWORD kUseImmersiveDarkMode = 20;

// Win32Window objects alive; the class goes when the last one does.
int g_active_window_count = 0;

Win32Window::SetWindowAttributeFunction g_set_window_attribute = &::DwmSetWindowAttribute;

int Scale(unsigned int source, double scale_factor)
{
    // The fraction is cut off, not rounded: 10 at a factor of 1.25 is 12.5 and becomes 12.
    return static_cast<int>(source * scale_factor);
}

// Scales the caption and frame with the monitor's DPI where the system offers it.
void EnableFullDpiSupportIfAvailable(HWND window)
{
    HMODULE user32 = ::LoadLibraryA("User32.dll");
    if (user32 == nullptr)
        return;
    using EnableNonClientDpiScaling = BOOL(WINAPI*)(HWND);
    // Looked up at run time, so the program still loads where User32 does not export the function.
    auto enable = reinterpret_cast<EnableNonClientDpiScaling>(
        reinterpret_cast<void*>(::GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (enable != nullptr)
        enable(window);
    ::FreeLibrary(user32);
}

// The window class, registered on first use and for as long as a window object is alive.
class WindowClassRegistrar {
public:
    static WindowClassRegistrar& Instance()
    {
        static WindowClassRegistrar registrar;
        return registrar;
    }

    const wchar_t* GetWindowClass(WNDPROC procedure)
    {
        // While the class stays registered, a later call returns the name and ignores its
        // procedure argument.
        if (!class_registered_) {
            WNDCLASSW window_class{};
            window_class.style = CS_HREDRAW | CS_VREDRAW;
            window_class.lpfnWndProc = procedure;
            window_class.cbClsExtra = 0;
            window_class.cbWndExtra = 0;
            window_class.hInstance = ::GetModuleHandleW(nullptr);
            window_class.hIcon = ::LoadIconW(window_class.hInstance, MAKEINTRESOURCEW(IDI_APP_ICON));
            window_class.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
            // Without a brush the system does not paint the client area, which the child window
            // covers.
            window_class.hbrBackground = nullptr;
            window_class.lpszMenuName = nullptr;
            window_class.lpszClassName = kWindowClassName;
            ::RegisterClassW(&window_class);
            class_registered_ = true;
        }
        return kWindowClassName;
    }

    void UnregisterWindowClass()
    {
        ::UnregisterClassW(kWindowClassName, nullptr);
        class_registered_ = false;
    }

private:
    bool class_registered_ = false;
};

// Shows a window by its state, on top and in the foreground, without moving or resizing it.
void BringToFront(HWND window)
{
    WINDOWPLACEMENT placement{};
    // GetWindowPlacement requires the length to be set beforehand.
    placement.length = sizeof(placement);
    ::GetWindowPlacement(window, &placement);
    switch (placement.showCmd) {
    case SW_SHOWMINIMIZED:
        ::ShowWindow(window, SW_RESTORE);
        break;
    // Kept apart from the default case, since SW_SHOWNORMAL would take a maximized window back to
    // its normal size.
    case SW_SHOWMAXIMIZED:
        ::ShowWindow(window, SW_SHOWMAXIMIZED);
        break;
    default:
        ::ShowWindow(window, SW_SHOWNORMAL);
        break;
    }
    ::SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    ::SetForegroundWindow(window);
}

}  // namespace

Win32Window::Win32Window()
{
    ++g_active_window_count;
}

Win32Window::~Win32Window()
{
    // Lowered before ReleaseWindow, so the last object sees zero there and unregisters the class.
    --g_active_window_count;
    ReleaseWindow();
}

const wchar_t* Win32Window::WindowClassName()
{
    return kWindowClassName;
}

void Win32Window::SetWindowAttributeForTesting(SetWindowAttributeFunction function)
{
    g_set_window_attribute = function != nullptr ? function : &::DwmSetWindowAttribute;
}

bool Win32Window::OpenMainWindow(const std::wstring& title, const Point& origin, const Size& size)
{
    HANDLE event = ::CreateEventW(nullptr, FALSE, FALSE, kSingleInstanceEvent);
    if (event == nullptr)
        return false;
    // Read straight after CreateEventW, before another call can replace the error. An existing
    // event still yields a valid handle, which is why this branch closes it.
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(event);
        // Our own class as well as the title, so another program's window named alike is
        // left alone.
        if (HWND running = ::FindWindowW(kWindowClassName, kRunningWindowTitle))
            BringToFront(running);
        return false;
    }
    // The event stays open until the process ends.
    return CreateMainWindow(title, origin, size);
}

bool Win32Window::CreateMainWindow(const std::wstring& title, const Point& origin, const Size& size)
{
    // A repeated call replaces the earlier window.
    ReleaseWindow();

    const wchar_t* window_class = WindowClassRegistrar::Instance().GetWindowClass(&Win32Window::StaticWindowProc);

    const POINT target_point = {static_cast<LONG>(origin.x), static_cast<LONG>(origin.y)};
    HMONITOR monitor = ::MonitorFromPoint(target_point, MONITOR_DEFAULTTONEAREST);
    const unsigned int dpi = nv_get_dpi_for_monitor(monitor);
    // 96 DPI is a scale of 1. At 144 DPI the factor is 1.5, so a size of 1024 x 740 becomes 1536 x
    // 1110.
    const double scale_factor = dpi / 96.0;

    // The last argument reaches WM_NCCREATE as lpCreateParams, and window_handle_ is set there,
    // before this call returns. The style lacks WS_VISIBLE, so the window starts hidden.
    HWND window = ::CreateWindowW(
        window_class,
        title.c_str(),
        WS_OVERLAPPEDWINDOW,
        Scale(origin.x, scale_factor),
        Scale(origin.y, scale_factor),
        Scale(size.width, scale_factor),
        Scale(size.height, scale_factor),
        nullptr,
        nullptr,
        ::GetModuleHandleW(nullptr),
        this);
    if (window == nullptr)
        return false;

    ApplyTitleBarTheme(window);
    return OnWindowCreated();
}

LRESULT CALLBACK Win32Window::StaticWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Messages that arrive before this one find no object in the user data and get the default
    // handling.
    if (message == WM_NCCREATE) {
        auto* create_struct = reinterpret_cast<CREATESTRUCTW*>(lparam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create_struct->lpCreateParams));
        EnableFullDpiSupportIfAvailable(window);
        static_cast<Win32Window*>(create_struct->lpCreateParams)->window_handle_ = window;
    } else if (Win32Window* that = ObjectOf(window)) {
        return that->HandleWindowMessage(window, message, wparam, lparam);
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::HandleWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_DESTROY:
        // Cleared first, so ReleaseWindow does not call DestroyWindow on a window already being
        // destroyed.
        window_handle_ = nullptr;
        ReleaseWindow();
        if (quit_on_close_)
            ::PostQuitMessage(0);
        return 0;

    case WM_DPICHANGED: {
        // The system supplies a rectangle suited to the new DPI; a size change then brings
        // WM_SIZE, which refits the child.
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        ::SetWindowPos(
            window,
            nullptr,
            suggested->left,
            suggested->top,
            suggested->right - suggested->left,
            suggested->bottom - suggested->top,
            SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE: {
        const RECT frame = ClientArea();
        // Null while the window is being created, as the view is attached later.
        if (child_content_ != nullptr)
            ::MoveWindow(
                child_content_, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
        return 0;
    }
    // Hands keyboard focus to the child, where the engine's view takes input.
    case WM_ACTIVATE:
        if (child_content_ != nullptr)
            ::SetFocus(child_content_);
        return 0;

    case WM_DWMCOLORIZATIONCOLORCHANGED:
        ApplyTitleBarTheme(window);
        return 0;
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
}

bool Win32Window::OnWindowCreated()
{
    return true;
}

void Win32Window::OnWindowDestroyed() {}

// Works with or without a window. OnWindowDestroyed runs first, so a subclass can release what
// depends on the window while its handle is still valid, except when called from WM_DESTROY, where
// the handle is already null.
void Win32Window::ReleaseWindow()
{
    OnWindowDestroyed();
    if (window_handle_ != nullptr) {
        ::DestroyWindow(window_handle_);
        window_handle_ = nullptr;
    }
    if (g_active_window_count == 0)
        WindowClassRegistrar::Instance().UnregisterWindowClass();
}

RECT Win32Window::ClientArea() const
{
    RECT frame{};
    ::GetClientRect(window_handle_, &frame);
    return frame;
}

void Win32Window::AttachEngineView(HWND content)
{
    // Remembered so that later size and activation messages reach it.
    child_content_ = content;
    ::SetParent(content, window_handle_);
    const RECT frame = ClientArea();
    ::MoveWindow(content, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
    ::SetFocus(child_content_);
}

void Win32Window::ApplyTitleBarTheme(HWND window)
{
    // The value read is not used further; a missing or differently typed value leaves the title
    // bar untouched.
    DWORD light_mode = 0;
    DWORD light_mode_size = sizeof(light_mode);
    const LSTATUS result = ::RegGetValueW(
        HKEY_CURRENT_USER, kThemeKey, kLightThemeValue, RRF_RT_REG_DWORD, nullptr, &light_mode, &light_mode_size);
    if (result != ERROR_SUCCESS)
        return;
    // Light whatever the user's app mode: the application draws its own light screens.
    const BOOL enable_dark_mode = FALSE;
    g_set_window_attribute(window, kUseImmersiveDarkMode, &enable_dark_mode, sizeof(enable_dark_mode));
}

// Null until WM_NCCREATE has stored the pointer.
Win32Window* Win32Window::ObjectOf(HWND window)
{
    return reinterpret_cast<Win32Window*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}
