// The screenshot tool's desktop: openbox's configuration, window theme and fonts, written to a folder of its own.
#pragma once

#include <string>

// Where in the folder each setting lives; the XDG folders are what openbox is to read instead of the user's.
struct DesktopPaths {
    std::string configHome;
    std::string dataHome;
    std::string cacheHome;
    std::string openboxConfig;
    std::string fontConfig;
};

DesktopPaths DesktopPathsIn(const std::string& folder);
// False when a file cannot be written.
bool WriteDesktopSettings(const std::string& folder);
