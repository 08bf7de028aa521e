// orvane --version: the tool's version, and which plug-in it loads when --plugin is not given.
#include <cstdio>
#include <filesystem>
#include <string>

#include "orvane/Version.h"
#include "tools/orvane/Commands.h"
#include "tools/orvane/DefaultPlugin.h"

int RunVersion() {
    const std::string plugin = DefaultPluginPath();
    std::error_code error;
    const std::string text = std::string("orvane ") + ORVANE_VERSION + "\nplug-in: " + plugin +
                             (std::filesystem::is_regular_file(plugin, error) ? "" : " (missing)") + "\n";
    std::fputs(text.c_str(), stdout);
    return 0;
}
