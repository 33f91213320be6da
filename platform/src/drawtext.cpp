// DrawTextA: mnemonic prefixes, paragraphs and word breaks, tabs, alignment and clipping, in the layer's faces.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "gdi_internal.h"
#include "text_internal.h"
#include "unsupported_internal.h"

// DrawTextA: the text is stripped of its mnemonic prefixes, cut into paragraphs at line breaks, paragraphs into
// lines (with DT_WORDBREAK), and each line drawn in pieces between its tabs. Where the documentation leaves the
// details open, they follow what the platform was seen to do with these faces.
namespace {

struct VisibleText {
    std::string characters;
    std::vector<bool> underlined;
};

// "&x" marks x as the mnemonic and "&&" is a literal '&'; a '&' that ends the text shows as itself.
VisibleText StripPrefixes(const char* characters, int length, bool prefixes) {
    VisibleText visible;
    for (int index = 0; index < length; ++index) {
        bool underline = false;
        if (prefixes && characters[index] == '&' && index + 1 < length) {
            ++index;
            underline = characters[index] != '&';
        }
        visible.characters.push_back(characters[index]);
        visible.underlined.push_back(underline);
    }
    return visible;
}

struct LineLayout {
    const std::string* characters;
    int face;
    bool expandTabs;
    int tabWidth;
    int maxWidth;
};

char At(const LineLayout& layout, int index) { return (*layout.characters)[static_cast<std::size_t>(index)]; }

bool IsTab(const LineLayout& layout, int index) { return layout.expandTabs && At(layout, index) == '\t'; }

// A blank ends a word; an unexpanded tab is one too.
bool IsBlank(const LineLayout& layout, int index) {
    return At(layout, index) == ' ' || (!layout.expandTabs && At(layout, index) == '\t');
}

int CharacterWidth(const LineLayout& layout, int index) {
    return TextWidthInFace(layout.face, layout.characters->data() + index, 1);
}

int NextTabStop(const LineLayout& layout, int pen) { return (pen / layout.tabWidth + 1) * layout.tabWidth; }

// The width of characters [start, end) drawn from one line's start, tabs going to the next stop.
int LineWidth(const LineLayout& layout, int start, int end) {
    int width = 0;
    for (int index = start; index < end; ++index)
        width = IsTab(layout, index) ? NextTabStop(layout, width) : width + CharacterWidth(layout, index);
    return width;
}

struct TextLine {
    int start;
    int end;
};

struct LineBreak {
    int end;          // the line is [start, end)
    int next;         // where the next line starts
    bool afterBlank;  // the line was cut after a blank that it still holds
};

// Where a line that starts at start in a paragraph ending at end is cut to fit layout.maxWidth. The line is built
// piece by piece between tabs, and only the piece that overflows is cut: after the last blank or hyphen in it, or
// else after the whole overflowing word, which then sticks out. A piece that starts right of the edge fits whole.
LineBreak BreakLine(const LineLayout& layout, int start, int end) {
    int pen = 0;
    int pieceStart = start;
    while (true) {
        int pieceEnd = pieceStart;
        while (pieceEnd < end && !IsTab(layout, pieceEnd)) ++pieceEnd;
        int available = layout.maxWidth - pen;
        int fit = pieceStart;
        if (available < 0) {
            fit = pieceEnd;
        } else {
            for (int width = 0; fit < pieceEnd && width + CharacterWidth(layout, fit) <= available; ++fit)
                width += CharacterWidth(layout, fit);
        }
        if (fit == pieceEnd) {
            if (pieceEnd == end) return {end, end, false};
            pen = NextTabStop(layout, pen + LineWidth(layout, pieceStart, pieceEnd));
            pieceStart = pieceEnd + 1;
            continue;
        }
        if (IsBlank(layout, fit)) return {fit, fit + 1, false};  // the blank that does not fit goes
        for (int cut = fit; cut > pieceStart; --cut) {
            if (IsBlank(layout, cut - 1)) return {cut, cut, true};
            if (At(layout, cut - 1) == '-') return {cut, cut, false};
        }
        int wordEnd = fit;
        while (wordEnd < end && !IsBlank(layout, wordEnd) && !IsTab(layout, wordEnd)) ++wordEnd;
        return {wordEnd, wordEnd < end && IsBlank(layout, wordEnd) ? wordEnd + 1 : wordEnd, false};
    }
}

// Every line of the text. A carriage return, a line feed, or the two in either order end a paragraph; a break at
// the very end adds no empty line. Centred and right-aligned lines cut after a blank leave that blank out.
std::vector<TextLine> LayOutLines(const LineLayout& layout, UINT format) {
    std::vector<TextLine> lines;
    int length = static_cast<int>(layout.characters->size());
    if (format & DT_SINGLELINE) {
        lines.push_back({0, length});
        return lines;
    }
    bool aligned = (format & (DT_CENTER | DT_RIGHT)) != 0;
    int start = 0;
    while (start < length) {
        int end = start;
        while (end < length && At(layout, end) != '\n' && At(layout, end) != '\r') ++end;
        if (!(format & DT_WORDBREAK)) {
            lines.push_back({start, end});
        } else {
            int lineStart = start;
            do {
                LineBreak cut = BreakLine(layout, lineStart, end);
                lines.push_back({lineStart, cut.afterBlank && aligned ? cut.end - 1 : cut.end});
                lineStart = cut.next;
            } while (lineStart < end);
        }
        if (end < length) {
            char first = At(layout, end++);
            if (end < length && (At(layout, end) == '\n' || At(layout, end) == '\r') && At(layout, end) != first) ++end;
        }
        start = end;
    }
    return lines;
}

// Draws one laid-out line in pieces between its tabs (the gaps a tab leaves are not filled); its mnemonic is the
// last prefixed character of the line, and it is underlined only when it comes before the line's first tab.
void DrawLaidOutLine(HDC dc, int x, int y, const VisibleText& visible, const LineLayout& layout, const TextLine& line) {
    int mnemonic = -1;
    for (int index = line.start; index < line.end; ++index) {
        if (visible.underlined[static_cast<std::size_t>(index)]) mnemonic = index;
    }
    int pieceStart = line.start;
    int pen = x;
    bool firstPiece = true;
    for (int index = line.start; index <= line.end; ++index) {
        bool atTab = index < line.end && IsTab(layout, index);
        if (index < line.end && !atTab) continue;
        const char* piece = visible.characters.data() + pieceStart;
        int pieceLength = index - pieceStart;
        DrawTextLine(dc, pen, y, piece, pieceLength);
        if (firstPiece && mnemonic >= pieceStart && mnemonic < index)
            UnderlineCharacter(dc, pen, y, piece, pieceLength, mnemonic - pieceStart);
        pen += TextWidthInFace(layout.face, piece, pieceLength);
        if (atTab) pen = x + NextTabStop(layout, pen - x);
        pieceStart = index + 1;
        firstPiece = false;
    }
}

RECT IntersectionOf(const RECT& a, const RECT& b) {
    RECT result = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                   std::min(a.bottom, b.bottom)};
    if (result.right < result.left) result.right = result.left;
    if (result.bottom < result.top) result.bottom = result.top;
    return result;
}

// The formats laid out here; the ellipses, edit-control and tab-stop formats and the rest are not.
constexpr UINT kKnownFormats = DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM | DT_WORDBREAK | DT_SINGLELINE |
                               DT_EXPANDTABS | DT_NOCLIP | DT_CALCRECT | DT_NOPREFIX | DT_HIDEPREFIX;

}  // namespace

int DrawTextA(HDC dc, LPCSTR characters, int length, LPRECT rect, UINT format) {
    if (format & ~kKnownFormats) {
        Unsupported("DrawTextA format", format & ~kKnownFormats);
        return 0;
    }
    DeviceContext* context = DeviceContextFromHandle(dc);
    if (!context || !rect || !characters || length == 0) return 0;
    if (length < 0) length = static_cast<int>(std::strlen(characters));  // every negative count as -1
    int face = FaceOfDeviceContext(dc);
    const FaceMetrics& metrics = MetricsOfFace(face);
    if (length == 0) {
        // An empty text still answers one line's height; its calculated box has no width, and no height either
        // unless it is a single line.
        if (format & DT_CALCRECT) {
            rect->right = rect->left;
            rect->bottom = rect->top + (format & DT_SINGLELINE ? metrics.height : 0);
        }
        return metrics.height;
    }
    // DT_HIDEPREFIX is not honoured: the platform underlines the mnemonic all the same.
    VisibleText visible = StripPrefixes(characters, length, !(format & DT_NOPREFIX));
    LineLayout layout = {&visible.characters, face, (format & DT_EXPANDTABS) != 0,
                         8 * std::max(metrics.averageWidth, 1), rect->right - rect->left};
    std::vector<TextLine> lines = LayOutLines(layout, format);

    int top = rect->top;
    if ((format & DT_SINGLELINE) && (format & DT_VCENTER))
        top = rect->top + (rect->bottom - rect->top) / 2 - metrics.height / 2;
    else if ((format & DT_SINGLELINE) && (format & DT_BOTTOM))
        top = rect->bottom - metrics.height;
    // The answer is where the text's bottom lies below the rectangle's top.
    int answer = top - rect->top + static_cast<int>(lines.size()) * metrics.height;

    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const TextLine& line : lines) widest = std::max(widest, LineWidth(layout, line.start, line.end));
        rect->right = rect->left + widest;
        rect->bottom = rect->top + answer;
        return answer;
    }

    RECT savedClip = context->clip;
    if (!(format & DT_NOCLIP)) {
        RECT inFramebuffer = {rect->left + context->origin.x, rect->top + context->origin.y,
                              rect->right + context->origin.x, rect->bottom + context->origin.y};
        context->clip = IntersectionOf(context->clip, inFramebuffer);
    }
    int y = top;
    for (const TextLine& line : lines) {
        int width = LineWidth(layout, line.start, line.end);
        int x = rect->left;
        if (format & DT_CENTER)
            x = (rect->left + rect->right - width) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - width;
        DrawLaidOutLine(dc, x, y, visible, layout, line);
        y += metrics.height;
    }
    context->clip = savedClip;
    return answer;
}
