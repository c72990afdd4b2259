// The room a message box has: its text measured in the face the X11 box
// draws it with, and no wider or taller than its screen and the window it
// belongs to, which the box is centred over.
#include "osBoxText.h"
#include "osWindowBackEnd.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <memory>

namespace plat::os::detail {
namespace {
// The face the box asks the X server for (a 12-point medium upright one).
constexpr const char* kBoxFont = "-*-*-medium-r-normal--*-120-*-*-*-*-*-*";
// Without it: a width no character of such a face exceeds on average.
constexpr int32_t kFallbackCharWidth = 10;
constexpr int32_t kFallbackLineHeight = 16;
// The box's own margins: the text starts a line height in from each side;
// the title, the space before the buttons and the buttons take about six
// line heights. A little more is kept free for the frame around it.
constexpr int32_t kSideMargins = 2;
constexpr int32_t kOtherLines = 6;
constexpr int32_t kFrame = 24;
constexpr int32_t kMinLines = 3;

struct BoxFace {
    Display* display = nullptr;
    XFontSet fonts = nullptr;
    ~BoxFace()
    {
        if (fonts) XFreeFontSet(display, fonts);
        if (display) XCloseDisplay(display);
    }
    int32_t Width(std::string_view s) const
    {
        if (!fonts) return int32_t(s.size()) * kFallbackCharWidth;
        XRectangle ink{}, logical{};
        Xutf8TextExtents(fonts, s.data(), int(s.size()), &ink, &logical);
        return logical.width;
    }
    int32_t LineHeight() const
    {
        if (!fonts) return kFallbackLineHeight;
        XRectangle ink{}, logical{};
        Xutf8TextExtents(fonts, "Ay", 2, &ink, &logical);
        return logical.height + 2;  // the box adds two between lines
    }
};

std::unique_ptr<BoxFace> OpenBoxFace()
{
    auto face = std::make_unique<BoxFace>();
    face->display = XOpenDisplay(nullptr);
    if (!face->display) return face;
    char** missing = nullptr;
    int missingCount = 0;
    char* fallback = nullptr;
    face->fonts = XCreateFontSet(face->display, kBoxFont, &missing, &missingCount, &fallback);
    if (missing) XFreeStringList(missing);
    return face;
}
}  // namespace

std::string FitBoxText(const std::string& text, const BoxOwner& owner)
{
    int32_t width = owner.screenWidth > 0 ? owner.screenWidth : 1024;
    int32_t height = owner.screenHeight > 0 ? owner.screenHeight : 768;
    if (owner.width > 0 && owner.height > 0) {
        // Centred over the window: as wide as the window and as the room on
        // the window's centre's nearer side of the screen allows.
        const int32_t centre = owner.x + owner.width / 2;
        const int32_t side = std::min(centre - owner.screenX, owner.screenX + width - centre);
        width = std::min(width, owner.width);
        if (side > 0) width = std::min(width, 2 * side);
        height = std::min(height, owner.height);
    }
    const std::unique_ptr<BoxFace> face = OpenBoxFace();
    const int32_t line = face->LineHeight();
    BoxTextRoom room;
    // A twentieth kept free besides: the box may pick a face a little wider.
    room.width = std::max(line * 4, width * 19 / 20 - kSideMargins * line - kFrame);
    room.maxLines = std::max(kMinLines, (height - kFrame) / line - kOtherLines);
    return WrapBoxText(text, room, [&face](std::string_view s) { return face->Width(s); });
}

}  // namespace plat::os::detail
