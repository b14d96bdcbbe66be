// The engine on Linux: loads the application library named by the project, runs its start-up
// in a view of the host's size and hands it the host's messages and plug-ins. The host's event
// loop drives it (on Linux, the toolkit's own loop as the caller runs it).
#include "host/engine/engine_internal.h"

#include "app/home/engine_entry.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Puts a plain C interface over a table of function pointers that the loaded library hands out.
// Creating an engine resolves the project's paths and fetches that table; creating a controller
// takes the engine over and starts a run, and from then on messages, redraws and plug-ins go
// through the table to that run. Destroying the controller stops the run and frees the engine with
// its registrars. Between the first two steps an engine has no run, so calls that take a bare
// engine check for one.
struct NvPluginRegistrar_ {
    NvEngine engine;
    std::string name;
};

// The run is null until a controller starts it, and null again once it is stopped.
struct NvEngine_ {
    nv::engine::ResolvedProject project;
    std::vector<std::string> arguments;
    const NvAppEntry* app = nullptr;
    NvAppRun run = nullptr;
    // Held by pointer so that registrars already handed out stay valid when the vector grows.
    std::vector<std::unique_ptr<NvPluginRegistrar_>> registrars;
    std::vector<std::string> registered;
};

struct NvView_ {
    NvEngine engine;
};

// Owns the engine; the view only points back to it and is part of the controller, so both handles
// end with the controller.
struct NvViewController_ {
    std::unique_ptr<NvEngine_> engine;
    NvView_ view;
};

namespace {

// The application library last loaded, for the DPI of a screen.
const NvAppEntry* g_app = nullptr;

void say(const std::string& text)
{
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

// Turns null into an empty string, since building a std::string from a null pointer is undefined.
std::string text(const char* value)
{
    return value != nullptr ? std::string(value) : std::string();
}

// The name is recorded with or without a run, but attached only when a run exists. A null
// registrar is ignored.
void registerPlugin(NvPluginRegistrar registrar, const char* plugin)
{
    if (registrar == nullptr)
        return;
    NvEngine engine = registrar->engine;
    engine->registered.push_back(plugin);
    if (engine->run != nullptr)
        engine->app->attach_plugin(engine->run, plugin);
}

}  // namespace

namespace nv::engine {

// Absolute paths are returned as given. For a program at /opt/shop/bin/app, "../lib/x.so" becomes
// /opt/shop/lib/x.so; the result is empty only if the program's own path cannot be read.
std::string besideProgram(const std::string& path)
{
    const std::filesystem::path given(path);
    if (given.is_absolute())
        return given.string();
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    return (program.parent_path() / given).lexically_normal().string();
}

ResolvedProject resolvedProject(NvEngine engine)
{
    return engine->project;
}

std::vector<std::string> registeredPlugins(NvEngine engine)
{
    return engine->registered;
}

}  // namespace nv::engine

extern "C" {

NvEngine nv_engine_create(const NvEngineProject* project)
{
    // The size is checked before any other field is read, so a caller with a shorter struct is
    // turned away.
    if (project == nullptr || project->struct_size < sizeof(NvEngineProject))
        return nullptr;
    if (project->entry_point != nullptr && *project->entry_point != '\0') {
        say("Norvado engine: the application has only its default entry routine, not " + text(project->entry_point));
        return nullptr;
    }
    auto engine = std::make_unique<NvEngine_>();
    // Beside the program, never through the working folder or the library search path.
    engine->project.assets = nv::engine::besideProgram(text(project->assets_path));
    engine->project.icuData = nv::engine::besideProgram(text(project->icu_data_path));
    engine->project.appLibrary = nv::engine::besideProgram(text(project->app_library_path));
    // A null path needs its own test: it becomes "", which resolves to the program's folder rather
    // than to an empty string.
    if (engine->project.appLibrary.empty() || project->app_library_path == nullptr) {
        say("Norvado engine: no application library");
        return nullptr;
    }
    for (int i = 0; i < project->entry_argument_count; ++i)
        engine->arguments.push_back(text(project->entry_arguments[i]));

    // Loaded once and kept: the library's static objects live as long as the process.
    void* library = ::dlopen(engine->project.appLibrary.c_str(), RTLD_NOW | RTLD_LOCAL);
    // With RTLD_NOW an unresolved function fails here, not at its first call.
    if (library == nullptr) {
        say("Norvado engine: the application library did not load: " + text(::dlerror()));
        return nullptr;
    }
    auto entry = reinterpret_cast<NvAppEntryFunction>(::dlsym(library, NV_APP_ENTRY_SYMBOL));
    if (entry == nullptr) {
        say("Norvado engine: " + engine->project.appLibrary + " is not the application library");
        return nullptr;
    }
    engine->app = entry();
    g_app = engine->app;
    // The caller owns the engine until it is passed to nv_view_controller_create.
    return engine.release();
}

// Takes ownership of the engine even on failure: when null is returned for a start that failed,
// the engine is already freed and its handle must not be used again.
NvViewController nv_view_controller_create(int width, int height, NvEngine engine)
{
    std::unique_ptr<NvEngine_> owned(engine);
    if (!owned)
        return nullptr;
    // These pointers refer to strings held by the engine; the array itself lasts only until this
    // function returns.
    std::vector<const char*> arguments;
    for (const std::string& argument : owned->arguments)
        arguments.push_back(argument.c_str());
    char why[512] = "";
    owned->run =
        owned->app->start(static_cast<int>(arguments.size()), arguments.data(), width, height, why, sizeof(why));
    if (owned->run == nullptr) {
        if (why[0] != '\0')
            say(why);
        return nullptr;
    }
    auto controller = std::make_unique<NvViewController_>();
    // Must come before the move, which leaves owned null; the engine's address does not change.
    controller->view.engine = owned.get();
    controller->engine = std::move(owned);
    return controller.release();
}

NvEngine nv_view_controller_get_engine(NvViewController controller)
{
    return controller->engine.get();
}

NvView nv_view_controller_get_view(NvViewController controller)
{
    return &controller->view;
}

NvNativeWindow nv_view_get_native_window(NvView view)
{
    return reinterpret_cast<NvNativeWindow>(view->engine->app->view_window(view->engine->run));
}

// The window argument is ignored. When the application does not take the message, false is
// returned and result is left untouched.
bool nv_view_controller_handle_top_level_message(
    NvViewController controller, NvNativeWindow, uint32_t message, uintptr_t wparam, intptr_t lparam, intptr_t* result)
{
    NvEngine engine = controller->engine.get();
    intptr_t answer = 0;
    if (!engine->app->offer_message(engine->run, message, wparam, lparam, &answer))
        return false;
    if (result != nullptr)
        *result = answer;
    return true;
}

// Without a run the request is dropped, not kept for later, so the controller has to exist first.
void nv_engine_set_next_frame_callback(NvEngine engine, NvFrameCallback callback, void* user_data)
{
    if (engine->run != nullptr)
        engine->app->after_next_frame(engine->run, callback, user_data);
}

void nv_view_controller_force_redraw(NvViewController controller)
{
    controller->engine->app->redraw(controller->engine->run);
}

void nv_engine_reload_system_fonts(NvEngine engine)
{
    if (engine->run != nullptr)
        engine->app->reload_fonts(engine->run);
}

// Each call adds a new registrar, even for a repeated name. The engine owns it, so callers must
// not free it.
NvPluginRegistrar nv_engine_get_registrar_for_plugin(NvEngine engine, const char* plugin_name)
{
    engine->registrars.push_back(std::make_unique<NvPluginRegistrar_>(NvPluginRegistrar_{engine, text(plugin_name)}));
    return engine->registrars.back().get();
}

void nv_view_controller_destroy(NvViewController controller)
{
    if (controller == nullptr)
        return;
    NvEngine engine = controller->engine.get();
    // The run is stopped while the engine and its table pointer still exist; deleting the
    // controller then frees both.
    engine->app->stop(engine->run);
    engine->run = nullptr;
    delete controller;
}

unsigned nv_get_dpi_for_monitor(NvMonitor monitor)
{
    // Falls back to 96 until an engine has been created; the table stays usable after a controller
    // is destroyed because the library is never unloaded.
    return g_app != nullptr ? g_app->dpi_for_screen(monitor) : 96;
}

void nv_engine_resync_output_streams(void)
{
    // On Linux the engine writes through the process's own streams: nothing to follow.
}

// The plug-in is recorded and attached under the constant, not under the name its registrar was
// requested with; the registration functions below do the same.
void nv_connectivity_plugin_register(NvPluginRegistrar registrar)
{
    registerPlugin(registrar, NV_CONNECTIVITY_PLUGIN);
}

void nv_file_selector_plugin_register(NvPluginRegistrar registrar)
{
    registerPlugin(registrar, NV_FILE_SELECTOR_PLUGIN);
}

void nv_permission_handler_plugin_register(NvPluginRegistrar registrar)
{
    registerPlugin(registrar, NV_PERMISSION_HANDLER_PLUGIN);
}

void nv_pdf_share_plugin_register(NvPluginRegistrar registrar)
{
    registerPlugin(registrar, NV_PDF_SHARE_PLUGIN);
}

void nv_screen_plugin_register(NvPluginRegistrar registrar)
{
    registerPlugin(registrar, NV_SCREEN_PLUGIN);
}

void nv_share_sheet_plugin_register(NvPluginRegistrar registrar)
{
    registerPlugin(registrar, NV_SHARE_SHEET_PLUGIN);
}

void nv_printer_link_plugin_register(NvPluginRegistrar registrar)
{
    registerPlugin(registrar, NV_PRINTER_LINK_PLUGIN);
}

void nv_url_launcher_plugin_register(NvPluginRegistrar registrar)
{
    registerPlugin(registrar, NV_URL_LAUNCHER_PLUGIN);
}

void nv_window_manager_plugin_register(NvPluginRegistrar registrar)
{
    registerPlugin(registrar, NV_WINDOW_MANAGER_PLUGIN);
}

}  // extern "C"
