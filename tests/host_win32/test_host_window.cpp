// The host's window classes in this process, with the stub engine: the window class's life,
// the title-bar theme and a window whose engine did not start.
//   test_host_window [case]
#include "check.h"
#include "stub_protocol.h"

#include "host/win32/engine_window.h"

#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

const Win32Window::Point kOrigin{10, 10};
const Win32Window::Size kSize{1024, 740};
constexpr wchar_t kThemeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// Asks Windows itself whether the class is registered for this process's module at this moment,
// since GetClassInfoExW fails for a name it does not know.
bool ClassRegistered()
{
    WNDCLASSEXW info{};
    info.cbSize = sizeof(info);
    return ::GetClassInfoExW(::GetModuleHandleW(nullptr), Win32Window::WindowClassName(), &info) != FALSE;
}

// The scopes do the work here: `second` goes at the inner brace and `first` at the outer one, so
// the number of live window objects runs 1, 2, 1, 0 and then 1 again with `later`. The case needs
// to start with no host window alive, or its first check fails.
void ClassLifetime()
{
    const EngineProject project(L"data");
    CHECK(!ClassRegistered());
    {
        EngineWindow first(project);
        REQUIRE(first.CreateMainWindow(L"Norvado", kOrigin, kSize));
        CHECK(ClassRegistered());
        {
            // A second object keeps the class when it goes.
            EngineWindow second(project);
            REQUIRE(second.CreateMainWindow(L"Norvado", kOrigin, kSize));
        }
        CHECK(ClassRegistered());
        // The class alone is not enough: the first window must also have outlived the second
        // object.
        CHECK(::IsWindow(first.GetHandle()));
    }
    // The last object gone: the class is unregistered, and a later window registers it again.
    CHECK(!ClassRegistered());
    EngineWindow later(project);
    CHECK(later.CreateMainWindow(L"Norvado", kOrigin, kSize));
    CHECK(ClassRegistered());
    CHECK(::IsWindow(later.GetHandle()));
}

// The stub engine's log of calls, in a file of this test's own, empty at the start.
class StubLog {
public:
    // The process id in the name keeps two runs at the same time apart. The variable has to be set
    // before a window starts its engine, so the tests declare the log ahead of the window.
    StubLog()
    {
        char folder[MAX_PATH];
        ::GetTempPathA(MAX_PATH, folder);
        path_ = std::string(folder) + "norvado-host-window-" + std::to_string(::GetCurrentProcessId()) + ".log";
        ::DeleteFileA(path_.c_str());
        ::SetEnvironmentVariableA("NORVADO_STUB_LOG", path_.c_str());
    }
    // Locals go in reverse order, so a window declared after the log is destroyed while the
    // variable and the file are still there.
    ~StubLog()
    {
        ::SetEnvironmentVariableA("NORVADO_STUB_LOG", nullptr);
        ::DeleteFileA(path_.c_str());
    }
    // A copy would clear the variable and delete the file while the original was still counting.
    StubLog(const StubLog&) = delete;
    StubLog& operator=(const StubLog&) = delete;

    // Reads the file afresh on each call, so counts taken before and after a step can be compared.
    // The search is tied to position 0, so a prefix found later in a line does not count, and a
    // file that is not there gives 0.
    int Count(const std::string& prefix) const
    {
        std::ifstream in(path_);
        int count = 0;
        for (std::string line; std::getline(in, line);)
            count += line.rfind(prefix, 0) == 0 ? 1 : 0;
        return count;
    }

private:
    std::string path_;
};

// The engine goes with the window, not later with the object, and once.
void EngineReleasedWithItsWindow()
{
    const StubLog log;
    const EngineProject project(L"data");
    EngineWindow window(project);
    REQUIRE(window.CreateMainWindow(L"Norvado", kOrigin, kSize));
    CHECK_EQ(log.Count("controller_create"), 1);
    HWND handle = window.GetHandle();
    ::DestroyWindow(handle);
    CHECK(!::IsWindow(handle));
    // Counted while `window` is still in scope, which shows that destroying the window released
    // the engine and not the object's destructor.
    CHECK_EQ(log.Count("controller_destroy"), 1);
    ::SendMessageW(handle, WM_FONTCHANGE, 0, 0);
    CHECK_EQ(log.Count("offer"), 0);
}

struct AttributeCall {
    HWND window;
    DWORD attribute;
    BOOL value;
    DWORD size;
};
std::vector<AttributeCall> g_attribute_calls;

// Copies the BOOL out during the call, because the caller's pointer need not be valid afterwards.
HRESULT WINAPI RecordAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size)
{
    g_attribute_calls.push_back({window, attribute, *static_cast<const BOOL*>(value), size});
    return S_OK;
}

// With `present` false the value is deleted and `value` is ignored, so the host has nothing to
// read.
void SetLightTheme(bool present, DWORD value)
{
    HKEY key = nullptr;
    ::RegCreateKeyExW(HKEY_CURRENT_USER, kThemeKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
    if (present)
        ::RegSetValueExW(key, L"AppsUseLightTheme", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    else
        ::RegDeleteValueW(key, L"AppsUseLightTheme");
    ::RegCloseKey(key);
}

// The recorder goes in before the first window, because creating a window already sets the
// attribute.
void TitleBar()
{
    Win32Window::SetWindowAttributeForTesting(&RecordAttribute);
    const EngineProject project(L"data");
    struct Row {
        const char* name;
        bool present;
        DWORD value;
    };
    for (const Row& row : {Row{"dark app mode", true, 0}, Row{"light app mode", true, 1}}) {
        std::printf("  %s\n", row.name);
        SetLightTheme(row.present, row.value);
        // The list is global; without this the second row would start with the two calls of the
        // first.
        g_attribute_calls.clear();
        EngineWindow window(project);
        REQUIRE(window.CreateMainWindow(L"Norvado", kOrigin, kSize));
        // Attribute 20 (dark mode of the title bar) set FALSE whatever was read.
        REQUIRE(g_attribute_calls.size() == 1u);
        CHECK(g_attribute_calls[0].window == window.GetHandle());
        CHECK_EQ(g_attribute_calls[0].attribute, 20u);
        CHECK_EQ(g_attribute_calls[0].value, FALSE);
        CHECK_EQ(g_attribute_calls[0].size, static_cast<DWORD>(sizeof(BOOL)));
        ::SendMessageW(window.GetHandle(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
        // The colour message makes the window set its theme again: one call from creation and one
        // from the message.
        CHECK_EQ(g_attribute_calls.size(), 2u);
    }

    std::printf("  no value to read\n");
    SetLightTheme(false, 0);
    g_attribute_calls.clear();
    {
        EngineWindow window(project);
        REQUIRE(window.CreateMainWindow(L"Norvado", kOrigin, kSize));
        ::SendMessageW(window.GetHandle(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
        // Covers creation and the message together, as the list was emptied before the window was
        // made.
        CHECK_EQ(g_attribute_calls.size(), 0u);
    }
    Win32Window::SetWindowAttributeForTesting(nullptr);
}

void EngineThatDoesNotStart()
{
    ::SetEnvironmentVariableW(L"NORVADO_STUB_MODE", L"no-controller");
    const StubLog log;
    const EngineProject project(L"data");
    // Declared outside the scope so that the handle can still be tested once the object is gone.
    HWND handle = nullptr;
    {
        EngineWindow window(project);
        CHECK(!window.CreateMainWindow(L"Norvado", kOrigin, kSize));
        handle = window.GetHandle();
        // The window made stays, hidden, until its object goes; messages go to the window alone.
        REQUIRE(handle != nullptr);
        CHECK(!::IsWindowVisible(handle));
        ::SendMessageW(handle, WM_FONTCHANGE, 0, 0);
        ::SendMessageW(handle, WM_SIZE, 0, 0);
        CHECK_EQ(log.Count("offer"), 0);
        CHECK_EQ(log.Count("reload_fonts"), 0);
        CHECK_EQ(log.Count("view_size"), 0);
    }
    CHECK(!::IsWindow(handle));
    CHECK_EQ(log.Count("controller_create"), 1);
    // The failed start is logged as one attempt, and with no controller made there is none to
    // destroy.
    CHECK_EQ(log.Count("controller_destroy"), 0);
    ::SetEnvironmentVariableW(L"NORVADO_STUB_MODE", L"");
}

}  // namespace

int main(int argc, char** argv)
{
    ::SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    return check::run(
        {
            {"class lifetime", ClassLifetime},
            {"title bar", TitleBar},
            {"engine that does not start", EngineThatDoesNotStart},
            {"engine released with its window", EngineReleasedWithItsWindow},
        },
        argc > 1 ? argv[1] : "");
}
