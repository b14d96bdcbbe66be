/*
 * Ties the engine's lifetime to the native window. Once the base class has made the window,
 * OnWindowCreated sizes a view controller to the client area, registers the plug-ins and attaches
 * the view as the child window. From then on HandleWindowMessage offers messages to the engine
 * before the base class, until the controller is released.
 */
#include "host/win32/engine_window.h"

#include <iostream>

EngineViewController::EngineViewController(int width, int height, const EngineProject& project)
{
    // The create call takes the engine even when it fails, so there is no engine to destroy here.
    controller_ = nv_view_controller_create(width, height, project.CreateEngine());
    if (controller_ == nullptr)
        std::cerr << "Failed to create view controller." << std::endl;
}

EngineViewController::~EngineViewController()
{
    if (controller_ != nullptr)
        nv_view_controller_destroy(controller_);
}

NvEngine EngineViewController::engine() const
{
    return controller_ != nullptr ? nv_view_controller_get_engine(controller_) : nullptr;
}

NvView EngineViewController::view() const
{
    return controller_ != nullptr ? nv_view_controller_get_view(controller_) : nullptr;
}

void RegisterNativePlugins(NvEngine engine)
{
    // Each name sits beside its function, so a plug-in cannot be handed another one's registrar.
    struct Plugin {
        const char* name;
        void (*register_with)(NvPluginRegistrar);
    };
    static constexpr Plugin kPlugins[] = {
        {NV_CONNECTIVITY_PLUGIN, &nv_connectivity_plugin_register},
        {NV_FILE_SELECTOR_PLUGIN, &nv_file_selector_plugin_register},
        {NV_PERMISSION_HANDLER_PLUGIN, &nv_permission_handler_plugin_register},
        {NV_PDF_SHARE_PLUGIN, &nv_pdf_share_plugin_register},
        {NV_SCREEN_PLUGIN, &nv_screen_plugin_register},
        {NV_SHARE_SHEET_PLUGIN, &nv_share_sheet_plugin_register},
        {NV_PRINTER_LINK_PLUGIN, &nv_printer_link_plugin_register},
        {NV_URL_LAUNCHER_PLUGIN, &nv_url_launcher_plugin_register},
        {NV_WINDOW_MANAGER_PLUGIN, &nv_window_manager_plugin_register},
    };
    for (const Plugin& plugin : kPlugins)
        plugin.register_with(nv_engine_get_registrar_for_plugin(engine, plugin.name));
}

EngineWindow::EngineWindow(const EngineProject& project)
    : project_(project)
{}

// The controller goes here because the base destructor's ReleaseWindow no longer reaches this
// class's OnWindowDestroyed.
EngineWindow::~EngineWindow()
{
    view_controller_.reset();
}

bool EngineWindow::OnWindowCreated()
{
    if (!Win32Window::OnWindowCreated())
        return false;

    const RECT frame = ClientArea();
    view_controller_ =
        std::make_unique<EngineViewController>(frame.right - frame.left, frame.bottom - frame.top, project_);
    NvEngine engine = view_controller_->engine();
    NvView view = view_controller_->view();
    if (engine == nullptr || view == nullptr) {
        // No message is offered to an engine that did not start.
        view_controller_.reset();
        // The native window still exists at this point; ReleaseWindow or the destructor removes
        // it.
        return false;
    }

    RegisterNativePlugins(engine);
    AttachEngineView(static_cast<HWND>(nv_view_get_native_window(view)));
    // The application shows the window itself, once it is ready.
    nv_engine_set_next_frame_callback(
        engine, [](void*) {}, nullptr);
    nv_view_controller_force_redraw(view_controller_->controller());
    return true;
}

// Must tolerate repeated calls: ReleaseWindow calls it directly, then again through WM_DESTROY
// while destroying a live window. The second reset finds null and does nothing.
void EngineWindow::OnWindowDestroyed()
{
    // The field is cleared before the controller goes, so no message reaches a dying one.
    view_controller_.reset();
    Win32Window::OnWindowDestroyed();
}

LRESULT EngineWindow::HandleWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Null during CreateWindowW, whose messages arrive before OnWindowCreated, and again after
    // teardown; the base class then handles them alone.
    if (view_controller_) {
        intptr_t result = 0;
        if (nv_view_controller_handle_top_level_message(
                view_controller_->controller(), window, message, wparam, lparam, &result))
            return result;
    }
    if (message == WM_FONTCHANGE && view_controller_) {
        if (NvEngine engine = view_controller_->engine())
            nv_engine_reload_system_fonts(engine);
    }
    return Win32Window::HandleWindowMessage(window, message, wparam, lparam);
}
