/*
 * Appends one line per newly shown frame to "cards.txt" in the frame-capture folder, naming each
 * card the current table's board drew, who drew it and its top-left corner. When an achievement
 * pop-up has reached phase 1 or later, it also appends a line to "popup.txt". FrameDrawn writes
 * only when the device's present count has moved past lastPresent_. Line then also requires the
 * board's draw record to have moved past lastBoardFrame_, so a frame without a board redraw writes
 * neither file.
 */
#include "clFrameCards.h"

#include "UIAchievement.h"
#include "UIGameBoard.h"
#include "mgrStates.h"
#include "qz7direct3d.h"
#include "sgCapture.h"
#include "sgDevice.h"
#include "stateTable.h"

#include <cstdio>
#include <sstream>

namespace {
// Frame 42 gives "frame_000042"; numbers past six digits just grow longer.
std::string FrameName(int64_t frame)
{
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06lld", static_cast<long long>(frame));
    return name;
}

TUIAchievement* PopupIn(TGUIWindow* w)
{
    if (!w || !w->IsVisible()) return nullptr;
    // The phase tested is the one last drawn, not the current one. The search is depth-first and
    // returns the first match in child order.
    if (auto* a = dynamic_cast<TUIAchievement*>(w); a && a->Popup() && a->LastDrawn().phase >= 1) return a;
    for (int32_t i = 1; i <= w->ChildCount(); ++i)
        if (TUIAchievement* a = PopupIn(w->GetChild(i))) return a;
    return nullptr;
}

void Append(const std::string& folder, const char* file, const std::string& line)
{
    // A developer aid: a line that cannot be written is skipped.
    const std::string path = folder + (folder.back() == '/' ? "" : "/") + file;
    // The file is reopened in append mode for every line, so lines from earlier frames and runs
    // are kept.
    if (std::FILE* f = std::fopen(path.c_str(), "ab")) {
        std::fputs((line + "\n").c_str(), f);
        std::fclose(f);
    }
}
}  // namespace

std::string TFrameCards::Line(int64_t frame)
{
    auto* table = StateEngine ? dynamic_cast<TStateTable*>(StateEngine->Current()) : nullptr;
    const TUIGameBoard* board = table ? table->Board() : nullptr;
    // Returning "" here also stops FrameDrawn from writing a pop-up line for this frame.
    if (!board || board->DrawRecord().Frames() == lastBoardFrame_) return {};
    lastBoardFrame_ = board->DrawRecord().Frames();
    std::ostringstream line;
    line << FrameName(frame);
    for (const TDrawnCard& d : board->DrawRecord().Cards())
        line << ' ' << d.card << ':' << d.by << ':' << d.rect.left << ',' << d.rect.top;
    return line.str();
}

std::string TFrameCards::PopupLine(int64_t frame)
{
    TUIAchievement* a = PopupIn(StateEngine ? StateEngine->RootWindow() : nullptr);
    if (!a) return {};
    // As the frame drew it.
    const TUIAchievement::TDrawn& d = a->LastDrawn();
    const TQZRect r = a->GetScreenRect(), words = d.words;
    std::ostringstream line;
    line << FrameName(frame) << ' ' << r.left << ' ' << r.top << ' ' << r.right << ' ' << r.bottom << ' ' << d.phase
         << ' ' << int32_t(d.alpha) << ' ' << words.left << ' ' << words.top << ' ' << words.right << ' ' << words.bottom;
    return line.str();
}

void TFrameCards::FrameDrawn()
{
    const std::string folder = plat::softgpu::FrameCaptureFolder();
    if (folder.empty()) return;
    TQZDirect3DDevice* d3d = Direct3DDevice();
    // With no device the count is 0, which equals the initial lastPresent_, so nothing is written.
    const int64_t presents = d3d && d3d->Device() ? d3d->Device()->PresentCount() : 0;
    if (presents == lastPresent_) return;  // nothing was shown
    lastPresent_ = presents;
    // The present count serves as the frame number in both files' lines.
    const std::string line = Line(presents);
    if (line.empty()) return;
    Append(folder, "cards.txt", line);
    // A pop-up line is written only for frames that also got a card line.
    if (const std::string popup = PopupLine(presents); !popup.empty()) Append(folder, "popup.txt", popup);
}
