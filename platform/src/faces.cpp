// The layer's two bitmap faces: loaded through FreeType, their metrics and glyphs, measuring and TextOutA.
#include "text_internal.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <strings.h>
#include <vector>

#if defined(__linux__)
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "codepage_internal.h"
#include "gdi_internal.h"

namespace {

constexpr const char* kFontFolder = "/usr/share/wine/fonts";
constexpr const char* kFontPackage = "fonts-wine";

// [quirk face-metrics] What the platform reports for each face beyond what FreeType reads from the strike, as measured
// under Wine with these very files: the em height behind tmInternalLeading, the widths, and the character drawn for the
// bytes below the first one the face has (0x20).
struct FaceFile {
    const char* file;
    const char* name;
    int strikeHeight;  // the bitmap strike used, in pixels
    int internalLeading;
    int averageWidth;
    int maxWidth;
    unsigned char defaultCharacter;
};

constexpr FaceFile kFaceFiles[FACE_COUNT] = {
    {"system.ttf", "System", 16, 3, 7, 15, 0x80},
    {"ms_sans_serif.ttf", "MS Sans Serif", 13, 2, 5, 11, 0x81},
};
constexpr unsigned kFirstCharacter = 0x20;

// One character's bitmap, one byte a pixel, placed as FreeType reports it against the pen and the baseline.
struct Glyph {
    int advance = 0;
    int left = 0;  // from the pen to the bitmap's first column
    int top = 0;   // from the baseline up to the bitmap's first row
    int width = 0;
    int rows = 0;
    std::vector<std::uint8_t> ink;
};

struct Face {
    FaceMetrics metrics{};
    Glyph glyphs[256];  // by Windows-1252 byte
};

struct TextState {
    bool loaded = false;
    bool failed = false;  // the first automatic load failed; it is not retried, nor reported twice
    Face faces[FACE_COUNT];
    HFONT stockFonts[FACE_COUNT] = {};
};

TextState text;

bool CopyBitmap(const FT_Bitmap& bitmap, Glyph* glyph) {
    glyph->width = static_cast<int>(bitmap.width);
    glyph->rows = static_cast<int>(bitmap.rows);
    glyph->ink.assign(static_cast<std::size_t>(glyph->width) * static_cast<std::size_t>(glyph->rows), 0);
    for (int row = 0; row < glyph->rows; ++row) {
        const unsigned char* source = bitmap.buffer + row * bitmap.pitch;
        for (int column = 0; column < glyph->width; ++column) {
            bool set;
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                set = (source[column / 8] >> (7 - column % 8)) & 1;
            else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY)
                set = source[column] >= 128;
            else
                return false;
            glyph->ink[static_cast<std::size_t>(row * glyph->width + column)] = set;
        }
    }
    return true;
}

bool LoadGlyph(FT_Face ftFace, unsigned byte, Glyph* glyph) {
    // A character the face lacks gets glyph 0, its default character, as the platform draws it.
    FT_UInt index = FT_Get_Char_Index(ftFace, UnicodeOfWindows1252(static_cast<unsigned char>(byte)));
    if (FT_Load_Glyph(ftFace, index, FT_LOAD_TARGET_MONO)) return false;
    FT_GlyphSlot slot = ftFace->glyph;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO)) return false;
    glyph->advance = static_cast<int>((slot->advance.x + 32) >> 6);
    glyph->left = slot->bitmap_left;
    glyph->top = slot->bitmap_top;
    return CopyBitmap(slot->bitmap, glyph);
}

int StrikeOfHeight(FT_Face ftFace, int height) {
    for (int strike = 0; strike < ftFace->num_fixed_sizes; ++strike) {
        if (ftFace->available_sizes[strike].height == height) return strike;
    }
    return -1;
}

// Reads every glyph of one face file into face; the FreeType face is not kept.
bool LoadFace(FT_Library library, const std::string& path, const FaceFile& file, Face* face) {
    FT_Face ftFace;
    if (FT_New_Face(library, path.c_str(), 0, &ftFace)) return false;
    int strike = StrikeOfHeight(ftFace, file.strikeHeight);
    bool loaded = strike >= 0 && !FT_Select_Size(ftFace, strike) && !FT_Select_Charmap(ftFace, FT_ENCODING_UNICODE);
    for (unsigned byte = kFirstCharacter; loaded && byte < 256; ++byte)
        loaded = LoadGlyph(ftFace, byte, &face->glyphs[byte]);
    for (unsigned byte = 0; loaded && byte < kFirstCharacter; ++byte)
        face->glyphs[byte] = face->glyphs[file.defaultCharacter];
    if (loaded) {
        FaceMetrics& metrics = face->metrics;
        metrics.ascent = static_cast<int>(ftFace->size->metrics.ascender >> 6);
        metrics.descent = static_cast<int>(-(ftFace->size->metrics.descender >> 6));
        metrics.height = metrics.ascent + metrics.descent;
        metrics.internalLeading = file.internalLeading;
        metrics.averageWidth = file.averageWidth;
        metrics.maxWidth = file.maxWidth;
        metrics.weight = (ftFace->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400;
    }
    FT_Done_Face(ftFace);
    return loaded;
}

#if defined(__linux__)
// FreeType's code runs once, to read the faces: its pages (half a megabyte) go back to the system, to be read from
// the library's file again should it ever run again. Only code, which is never written, is let go.
void LetFreeTypeCodeGo() {
    auto inFreeType = reinterpret_cast<std::uintptr_t>(&FT_Init_FreeType);
    dl_iterate_phdr(
        [](dl_phdr_info* module, std::size_t, void* data) {
            const std::uintptr_t code = *static_cast<std::uintptr_t*>(data);
            auto holdsCode = [&](const ElfW(Phdr) & segment) {
                const std::uintptr_t start = module->dlpi_addr + segment.p_vaddr;
                return segment.p_type == PT_LOAD && code >= start && code - start < segment.p_memsz;
            };
            if (std::none_of(module->dlpi_phdr, module->dlpi_phdr + module->dlpi_phnum, holdsCode)) return 0;
            const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
            for (const ElfW(Phdr) & segment : std::span(module->dlpi_phdr, module->dlpi_phnum)) {
                const bool readOnlyCode = (segment.p_flags & PF_X) != 0 && (segment.p_flags & PF_W) == 0;
                if (segment.p_type != PT_LOAD || !readOnlyCode) continue;
                const std::uintptr_t start = module->dlpi_addr + segment.p_vaddr;
                const std::uintptr_t first = (start + page - 1) / page * page;
                const std::uintptr_t end = (start + segment.p_memsz) / page * page;
                if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
            }
            return 1;
        },
        &inFreeType);
}
#else
void LetFreeTypeCodeGo() {}
#endif

bool EnsureFaces() {
    if (text.loaded) return true;
    if (text.failed) return false;
    text.failed = !LoadTextFaces();
    return text.loaded;
}

const Face* FaceAt(int face) {
    if (!EnsureFaces() || face < 0 || face >= FACE_COUNT) return nullptr;
    return &text.faces[face];
}

int ValidFace(int face) { return face >= 0 && face < FACE_COUNT ? face : FACE_SYSTEM; }

}  // namespace

bool LoadTextFacesFrom(const char* folder) {
    FT_Library library;
    if (FT_Init_FreeType(&library)) {
        std::fprintf(stderr, "gravola: FreeType cannot start, so there is no text to draw\n");
        return false;
    }
    auto faces = std::make_unique<Face[]>(FACE_COUNT);
    bool loaded = true;
    for (int face = 0; loaded && face < FACE_COUNT; ++face) {
        std::string path = std::string(folder) + "/" + kFaceFiles[face].file;
        if (!LoadFace(library, path, kFaceFiles[face], &faces[face])) {
            std::fprintf(stderr, "gravola: cannot read the font %s; install the Debian package %s\n", path.c_str(),
                         kFontPackage);
            loaded = false;
        }
    }
    FT_Done_FreeType(library);
    LetFreeTypeCodeGo();
    if (!loaded) return false;
    for (int face = 0; face < FACE_COUNT; ++face) text.faces[face] = std::move(faces[face]);
    text.loaded = true;
    text.failed = false;
    return true;
}

bool LoadTextFaces() { return text.loaded || LoadTextFacesFrom(kFontFolder); }

int FaceByName(const char* name, int pointSize) {
    if (!name) return -1;
    // The platform matches face names without regard to case.
    if (strcasecmp(name, kFaceFiles[FACE_SYSTEM].name) == 0) return FACE_SYSTEM;  // one size, whatever is asked
    if (strcasecmp(name, kFaceFiles[FACE_MS_SANS_SERIF].name) == 0 && pointSize == 8) return FACE_MS_SANS_SERIF;
    return -1;
}

HFONT StockFontOfFace(int face) {
    face = ValidFace(face);
    if (!text.stockFonts[face]) text.stockFonts[face] = MakeFontObject(face, true);
    return text.stockFonts[face];
}

int FaceOfDeviceContext(HDC dc) {
    DeviceContext* context = DeviceContextFromHandle(dc);
    GdiObject* font = context ? GdiObjectFromHandle(context->font) : nullptr;
    return font && font->kind == GDI_FONT ? ValidFace(font->font) : FACE_SYSTEM;
}

const FaceMetrics& MetricsOfFace(int face) {
    static const FaceMetrics kNoMetrics{};
    const Face* loaded = FaceAt(ValidFace(face));
    return loaded ? loaded->metrics : kNoMetrics;
}

int TextWidthInFace(int face, const char* characters, int length) {
    const Face* loaded = FaceAt(ValidFace(face));
    if (!loaded || !characters) return 0;
    int width = 0;
    for (int index = 0; index < length; ++index)
        width += loaded->glyphs[static_cast<unsigned char>(characters[index])].advance;
    return width;
}

int DrawTextLine(HDC dc, int x, int y, const char* characters, int length) {
    DeviceContext* context = DeviceContextFromHandle(dc);
    int faceIndex = FaceOfDeviceContext(dc);
    const Face* face = FaceAt(faceIndex);
    if (!context || !face || !characters || length <= 0) return 0;
    int width = TextWidthInFace(faceIndex, characters, length);
    if (context->backgroundMode == OPAQUE) {
        RECT cell = {x, y, x + width, y + face->metrics.height};
        FillLogicalRect(context, cell, context->backgroundColour);
    }
    int pen = x;
    int baseline = y + face->metrics.ascent;
    for (int index = 0; index < length; ++index) {
        const Glyph& glyph = face->glyphs[static_cast<unsigned char>(characters[index])];
        int left = pen + glyph.left;
        int top = baseline - glyph.top;
        for (int row = 0; row < glyph.rows; ++row) {
            for (int column = 0; column < glyph.width; ++column) {
                if (glyph.ink[static_cast<std::size_t>(row * glyph.width + column)])
                    PutLogicalPixel(context, left + column, top + row, context->textColour);
            }
        }
        pen += glyph.advance;
    }
    return width;
}

void UnderlineCharacter(HDC dc, int x, int y, const char* characters, int length, int index) {
    DeviceContext* context = DeviceContextFromHandle(dc);
    int face = FaceOfDeviceContext(dc);
    if (!context || !characters || index < 0 || index >= length) return;
    int left = x + TextWidthInFace(face, characters, index);
    // One row below the baseline's row, one pixel short of the character's advance, as the platform draws it.
    int right = left + TextWidthInFace(face, characters + index, 1) - 1;
    int row = y + MetricsOfFace(face).ascent + 1;
    RECT line = {left, row, right, row + 1};
    FillLogicalRect(context, line, context->textColour);
}

// A negative count fails without an error code, as the platform does.
BOOL TextOutA(HDC dc, int x, int y, LPCSTR characters, int length) {
    if (!DeviceContextFromHandle(dc) || length < 0 || (length > 0 && !characters)) return FALSE;
    DrawTextLine(dc, x, y, characters, length);
    return TRUE;
}

BOOL GetTextExtentPoint32A(HDC dc, LPCSTR characters, int length, LPSIZE size) {
    if (!DeviceContextFromHandle(dc) || !size || length < 0 || (length > 0 && !characters)) return FALSE;
    int face = FaceOfDeviceContext(dc);
    size->cx = TextWidthInFace(face, characters, length);
    size->cy = MetricsOfFace(face).height;
    return TRUE;
}

BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics) {
    if (!DeviceContextFromHandle(dc) || !metrics) return FALSE;
    int face = FaceOfDeviceContext(dc);
    const FaceMetrics& faceMetrics = MetricsOfFace(face);
    *metrics = TEXTMETRICA{};
    metrics->tmHeight = faceMetrics.height;
    metrics->tmAscent = faceMetrics.ascent;
    metrics->tmDescent = faceMetrics.descent;
    metrics->tmInternalLeading = faceMetrics.internalLeading;
    metrics->tmAveCharWidth = faceMetrics.averageWidth;
    metrics->tmMaxCharWidth = faceMetrics.maxWidth;
    metrics->tmWeight = faceMetrics.weight;
    metrics->tmDigitizedAspectX = 96;
    metrics->tmDigitizedAspectY = 96;
    metrics->tmFirstChar = static_cast<BYTE>(kFirstCharacter);
    metrics->tmLastChar = 0xFF;
    metrics->tmDefaultChar = kFaceFiles[face].defaultCharacter;
    metrics->tmBreakChar = ' ';
    metrics->tmPitchAndFamily = 0x21;  // FF_SWISS and TMPF_FIXED_PITCH, whose set bit means a variable pitch
    metrics->tmCharSet = 0;            // ANSI_CHARSET
    return TRUE;
}
