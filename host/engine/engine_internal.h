#pragma once

// What the engine keeps of a project and its plug-ins, for its tests.
#include "host/engine_api.h"

#include <string>
#include <vector>

namespace nv::engine {

struct ResolvedProject {
    std::string assets;
    std::string icuData;
    std::string appLibrary;
};

// `path` taken from the program file's folder when it is relative.
NV_ENGINE_EXPORT std::string besideProgram(const std::string& path);
NV_ENGINE_EXPORT ResolvedProject resolvedProject(NvEngine engine);
// The plug-ins registered, in order, by name.
NV_ENGINE_EXPORT std::vector<std::string> registeredPlugins(NvEngine engine);

}  // namespace nv::engine
