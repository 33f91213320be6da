// The bitmap faces the layer draws text with, as the other parts of the layer use them.
#pragma once

#include <windows.h>

// The faces there are: every device context starts with the system face; dialogs and menus use the dialog face.
enum TextFace {
    FACE_SYSTEM,         // "System", the 16-pixel strike of system.ttf
    FACE_MS_SANS_SERIF,  // "MS Sans Serif" 8 point, the 13-pixel strike of ms_sans_serif.ttf
    FACE_COUNT
};

struct FaceMetrics {
    int height;  // tmHeight: ascent plus descent
    int ascent;
    int descent;
    int internalLeading;  // the part of the height above the em square
    int averageWidth;     // tmAveCharWidth
    int maxWidth;
    int weight;  // 400 normal, 700 bold
};

// Loads the faces' files; false, after saying which package is missing on stderr, when one cannot be read.
// Loading again after a success does nothing; the other functions load the faces themselves on first use.
bool LoadTextFaces();
// The same from another folder of font files; what was loaded before stays when this fails (tests use it).
bool LoadTextFacesFrom(const char* folder);
// The face a font name and point size stand for ("System", "MS Sans Serif" 8); -1 when there is none.
int FaceByName(const char* name, int pointSize);
// The stock font of a face, made on first use.
HFONT StockFontOfFace(int face);
// The face of the font a device context has selected; the system face for anything else.
int FaceOfDeviceContext(HDC dc);
const FaceMetrics& MetricsOfFace(int face);
// The advance in pixels of length bytes of Windows-1252 text in a face (tabs and line feeds as plain characters).
int TextWidthInFace(int face, const char* text, int length);
// Draws one line of text with the context's font and colours, its top-left cell at logical (x, y); the
// background of the cell box is filled when the context's mode is OPAQUE. Returns the advance.
int DrawTextLine(HDC dc, int x, int y, const char* text, int length);
// Draws a one-pixel underline under the character at index of a line drawn at (x, y), in the text colour.
void UnderlineCharacter(HDC dc, int x, int y, const char* text, int length, int index);
