// The screenshot tool's desktop: openbox's configuration, window theme and fonts, written to a folder of its own.
#include "desktop_settings.h"

#include <filesystem>
#include <fstream>

namespace {

// Writes the four files that give the screenshot desktop a fixed look: openbox's configuration and
// menu, the window theme, and a fontconfig file. WriteDesktopSettings takes its locations from
// DesktopPathsIn, which a caller can also use to learn where the files lie. The texts depend on
// each other by name: the configuration names the theme, the menu file and the title font, and the
// font file names the folder of faces. kThemeName serves both the configuration and the theme's
// folder, so the two cannot drift apart.
constexpr const char* kThemeName = "GravolaClassic";

// No key or mouse bindings, so every key the tool types reaches the game; one desktop, no margins, no animation.
std::string OpenboxConfig() {
    // The text starts right behind the opening parenthesis because an XML declaration must be the
    // first thing in its file; a line break before it would make the file malformed. The theme
    // name is wrapped in std::string since two character pointers cannot be added.
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <resistance><strength>0</strength><screen_edge_strength>0</screen_edge_strength></resistance>
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy><center>yes</center></placement>
  <theme>
    <name>)" +
           std::string(kThemeName) + R"(</name>
    <titleLayout>NLIMC</titleLayout>
    <keepBorder>yes</keepBorder>
    <animateIconify>no</animateIconify>
    <font place="ActiveWindow"><name>Tahoma</name><size>8</size><weight>Bold</weight><slant>Normal</slant></font>
    <font place="InactiveWindow"><name>Tahoma</name><size>8</size><weight>Bold</weight><slant>Normal</slant></font>
  </theme>
  <desktops><number>1</number><firstdesk>1</firstdesk><popupTime>0</popupTime></desktops>
  <resize><drawContents>yes</drawContents><popupShow>Never</popupShow></resize>
  <margins><top>0</top><bottom>0</bottom><left>0</left><right>0</right></margins>
  <keyboard></keyboard>
  <mouse></mouse>
  <menu><file>menu.xml</file><hideDelay>200</hideDelay></menu>
  <applications></applications>
</openbox_config>
)";
}

// A root menu with no entries. The configuration's menu element refers to it as menu.xml, so
// WriteDesktopSettings must write it under that name.
constexpr const char* kOpenboxMenu = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_menu xmlns="http://openbox.org/3.4/menu"><menu id="root-menu" label="Gravola"></menu></openbox_menu>
)";

// The classic look the game is drawn in: a navy caption fading to light blue, grey when inactive, grey raised
// buttons with black glyphs, a grey rim around the client inside a one-pixel dark border.
constexpr const char* kTheme = R"(border.width: 1
padding.width: 2
padding.height: 2
window.handle.width: 0
window.client.padding.width: 2
window.client.padding.height: 2
window.label.text.justify: left

window.active.border.color: #404040
window.inactive.border.color: #404040
window.active.client.color: #c0c0c0
window.inactive.client.color: #c0c0c0
window.active.title.separator.color: #c0c0c0
window.inactive.title.separator.color: #c0c0c0

window.active.title.bg: Flat Gradient Horizontal
window.active.title.bg.color: #000080
window.active.title.bg.colorTo: #1084d0
window.inactive.title.bg: Flat Gradient Horizontal
window.inactive.title.bg.color: #808080
window.inactive.title.bg.colorTo: #b5b5b5

window.active.label.bg: ParentRelative
window.active.label.text.color: #ffffff
window.inactive.label.bg: ParentRelative
window.inactive.label.text.color: #d4d0c8

window.active.button.unpressed.bg: Raised Solid Bevel1
window.active.button.unpressed.bg.color: #c0c0c0
window.active.button.unpressed.image.color: #000000
window.active.button.pressed.bg: Sunken Solid Bevel1
window.active.button.pressed.bg.color: #c0c0c0
window.active.button.pressed.image.color: #000000
window.active.button.hover.bg: Raised Solid Bevel1
window.active.button.hover.bg.color: #c0c0c0
window.active.button.hover.image.color: #000000
window.active.button.disabled.bg: Raised Solid Bevel1
window.active.button.disabled.bg.color: #c0c0c0
window.active.button.disabled.image.color: #808080
window.active.button.toggled.bg: Sunken Solid Bevel1
window.active.button.toggled.bg.color: #c0c0c0
window.active.button.toggled.image.color: #000000

window.inactive.button.unpressed.bg: Raised Solid Bevel1
window.inactive.button.unpressed.bg.color: #c0c0c0
window.inactive.button.unpressed.image.color: #000000
window.inactive.button.pressed.bg: Sunken Solid Bevel1
window.inactive.button.pressed.bg.color: #c0c0c0
window.inactive.button.pressed.image.color: #000000
window.inactive.button.hover.bg: Raised Solid Bevel1
window.inactive.button.hover.bg.color: #c0c0c0
window.inactive.button.hover.image.color: #000000
window.inactive.button.disabled.bg: Raised Solid Bevel1
window.inactive.button.disabled.bg.color: #c0c0c0
window.inactive.button.disabled.image.color: #808080
window.inactive.button.toggled.bg: Sunken Solid Bevel1
window.inactive.button.toggled.bg.color: #c0c0c0
window.inactive.button.toggled.image.color: #000000

window.active.handle.bg: Flat Solid
window.active.handle.bg.color: #c0c0c0
window.inactive.handle.bg: Flat Solid
window.inactive.handle.bg.color: #c0c0c0
window.active.grip.bg: Flat Solid
window.active.grip.bg.color: #c0c0c0
window.inactive.grip.bg: Flat Solid
window.inactive.grip.bg.color: #c0c0c0

menu.border.width: 1
menu.border.color: #404040
menu.items.bg: Flat Solid
menu.items.bg.color: #c0c0c0
menu.items.text.color: #000000
menu.items.active.bg: Flat Solid
menu.items.active.bg.color: #000080
menu.items.active.text.color: #ffffff
menu.title.bg: Flat Solid
menu.title.bg.color: #000080
menu.title.text.color: #ffffff
osd.border.width: 1
osd.border.color: #404040
osd.bg: Flat Solid
osd.bg.color: #c0c0c0
osd.label.text.color: #000000
)";

// Only the faces the game itself draws with, crisp and not smoothed, whatever this machine's font settings are.
std::string FontConfig(const std::string& cacheFolder) {
    // Nothing is included from the system's configuration, so the one dir element is the whole
    // font supply, and Tahoma for the window titles has to come from it too.
    return R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/wine/fonts</dir>
  <cachedir>)" +
           cacheFolder + R"(</cachedir>
  <match target="font">
    <edit name="antialias" mode="assign"><bool>false</bool></edit>
    <edit name="hinting" mode="assign"><bool>true</bool></edit>
    <edit name="hintstyle" mode="assign"><const>hintfull</const></edit>
    <edit name="rgba" mode="assign"><const>none</const></edit>
    <edit name="embeddedbitmap" mode="assign"><bool>true</bool></edit>
  </match>
</fontconfig>
)";
}

// Creates missing parent folders, replaces a file already there and reports whether the whole text
// was written.
bool WriteText(const std::filesystem::path& path, const std::string& text) {
    std::error_code error;
    // The error code is tested instead of the returned bool, which is false as well when the
    // folder already exists.
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream file(path, std::ios::binary);
    file << text;
    // Closing flushes the buffer, so a full disk may show only now; good() has to be asked
    // afterwards. A file that could not be opened is caught there too, since the stream's failure
    // state stays set.
    file.close();
    return !error && file.good();
}

}  // namespace

// Only composes names and touches no disk. The values go in by position, so their order must
// follow the members of DesktopPaths. For the folder /tmp/d the configuration is
// /tmp/d/config/openbox/rc.xml.
DesktopPaths DesktopPathsIn(const std::string& folder) {
    return {folder + "/config", folder + "/data", folder + "/cache", folder + "/config/openbox/rc.xml",
            folder + "/fonts.conf"};
}

bool WriteDesktopSettings(const std::string& folder) {
    const DesktopPaths paths = DesktopPathsIn(folder);
    // openbox looks for a theme under the data folder in themes, then the theme's name, then
    // openbox-3, so the fixed parts of this path cannot be renamed.
    const std::filesystem::path theme = std::filesystem::path(paths.dataHome) / "themes" / kThemeName / "openbox-3";
    // The first failure ends the chain: later files are not attempted, and those already written
    // remain. The font cache folder is merely named in the font file and not created here.
    return WriteText(paths.openboxConfig, OpenboxConfig()) &&
           WriteText(std::filesystem::path(paths.openboxConfig).parent_path() / "menu.xml", kOpenboxMenu) &&
           WriteText(theme / "themerc", kTheme) &&
           WriteText(paths.fontConfig, FontConfig(paths.cacheHome + "/fontconfig"));
}
