// The application library's entry for an engine (shell/engine_entry.h): the start-up of the
// entry routine in a view of the engine's size, and the program's own services behind the
// engine's plug-ins.
#include "home/engine_entry.h"

#include "host/engine_api.h"

#include "shell/global/dialogs/share_dialog.h"
#include "home/my_app.h"
#include "home/start_up.h"
#include "shell/utils/url_launcher.h"
#include "shell/utils/window_manager.h"
#include "documents/document_share.h"
#include "printing/invoice_settings/image_picker.h"
#include "sync/core/connectivity_monitor.h"
#include "platform/printer_link/printer_manager.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QFontDatabase>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <fontconfig/fontconfig.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>

namespace {

// The message numbers of the host's window that the plug-ins answer (Windows' own).
constexpr uint32_t kMessageClose = 0x0010;

// Calls a callback once, after the next frame of a top-level widget's window: its next
// exposure or update.
class NextFrame : public QObject {
public:
    NextFrame(QWidget* view, void (*callback)(void*), void* userData)
        : QObject(view),
          m_callback(callback),
          m_userData(userData)
    {
        view->winId();
        m_window = view->windowHandle();
        if (m_window)
            m_window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        const bool frame = event->type() == QEvent::UpdateRequest
            || (event->type() == QEvent::Expose && m_window && m_window->isExposed());
        if (frame) {
            m_window->removeEventFilter(this);
            // Once the frame itself is done, from the event loop.
            QTimer::singleShot(0, parent(), [callback = m_callback, userData = m_userData] { callback(userData); });
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QWindow> m_window;
    void (*m_callback)(void*);
    void* m_userData;
};

}  // namespace

struct NvAppRun_ {
    explicit NvAppRun_(int argc, const char* const* argv)
        : start(argc, argv)
    {}

    nv::StartUp start;
    // The plug-ins attached, each with the service of the program behind it (null: a plug-in
    // that only registers).
    std::map<std::string, std::function<void*()>> plugins;
    bool windowManagerAttached = false;
};

namespace {

void copyText(const QString& text, char* out, size_t size)
{
    if (out == nullptr || size == 0)
        return;
    const QByteArray utf8 = text.toUtf8();
    const size_t length = std::min(size - 1, static_cast<size_t>(utf8.size()));
    std::memcpy(out, utf8.constData(), length);
    out[length] = '\0';
}

NvAppRun start(int argc, const char* const* argv, int width, int height, char* why, size_t whySize)
{
    auto run = std::make_unique<NvAppRun_>(argc, argv);
    switch (run->start.begin()) {
    case nv::StartUp::Outcome::BadSettings:
        copyText(QStringLiteral("Norvado cannot start. ") + run->start.problem(), why, whySize);
        return nullptr;
    case nv::StartUp::Outcome::AnotherRuns:
        copyText(QStringLiteral("Norvado is already running on this settings store."), why, whySize);
        return nullptr;
    case nv::StartUp::Outcome::Running:
        break;
    }
    run->start.view()->resize(width, height);
    return run.release();
}

void stop(NvAppRun run)
{
    delete run;
}

uintptr_t viewWindow(NvAppRun run)
{
    return static_cast<uintptr_t>(run->start.view()->winId());
}

void viewSize(NvAppRun run, int* width, int* height)
{
    const QSize size = run->start.view()->size();
    *width = size.width();
    *height = size.height();
}

bool offerMessage(NvAppRun run, uint32_t message, uintptr_t, intptr_t, intptr_t* result)
{
    // The window manager first: a close it intercepts is the application's to answer.
    if (run->windowManagerAttached && message == kMessageClose && nv::WindowManager::instance().interceptClose()) {
        *result = 0;
        return true;
    }
    return false;
}

void redraw(NvAppRun run)
{
    run->start.view()->update();
}

void afterNextFrame(NvAppRun run, void (*callback)(void*), void* userData)
{
    if (callback != nullptr)
        new NextFrame(run->start.view(), callback, userData);
}

void reloadFonts(NvAppRun)
{
    // Fontconfig reads its folders again; Qt, which has no public call to re-read the system's
    // fonts, does so once an application font is removed, so one of our own goes in and out.
    FcInitBringUptoDate();
    QFile face(QStringLiteral(":/nv/pdf/fonts/NotoSans-Regular.ttf"));
    if (face.open(QIODevice::ReadOnly)) {
        const int id = QFontDatabase::addApplicationFontFromData(face.readAll());
        if (id >= 0)
            QFontDatabase::removeApplicationFont(id);
    }
}

bool attachPlugin(NvAppRun run, const char* plugin)
{
    static const std::map<std::string, std::function<void*()>> services = {
        {NV_CONNECTIVITY_PLUGIN, [] { return static_cast<void*>(&nv::ConnectivityMonitor::instance()); }},
        {NV_FILE_SELECTOR_PLUGIN, [] { return static_cast<void*>(&nv::ImagePicker::current()); }},
        {NV_PERMISSION_HANDLER_PLUGIN, nullptr},
        {NV_PDF_SHARE_PLUGIN, [] { return reinterpret_cast<void*>(&nv::shareDocument); }},
        {NV_SCREEN_PLUGIN, nullptr},
        {NV_SHARE_SHEET_PLUGIN, [] { return reinterpret_cast<void*>(&nv::ShareDialog::open); }},
        {NV_PRINTER_LINK_PLUGIN, [] { return static_cast<void*>(&nv::PrinterManager::instance()); }},
        {NV_URL_LAUNCHER_PLUGIN, [] { return static_cast<void*>(&nv::UrlLauncher::current()); }},
        {NV_WINDOW_MANAGER_PLUGIN, [] { return static_cast<void*>(&nv::WindowManager::instance()); }},
    };
    const auto found = services.find(plugin != nullptr ? plugin : "");
    if (found == services.end())
        return false;
    run->plugins[found->first] = found->second;
    if (found->first == NV_WINDOW_MANAGER_PLUGIN)
        run->windowManagerAttached = true;
    return true;
}

unsigned dpiForScreen(void* screen)
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return 96;
    QScreen* chosen = QGuiApplication::primaryScreen();
    for (QScreen* candidate : QGuiApplication::screens()) {
        if (candidate == screen)
            chosen = candidate;
    }
    return chosen != nullptr ? static_cast<unsigned>(qRound(chosen->logicalDotsPerInch())) : 96;
}

const NvAppEntry kEntry = {
    &start,
    &stop,
    &viewWindow,
    &viewSize,
    &offerMessage,
    &redraw,
    &afterNextFrame,
    &reloadFonts,
    &attachPlugin,
    &dpiForScreen};

}  // namespace

extern "C" Q_DECL_EXPORT const NvAppEntry* norvado_app_entry(void)
{
    return &kEntry;
}
