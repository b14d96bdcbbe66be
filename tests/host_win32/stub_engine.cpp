// A stand-in for the engine library: it implements the engine's C interface, records every
// call in a log and does what the tests ask through the host's window (see stub_protocol.h).
#define NORVADO_ENGINE_BUILD
#include "host/engine_api.h"

#include "stub_protocol.h"

#include <windows.h>

#include <objbase.h>
#include <shellscalingapi.h>

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

DWORD g_main_thread = 0;

// Gives an empty text for a variable that is missing, empty or too long. With a buffer that is too
// small the call returns the size it needs, which the upper bound turns away.
std::wstring Environment(const wchar_t* name)
{
    wchar_t buffer[2048];
    const DWORD length = ::GetEnvironmentVariableW(name, buffer, ARRAYSIZE(buffer));
    return length > 0 && length < ARRAYSIZE(buffer) ? std::wstring(buffer, length) : std::wstring();
}

// Looks for the word anywhere in the variable, so one value can hold several modes. It is read
// again at each call.
bool HasMode(const wchar_t* word)
{
    return Environment(L"NORVADO_STUB_MODE").find(word) != std::wstring::npos;
}

// The -1 makes the length include the terminator: L"a" gives 2 and a string of size 1. The second
// call then writes its zero where the string keeps its own terminator.
std::string Narrow(const wchar_t* text)
{
    if (text == nullptr)
        return "(null)";
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(length > 0 ? length - 1 : 0, '\0');
    if (length > 1)
        ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), length, nullptr, nullptr);
    return out;
}

// Two digits per byte keep blanks and non-ASCII text out of the log line, so a test can split it
// at blanks: "b c" becomes 622063. The cast matters, since a negative char would print as ffffffc3
// and be cut to "ff".
std::string Hex(const char* text)
{
    std::string out;
    char digits[3];
    for (const char* c = text; *c != '\0'; ++c) {
        std::snprintf(digits, sizeof(digits), "%02x", static_cast<unsigned char>(*c));
        out += digits;
    }
    return out.empty() ? "-" : out;
}

// One line per call, appended and closed at once so a test reads it while the host runs.
void Log(const char* format, ...)
{
    const std::wstring path = Environment(L"NORVADO_STUB_LOG");
    if (path.empty())
        return;
    char line[1024];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(line, sizeof(line) - 1, format, arguments);
    va_end(arguments);
    if (length < 0)
        return;
    // A long text is cut to 1022 characters, which leaves room for the newline that ReadLines in
    // the tests needs to accept the line.
    const size_t size = std::min(static_cast<size_t>(length), sizeof(line) - 2);
    line[size] = '\n';
    // With append access alone, the write goes to the end of the file. OPEN_ALWAYS creates the log
    // at the first call, and sharing lets a test hold it open for reading meanwhile.
    HANDLE file = ::CreateFileW(
        path.c_str(),
        FILE_APPEND_DATA,
        FILE_SHARE_READ | FILE_SHARE_WRITE,
        nullptr,
        OPEN_ALWAYS,
        FILE_ATTRIBUTE_NORMAL,
        nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    ::WriteFile(file, line, static_cast<DWORD>(size + 1), &written, nullptr);
    ::CloseHandle(file);
}

constexpr UINT kFrameMessage = WM_APP + 1;

}  // namespace

struct NvPluginRegistrar_ {
    std::string name;
};

struct NvEngine_ {
    // Held by pointer so that a registrar handed to the host keeps its address when the vector
    // grows.
    std::vector<std::unique_ptr<NvPluginRegistrar_>> registrars;
    // Good for one frame: ViewProc clears it before the call, and setting another replaces one
    // still waiting.
    NvFrameCallback frame_callback = nullptr;
    void* frame_user_data = nullptr;
};

struct NvView_ {
    HWND parking = nullptr;  // hidden window the view lives in until the host takes it
    HWND window = nullptr;
};

// Owns the engine, so deleting the controller also ends the engine and its registrars.
struct NvViewController_ {
    std::unique_ptr<NvEngine_> engine;
    NvView_ view;
};

namespace {

// Set once both windows exist and cleared before they are destroyed. Windows sends messages during
// both steps, so ViewProc has to allow for null here.
NvViewController_* g_controller = nullptr;

// The view counts as attached once its parent is no longer the parking window. The log lines carry
// this so a test can tell which calls came before the host took the view.
bool Attached()
{
    return g_controller != nullptr && ::GetParent(g_controller->view.window) != g_controller->view.parking;
}

LRESULT CALLBACK ViewProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case kFrameMessage:
        if (g_controller != nullptr && g_controller->engine->frame_callback != nullptr) {
            NvFrameCallback callback = g_controller->engine->frame_callback;
            // Cleared before the call, so a callback that asks for another frame does not have its
            // request wiped afterwards. A frame message with no callback waiting logs nothing.
            g_controller->engine->frame_callback = nullptr;
            Log("frame");
            callback(g_controller->engine->frame_user_data);
        }
        return 0;
    case WM_SETFOCUS:
        Log("view_focus");
        return 0;
    case WM_KILLFOCUS:
        Log("view_blur");
        return 0;
    case WM_SIZE:
        Log("view_size %d %d", LOWORD(lparam), HIWORD(lparam));
        return 0;
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
}

const wchar_t* ViewClass()
{
    // The initialiser runs at the first call only, so the class is registered once although each
    // controller creates two windows from it.
    static const wchar_t* name = [] {
        WNDCLASSW view_class{};
        view_class.lpfnWndProc = &ViewProc;
        view_class.hInstance = ::GetModuleHandleW(nullptr);
        view_class.lpszClassName = L"NorvadoStubView";
        view_class.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        ::RegisterClassW(&view_class);
        return L"NorvadoStubView";
    }();
    return name;
}

const char* ApartmentName(APTTYPE type)
{
    switch (type) {
    case APTTYPE_STA:
        return "sta";
    case APTTYPE_MAINSTA:
        return "main-sta";
    case APTTYPE_MTA:
        return "mta";
    case APTTYPE_NA:
        return "na";
    default:
        return "other";
    }
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    // The thread that loads the DLL counts as the main one; nv_engine_create compares its caller
    // with it.
    if (reason == DLL_PROCESS_ATTACH)
        g_main_thread = ::GetCurrentThreadId();
    return TRUE;
}

// Writes what it was given to the log rather than refusing it: a wrong struct_size shows as
// size_ok=0. The engine belongs to the caller until nv_view_controller_create takes it.
NV_ENGINE_EXPORT NvEngine nv_engine_create(const NvEngineProject* project)
{
    Log("engine_create size_ok=%d assets=%s icu=%s app=%s entry=%s argc=%d",
        project->struct_size == sizeof(NvEngineProject),
        Narrow(project->assets_path).c_str(),
        Narrow(project->icu_data_path).c_str(),
        Narrow(project->app_library_path).c_str(),
        project->entry_point == nullptr ? "(null)" : (*project->entry_point == '\0' ? "(empty)" : project->entry_point),
        project->entry_argument_count);
    for (int i = 0; i < project->entry_argument_count; ++i)
        Log("arg %d %s", i, Hex(project->entry_arguments[i]).c_str());
    APTTYPE type = APTTYPE_CURRENT;
    APTTYPEQUALIFIER qualifier = APTTYPEQUALIFIER_NONE;
    // Fails when COM has not been initialised on this thread, which the log shows as "none".
    const HRESULT apartment = ::CoGetApartmentType(&type, &qualifier);
    Log("apartment %s main_thread=%d",
        SUCCEEDED(apartment) ? ApartmentName(type) : "none",
        ::GetCurrentThreadId() == g_main_thread);
    return new NvEngine_;
}

NV_ENGINE_EXPORT NvViewController nv_view_controller_create(int width, int height, NvEngine engine)
{
    // Takes the engine over before anything can fail, so the no-controller path frees it too and
    // the host must not use it after a null result.
    std::unique_ptr<NvEngine_> owned(engine);
    Log("controller_create %d %d", width, height);
    if (HasMode(L"no-controller"))
        return nullptr;
    auto controller = std::make_unique<NvViewController_>();
    controller->engine = std::move(owned);
    controller->view.parking = ::CreateWindowW(
        ViewClass(), L"", WS_POPUP, 0, 0, width, height, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    // The child is marked visible but stays unseen while its parking parent is hidden. Moving it
    // to another parent is enough to let it show with that window.
    controller->view.window = ::CreateWindowW(
        ViewClass(),
        L"",
        WS_CHILD | WS_VISIBLE,
        0,
        0,
        width,
        height,
        controller->view.parking,
        nullptr,
        ::GetModuleHandleW(nullptr),
        nullptr);
    g_controller = controller.get();
    return controller.release();
}

NV_ENGINE_EXPORT NvEngine nv_view_controller_get_engine(NvViewController controller)
{
    return controller->engine.get();
}

NV_ENGINE_EXPORT NvView nv_view_controller_get_view(NvViewController controller)
{
    return &controller->view;
}

NV_ENGINE_EXPORT NvNativeWindow nv_view_get_native_window(NvView view)
{
    return view->window;
}

// True means the message is done and *result holds the answer; false leaves *result untouched for
// the host to go on. WM_FONTCHANGE is logged but not taken, so the host still has to act on it.
NV_ENGINE_EXPORT bool nv_view_controller_handle_top_level_message(
    NvViewController controller, NvNativeWindow native, uint32_t message, uintptr_t wparam, intptr_t lparam,
    intptr_t* result)
{
    HWND window = static_cast<HWND>(native);
    if (message == WM_CLOSE) {
        const bool intercept = HasMode(L"intercept-close");
        Log("offer close handled=%d", intercept);
        if (intercept)
            *result = 0;
        return intercept;
    }
    if (message == WM_FONTCHANGE) {
        Log("offer fontchange");
        return false;
    }
    // The registered number is known only at run time, so it cannot be a case label.
    if (message != StubCommandMessage())
        return false;
    switch (wparam) {
    case kStubShowMaximized:
        Log("show_maximized");
        ::ShowWindow(window, SW_SHOWMAXIMIZED);
        break;
    // Only the thread that created a window can destroy it, which is why the test asks for this
    // instead of doing it. Nothing below touches the controller, so the host may release it while
    // the window goes.
    case kStubClose:
        Log("close");
        ::DestroyWindow(window);
        break;
    case kStubDpiChanged: {
        // For PackRect(40, 30, 900, 700) this is {40, 30, 940, 730}, logged as 40 30 900 700. The
        // message is sent, not posted, because it carries the address of this local.
        RECT suggested = UnpackRect(lparam);
        Log("dpi_changed %ld %ld %ld %ld",
            suggested.left,
            suggested.top,
            suggested.right - suggested.left,
            suggested.bottom - suggested.top);
        ::SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(120, 120), reinterpret_cast<LPARAM>(&suggested));
        break;
    }
    case kStubBlur:
        Log("blur");
        ::SetFocus(window);
        break;
    // An unknown command is not taken, so the sender does not get kStubHandled.
    default:
        return false;
    }
    *result = kStubHandled;
    return true;
}

NV_ENGINE_EXPORT void nv_engine_set_next_frame_callback(NvEngine engine, NvFrameCallback callback, void* user_data)
{
    Log("frame_callback attached=%d", Attached());
    engine->frame_callback = callback;
    engine->frame_user_data = user_data;
}

// Posts the frame message, so the callback runs later from the host's message loop and not inside
// this call.
NV_ENGINE_EXPORT void nv_view_controller_force_redraw(NvViewController controller)
{
    Log("redraw");
    ::PostMessageW(controller->view.window, kFrameMessage, 0, 0);
}

NV_ENGINE_EXPORT void nv_engine_reload_system_fonts(NvEngine)
{
    Log("reload_fonts");
}

NV_ENGINE_EXPORT NvPluginRegistrar nv_engine_get_registrar_for_plugin(NvEngine engine, const char* plugin_name)
{
    Log("registrar %s", plugin_name);
    engine->registrars.push_back(std::make_unique<NvPluginRegistrar_>(NvPluginRegistrar_{plugin_name}));
    return engine->registrars.back().get();
}

NV_ENGINE_EXPORT void nv_view_controller_destroy(NvViewController controller)
{
    Log("controller_destroy");
    // Cleared first, so messages sent while the windows go find no controller.
    if (g_controller == controller)
        g_controller = nullptr;
    ::DestroyWindow(controller->view.window);
    ::DestroyWindow(controller->view.parking);
    delete controller;
}

// Falls back to 96 when the monitor cannot be asked. Only the horizontal value is used.
NV_ENGINE_EXPORT unsigned nv_get_dpi_for_monitor(NvMonitor monitor)
{
    UINT dpi_x = 96;
    UINT dpi_y = 96;
    if (FAILED(::GetDpiForMonitor(static_cast<HMONITOR>(monitor), MDT_EFFECTIVE_DPI, &dpi_x, &dpi_y)))
        dpi_x = 96;
    Log("dpi %u", dpi_x);
    return dpi_x;
}

NV_ENGINE_EXPORT void nv_engine_resync_output_streams(void)
{
    Log("resync");
}

// Logs the function's own kind beside the registrar's name, so a registrar passed to the wrong
// plugin shows as two different words.
#define NV_STUB_PLUGIN(function, kind)                                                                                 \
    NV_ENGINE_EXPORT void function(NvPluginRegistrar registrar)                                                        \
    {                                                                                                                  \
        Log("register %s %s attached=%d", kind, registrar->name.c_str(), Attached());                                  \
    }

NV_STUB_PLUGIN(nv_connectivity_plugin_register, "connectivity")
NV_STUB_PLUGIN(nv_file_selector_plugin_register, "file_selector")
NV_STUB_PLUGIN(nv_permission_handler_plugin_register, "permission_handler")
NV_STUB_PLUGIN(nv_pdf_share_plugin_register, "pdf_share")
NV_STUB_PLUGIN(nv_screen_plugin_register, "screen")
NV_STUB_PLUGIN(nv_share_sheet_plugin_register, "share_sheet")
NV_STUB_PLUGIN(nv_printer_link_plugin_register, "printer_link")
NV_STUB_PLUGIN(nv_url_launcher_plugin_register, "url_launcher")
NV_STUB_PLUGIN(nv_window_manager_plugin_register, "window_manager")

}  // extern "C"
