// The engine started as a host starts it: a project, a view controller, the plug-ins, the
// messages of the host's window, and the end of it all. The application library runs in
// this process, so the test makes no toolkit of its own: the application's start-up does.
#include "host/engine/engine_internal.h"

#include "shell/utils/window_manager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <dlfcn.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kWmClose = 0x0010;

// The project as the host gives it: paths relative to the program file's folder.
struct Project {
    std::vector<std::string> arguments{"a", "b c", "\xc3\xbc"};
    std::string entryPoint;
    std::string appLibrary = "data/app.so";

    NvEngine create() const
    {
        std::vector<const char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(argument.c_str());
        NvEngineProject project{};
        project.struct_size = sizeof(project);
        project.assets_path = "data/assets";
        project.icu_data_path = "data/icudtl.dat";
        project.app_library_path = appLibrary.c_str();
        project.entry_point = entryPoint.c_str();
        project.entry_argument_count = static_cast<int>(argv.size());
        project.entry_arguments = argv.data();
        return nv_engine_create(&project);
    }
};

// The folder of this program file, whatever the working folder.
std::string programFolder()
{
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).path().toStdString();
}

void registerAll(NvEngine engine)
{
    nv_connectivity_plugin_register(nv_engine_get_registrar_for_plugin(engine, NV_CONNECTIVITY_PLUGIN));
    nv_file_selector_plugin_register(nv_engine_get_registrar_for_plugin(engine, NV_FILE_SELECTOR_PLUGIN));
    nv_permission_handler_plugin_register(nv_engine_get_registrar_for_plugin(engine, NV_PERMISSION_HANDLER_PLUGIN));
    nv_pdf_share_plugin_register(nv_engine_get_registrar_for_plugin(engine, NV_PDF_SHARE_PLUGIN));
    nv_screen_plugin_register(nv_engine_get_registrar_for_plugin(engine, NV_SCREEN_PLUGIN));
    nv_share_sheet_plugin_register(nv_engine_get_registrar_for_plugin(engine, NV_SHARE_SHEET_PLUGIN));
    nv_printer_link_plugin_register(nv_engine_get_registrar_for_plugin(engine, NV_PRINTER_LINK_PLUGIN));
    nv_url_launcher_plugin_register(nv_engine_get_registrar_for_plugin(engine, NV_URL_LAUNCHER_PLUGIN));
    nv_window_manager_plugin_register(nv_engine_get_registrar_for_plugin(engine, NV_WINDOW_MANAGER_PLUGIN));
}

// The application's own window manager, as its screens reach it.
nv::WindowManager& windowManager()
{
    void* library = ::dlopen((programFolder() + "/data/app.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    using Instance = nv::WindowManager& (*)();
    auto instance = reinterpret_cast<Instance>(::dlsym(library, "_ZN2nv13WindowManager8instanceEv"));
    ::dlclose(library);
    return instance();
}

// A view controller destroyed with its scope, also when a check fails half-way.
using Controller = std::unique_ptr<NvViewController_, decltype(&nv_view_controller_destroy)>;

Controller makeController(int width, int height, NvEngine engine)
{
    return Controller(nv_view_controller_create(width, height, engine), &nv_view_controller_destroy);
}

}  // namespace

class TestEngine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // A decoy where a lookup through the working folder would find it.
        QVERIFY(QDir(m_dir.path()).mkpath("data"));
        QFile decoy(m_dir.filePath("data/app.so"));
        QVERIFY(decoy.open(QIODevice::WriteOnly));
        decoy.write("not a library");
        decoy.close();
        QFile conf(m_dir.filePath("norvado.conf"));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write(QStringLiteral("[service]\nbase_url = https://127.0.0.1:1/\n[storage]\ndata_dir = %1\n")
                       .arg(m_dir.filePath("store"))
                       .toUtf8());
        conf.close();
        qputenv("NORVADO_CONFIG", m_dir.filePath("norvado.conf").toUtf8());
        m_startFolder = QDir::currentPath().toStdString();
        QVERIFY(QDir::setCurrent(m_dir.path()));
    }

    void cleanupTestCase() { QDir::setCurrent(QString::fromStdString(m_startFolder)); }

    // Started from another folder, the project's paths are taken beside the program.
    void pathsBesideTheProgram()
    {
        QCOMPARE(nv::engine::besideProgram("data/app.so"), programFolder() + "/data/app.so");
        QCOMPARE(nv::engine::besideProgram("/opt/app.so"), std::string("/opt/app.so"));
    }

    void refusedProjects_data()
    {
        QTest::addColumn<QString>("entryPoint");
        QTest::addColumn<QString>("appLibrary");
        QTest::newRow("another entry point") << "other_main"
                                             << "data/app.so";
        QTest::newRow("no such library") << ""
                                         << "data/missing.so";
        QTest::newRow("not the application") << "" << NV_ENGINE_FILE;
    }
    void refusedProjects()
    {
        QFETCH(QString, entryPoint);
        QFETCH(QString, appLibrary);
        Project project;
        project.entryPoint = entryPoint.toStdString();
        project.appLibrary = appLibrary.toStdString();
        QCOMPARE(project.create(), nullptr);
    }

    void runsTheApplication()
    {
        NvEngine engine = Project().create();
        QVERIFY(engine != nullptr);
        const nv::engine::ResolvedProject resolved = nv::engine::resolvedProject(engine);
        const std::string folder = programFolder();
        QCOMPARE(resolved.appLibrary, folder + "/data/app.so");
        QCOMPARE(resolved.assets, folder + "/data/assets");
        QCOMPARE(resolved.icuData, folder + "/data/icudtl.dat");

        Controller owned = makeController(1200, 800, engine);
        NvViewController controller = owned.get();
        QVERIFY(controller != nullptr);
        QCOMPARE(nv_view_controller_get_engine(controller), engine);
        QVERIFY(QCoreApplication::instance() != nullptr);
        // The entry routine was given arguments; the toolkit reads none of them.
        QCOMPARE(QCoreApplication::arguments(), QStringList({"Norvado"}));

        const auto window =
            reinterpret_cast<uintptr_t>(nv_view_get_native_window(nv_view_controller_get_view(controller)));
        QWidget* view = QWidget::find(static_cast<WId>(window));
        QVERIFY(view != nullptr);
        QCOMPARE(view->size(), QSize(1200, 800));

        registerAll(engine);
        QCOMPARE(
            nv::engine::registeredPlugins(engine),
            std::vector<std::string>(
                {"connectivity",
                 "file_selector",
                 "permission_handler",
                 "pdf_share",
                 "screen",
                 "share_sheet",
                 "printer_link",
                 "url_launcher",
                 "window_manager"}));

        bool framed = false;
        nv_engine_set_next_frame_callback(
            engine, [](void* data) { *static_cast<bool*>(data) = true; }, &framed);
        nv_view_controller_force_redraw(controller);
        QTRY_VERIFY_WITH_TIMEOUT(framed, 20000);
        QVERIFY(view->isVisible());
        QCOMPARE(nv_get_dpi_for_monitor(nullptr), 96u);

        // A close: the window's to take, until the application intercepts it.
        intptr_t result = -1;
        QVERIFY(!nv_view_controller_handle_top_level_message(controller, nullptr, kWmClose, 0, 0, &result));
        nv::WindowManager& manager = windowManager();
        QSignalSpy asked(&manager, SIGNAL(closeRequested()));
        manager.setPreventClose(true);
        QVERIFY(nv_view_controller_handle_top_level_message(controller, nullptr, kWmClose, 0, 0, &result));
        QCOMPARE(result, 0);
        QCOMPARE(asked.count(), 1);
        QTest::qWait(50);
        QVERIFY(view->isVisible());
        manager.setPreventClose(false);

        // The toolkit reads the fonts again.
        QSignalSpy fonts(qGuiApp, &QGuiApplication::fontDatabaseChanged);
        nv_engine_reload_system_fonts(engine);
        QVERIFY(fonts.count() >= 1);

        owned.reset();
        QCOMPARE(QCoreApplication::instance(), nullptr);
    }

    // The store of the run before is free again: a second engine starts as the first did.
    void startsAgain()
    {
        Controller controller = makeController(1100, 760, Project().create());
        QVERIFY(controller != nullptr);
        controller.reset();
        QCOMPARE(QCoreApplication::instance(), nullptr);
    }

private:
    QTemporaryDir m_dir;
    std::string m_startFolder;
};

QTEST_APPLESS_MAIN(TestEngine)
#include "test_engine.moc"
