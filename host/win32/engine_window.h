#pragma once

#include "host/win32/engine_project.h"
#include "host/win32/win32_window.h"

#include <memory>

// The engine's view controller, which owns the engine and its view.
class EngineViewController {
public:
    EngineViewController(int width, int height, const EngineProject& project);
    ~EngineViewController();
    EngineViewController(const EngineViewController&) = delete;
    EngineViewController& operator=(const EngineViewController&) = delete;

    NvViewController controller() const { return controller_; }
    NvEngine engine() const;
    NvView view() const;

private:
    NvViewController controller_ = nullptr;
};

// The main window: a Win32Window that starts the engine with the application in its view,
// registers the plug-ins and offers every message to the engine first.
class EngineWindow : public Win32Window {
public:
    explicit EngineWindow(const EngineProject& project);
    ~EngineWindow() override;

protected:
    LRESULT HandleWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
    bool OnWindowCreated() override;
    void OnWindowDestroyed() override;

private:
    EngineProject project_;
    std::unique_ptr<EngineViewController> view_controller_;
};

// Registers the nine plug-ins with the engine, in their fixed order.
void RegisterNativePlugins(NvEngine engine);
