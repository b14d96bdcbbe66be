/*
 * Turns a data folder into the three paths and the argument list the C interface expects, and
 * starts an engine with them.
 */
#include "host/win32/engine_project.h"

EngineProject::EngineProject(const std::wstring& data_folder)
    : assets_path_(data_folder + L"\\assets"),
      icu_data_path_(data_folder + L"\\icudtl.dat"),
      app_library_path_(data_folder + L"\\app.so")
{}

NvEngine EngineProject::CreateEngine() const
{
    // The pointers borrow from entry_arguments_ and the path members, so they hold only while this
    // object stays alive and unchanged during the call.
    std::vector<const char*> arguments;
    arguments.reserve(entry_arguments_.size());
    for (const std::string& argument : entry_arguments_)
        arguments.push_back(argument.c_str());
    NvEngineProject project{};
    project.struct_size = sizeof(project);
    project.assets_path = assets_path_.c_str();
    project.icu_data_path = icu_data_path_.c_str();
    project.app_library_path = app_library_path_.c_str();
    project.entry_point = "";
    project.entry_argument_count = static_cast<int>(arguments.size());
    project.entry_arguments = arguments.empty() ? nullptr : arguments.data();
    return nv_engine_create(&project);
}
