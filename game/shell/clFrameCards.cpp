#include "clFrameCards.h"

#include "UIGameBoard.h"
#include "mgrStates.h"
#include "qz7direct3d.h"
#include "sgCapture.h"
#include "sgDevice.h"
#include "stateTable.h"

#include <cstdio>
#include <sstream>

std::string TFrameCards::Line(int64_t frame)
{
    auto* table = StateEngine ? dynamic_cast<TStateTable*>(StateEngine->Current()) : nullptr;
    const TUIGameBoard* board = table ? table->Board() : nullptr;
    if (!board || board->DrawRecord().Frames() == lastBoardFrame_) return {};
    lastBoardFrame_ = board->DrawRecord().Frames();
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06lld", static_cast<long long>(frame));
    std::ostringstream line;
    line << name;
    for (const TDrawnCard& d : board->DrawRecord().Cards())
        line << ' ' << d.card << ':' << d.by << ':' << d.rect.left << ',' << d.rect.top;
    return line.str();
}

void TFrameCards::FrameDrawn()
{
    const std::string folder = plat::softgpu::FrameCaptureFolder();
    if (folder.empty()) return;
    TQZDirect3DDevice* d3d = Direct3DDevice();
    const int64_t presents = d3d && d3d->Device() ? d3d->Device()->PresentCount() : 0;
    if (presents == lastPresent_) return;  // nothing was shown
    lastPresent_ = presents;
    const std::string line = Line(presents);
    if (line.empty()) return;
    // A developer aid: a line that cannot be written is skipped.
    const std::string file = folder + (folder.back() == '/' ? "" : "/") + "cards.txt";
    if (std::FILE* f = std::fopen(file.c_str(), "ab")) {
        std::fputs((line + "\n").c_str(), f);
        std::fclose(f);
    }
}
