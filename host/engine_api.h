/* The C interface of the Norvado engine: what a host program uses to start the application
 * library in a view of its window, feed it the window's messages and register the plug-ins.
 * Plain C, so any host and any build of the engine meet on it. */
#ifndef NORVADO_ENGINE_API_H
#define NORVADO_ENGINE_API_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#if defined(NORVADO_ENGINE_BUILD)
#define NV_ENGINE_EXPORT __declspec(dllexport)
#else
#define NV_ENGINE_EXPORT __declspec(dllimport)
#endif
#else
#define NV_ENGINE_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Paths are wide texts on Windows and UTF-8 elsewhere. */
#if defined(_WIN32)
typedef wchar_t NvPathChar;
#else
typedef char NvPathChar;
#endif

/* A native window (HWND on Windows, the window id elsewhere) and a monitor (HMONITOR on
 * Windows, a screen elsewhere). */
typedef void* NvNativeWindow;
typedef void* NvMonitor;

typedef struct NvEngine_* NvEngine;
typedef struct NvViewController_* NvViewController;
typedef struct NvView_* NvView;
typedef struct NvPluginRegistrar_* NvPluginRegistrar;

/* What an engine is started with. Relative paths are taken from the program file's folder. */
typedef struct {
    size_t struct_size; /* sizeof(NvEngineProject) */
    const NvPathChar* assets_path;
    const NvPathChar* icu_data_path;
    const NvPathChar* app_library_path;
    /* Null or empty: the application's default entry routine. */
    const char* entry_point;
    /* UTF-8 texts handed to the entry routine. */
    int entry_argument_count;
    const char* const* entry_arguments;
} NvEngineProject;

typedef void (*NvFrameCallback)(void* user_data);

/* Null when the project cannot be started (a path that is missing, a library that does not
 * load). */
NV_ENGINE_EXPORT NvEngine nv_engine_create(const NvEngineProject* project);

/* A view controller of width x height pixels running `engine`. It takes the engine in every
 * case: on failure (null) the engine has been destroyed. */
NV_ENGINE_EXPORT NvViewController nv_view_controller_create(int width, int height, NvEngine engine);
NV_ENGINE_EXPORT NvEngine nv_view_controller_get_engine(NvViewController controller);
NV_ENGINE_EXPORT NvView nv_view_controller_get_view(NvViewController controller);
NV_ENGINE_EXPORT NvNativeWindow nv_view_get_native_window(NvView view);

/* Offers a message of the host's top-level window to the engine and its plug-ins. True when
 * one of them handled it; `result` then holds the message's result. */
NV_ENGINE_EXPORT bool nv_view_controller_handle_top_level_message(
    NvViewController controller, NvNativeWindow window, uint32_t message, uintptr_t wparam, intptr_t lparam,
    intptr_t* result);

/* `callback` runs once, after the next frame of the engine's view. */
NV_ENGINE_EXPORT void nv_engine_set_next_frame_callback(NvEngine engine, NvFrameCallback callback, void* user_data);
NV_ENGINE_EXPORT void nv_view_controller_force_redraw(NvViewController controller);
NV_ENGINE_EXPORT void nv_engine_reload_system_fonts(NvEngine engine);

/* The registrar of the plug-in registered under `plugin_name`; owned by the engine. */
NV_ENGINE_EXPORT NvPluginRegistrar nv_engine_get_registrar_for_plugin(NvEngine engine, const char* plugin_name);

/* Shuts the view and its engine down and frees them. */
NV_ENGINE_EXPORT void nv_view_controller_destroy(NvViewController controller);

NV_ENGINE_EXPORT unsigned nv_get_dpi_for_monitor(NvMonitor monitor);

/* The engine writes to the process's standard streams as they are now (after a host reopened
 * them on a new console). */
NV_ENGINE_EXPORT void nv_engine_resync_output_streams(void);

/* The plug-ins, registered in this order, each with the registrar the engine gives under the
 * plug-in's name. */
#define NV_CONNECTIVITY_PLUGIN "connectivity"
#define NV_FILE_SELECTOR_PLUGIN "file_selector"
#define NV_PERMISSION_HANDLER_PLUGIN "permission_handler"
#define NV_PDF_SHARE_PLUGIN "pdf_share"
#define NV_SCREEN_PLUGIN "screen"
#define NV_SHARE_SHEET_PLUGIN "share_sheet"
#define NV_PRINTER_LINK_PLUGIN "printer_link"
#define NV_URL_LAUNCHER_PLUGIN "url_launcher"
#define NV_WINDOW_MANAGER_PLUGIN "window_manager"
NV_ENGINE_EXPORT void nv_connectivity_plugin_register(NvPluginRegistrar registrar);
NV_ENGINE_EXPORT void nv_file_selector_plugin_register(NvPluginRegistrar registrar);
NV_ENGINE_EXPORT void nv_permission_handler_plugin_register(NvPluginRegistrar registrar);
NV_ENGINE_EXPORT void nv_pdf_share_plugin_register(NvPluginRegistrar registrar);
NV_ENGINE_EXPORT void nv_screen_plugin_register(NvPluginRegistrar registrar);
NV_ENGINE_EXPORT void nv_share_sheet_plugin_register(NvPluginRegistrar registrar);
NV_ENGINE_EXPORT void nv_printer_link_plugin_register(NvPluginRegistrar registrar);
NV_ENGINE_EXPORT void nv_url_launcher_plugin_register(NvPluginRegistrar registrar);
NV_ENGINE_EXPORT void nv_window_manager_plugin_register(NvPluginRegistrar registrar);

#ifdef __cplusplus
}
#endif

#endif
