// The program's compiled resources (.res data embedded in the binary), found and decoded for the layer.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The bytes of the standard .res file the build embeds; each program and test binary links one
// (platform/resources.cmake makes it from the resource script).
extern const unsigned char kEmbeddedResources[];
extern const std::size_t kEmbeddedResourcesSize;

// A run of bytes: a whole .res file, or the data of one resource in it.
struct ResourceBytes {
    const std::uint8_t* data;
    std::size_t size;
};

// The embedded .res file as a whole: the default for every lookup below; tests pass their own.
ResourceBytes EmbeddedResourceFile();

// Finds the data of the resource of a type (RT_MENU, ...) and a name: MAKEINTRESOURCEA(id), "#id" or a
// string, compared without regard to case as Win32 does. When absent: false, with the last error
// ERROR_RESOURCE_TYPE_NOT_FOUND or ERROR_RESOURCE_NAME_NOT_FOUND. The walk over the file stops at the first
// record that does not fit inside it, so what lies past a malformed record is never found.
bool FindResourceBytes(LPCSTR type, LPCSTR name, ResourceBytes* found, ResourceBytes file = EmbeddedResourceFile());

// A menu template, as a tree: MENU (and MENUEX items with the same meaning).
struct MenuTemplateItem {
    std::string text;  // Windows-1252, with its '&' mnemonic marks
    UINT flags;        // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_HELP, MF_SEPARATOR, MF_POPUP...; never MF_END
    UINT id;           // 0 for a pop-up
    std::vector<MenuTemplateItem> popup;
};
// False for data that is not a whole menu template (nothing read past its end).
bool ParseMenuTemplate(const ResourceBytes& bytes, std::vector<MenuTemplateItem>* items);

// A DIALOGEX (or plain DIALOG) template. Names given as ordinals read "#id", as Win32 writes them.
struct DialogTemplateItem {
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;     // dialog units
    int id;                 // -1 for IDC_STATIC in a DIALOGEX; a plain DIALOG keeps its 16-bit value
    std::string className;  // "Button", "Edit", "Static", ... (atoms 0x80 to 0x85 given their names)
    std::string text;       // empty when the title is a resource ordinal
    int textOrdinal;        // the resource id for an icon static, else -1
};
struct DialogTemplate {
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;
    std::string menu;       // empty for none
    std::string className;  // empty for the dialog class
    std::string caption;
    int pointSize;  // with DS_SETFONT, else 0 and no face
    int weight;     // 0 in a plain DIALOG, which has no such field
    bool italic;
    int charset;
    std::string faceName;
    std::vector<DialogTemplateItem> items;
};
// False for data that is not a whole dialog template (nothing read past its end).
bool ParseDialogTemplate(const ResourceBytes& bytes, DialogTemplate* dialog);

// An icon image as 0xAARRGGBB pixels, top row first; alpha is 0 where the picture is see-through.
struct IconImage {
    int width, height;
    std::vector<std::uint32_t> pixels;
};
// Decodes the data of one RT_ICON resource (a BITMAPINFOHEADER image with its AND mask); false for a
// PNG-compressed image, an unsupported depth or data that does not hold the whole image.
bool DecodeIconImage(const ResourceBytes& bytes, IconImage* image);
// An icon from an icon group, the entry chosen nearest to the wanted size (the deeper one on a tie).
bool LoadIconImage(LPCSTR name, int wantedSize, IconImage* image, ResourceBytes file = EmbeddedResourceFile());

// The picture scaled to size x size, nearest neighbour.
IconImage ScaledIconImage(const IconImage& source, int size);

// The 32 x 32 picture behind an icon handle from LoadIconA; null for a cursor or a handle that is none.
const IconImage* IconImageOfHandle(HICON icon);
