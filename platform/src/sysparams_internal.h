// The desktop's metrics and colours as the layer's parts draw and lay out with them.
#pragma once

#include <windows.h>

// Frame sizes of the classic look, fixed here as the desktop's metrics.
constexpr int kCaptionHeight = 19;    // SM_CYCAPTION, its bottom line included
constexpr int kMenuBarHeight = 19;    // one line of menu bar
constexpr int kDialogFrameWidth = 3;  // SM_CXDLGFRAME
constexpr int kSizingFrameWidth = 4;  // SM_CXFRAME
constexpr int kEdgeWidth = 2;         // SM_CXEDGE
// SM_CXICON and SM_CYICON: LoadIconA gives, and DrawIcon draws, icons of this size.
constexpr int kIconSize = 32;

// The system colours there are, COLOR_SCROLLBAR to COLOR_INFOBK; a class brush of COLOR_x + 1 stands for one.
constexpr int kSystemColourCount = 25;

// The pixels of 4 horizontal and of 8 vertical dialog units in a face.
void BaseUnitsOfFace(int face, int* baseX, int* baseY);
