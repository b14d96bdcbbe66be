#pragma once

#include "host/engine_api.h"

#include <string>
#include <vector>

// What the engine is started with: the data folder beside the program with its assets, ICU
// data and the application library, and the arguments for the application's entry routine.
// The paths stay relative; the engine takes them from the program file's folder.
class EngineProject {
public:
    explicit EngineProject(const std::wstring& data_folder);

    void set_entry_arguments(std::vector<std::string> arguments) { entry_arguments_ = std::move(arguments); }

    const std::wstring& assets_path() const { return assets_path_; }
    const std::wstring& icu_data_path() const { return icu_data_path_; }
    const std::wstring& app_library_path() const { return app_library_path_; }
    const std::vector<std::string>& entry_arguments() const { return entry_arguments_; }

    // Creates an engine for the project; null when the engine library refuses it.
    NvEngine CreateEngine() const;

private:
    std::wstring assets_path_;
    std::wstring icu_data_path_;
    std::wstring app_library_path_;
    std::vector<std::string> entry_arguments_;
};
