/* What the application library offers an engine that runs it in a host's window: the start
 * of `norvado_main` without its loop, the view, the messages of the host's window, and the
 * plug-ins. Plain C: the engine loads the library and finds the table by name. */
#ifndef NORVADO_ENGINE_ENTRY_H
#define NORVADO_ENGINE_ENTRY_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct NvAppRun_* NvAppRun;

typedef struct {
    /* The start-up of the entry routine with the view at width x height; null when the
     * application does not run (a bad setting, another program on the store), with the reason
     * in `why` (a null-terminated text cut to why_size). */
    NvAppRun (*start)(int argc, const char* const* argv, int width, int height, char* why, size_t why_size);
    /* Ends the run: the view, the settings store and the toolkit. */
    void (*stop)(NvAppRun run);
    uintptr_t (*view_window)(NvAppRun run);
    void (*view_size)(NvAppRun run, int* width, int* height);
    /* A message of the host's top-level window, offered to the plug-ins that watch them. */
    bool (*offer_message)(NvAppRun run, uint32_t message, uintptr_t wparam, intptr_t lparam, intptr_t* result);
    void (*redraw)(NvAppRun run);
    void (*after_next_frame)(NvAppRun run, void (*callback)(void*), void* user_data);
    void (*reload_fonts)(NvAppRun run);
    /* Hooks the program's own service behind a plug-in (NV_*_PLUGIN of host/engine_api.h). */
    bool (*attach_plugin)(NvAppRun run, const char* plugin);
    /* A screen's DPI (null: the primary screen); 96 without a running toolkit. */
    unsigned (*dpi_for_screen)(void* screen);
} NvAppEntry;

/* The name the engine finds the table under. */
#define NV_APP_ENTRY_SYMBOL "norvado_app_entry"
typedef const NvAppEntry* (*NvAppEntryFunction)(void);

#ifdef __cplusplus
}
#endif

#endif
