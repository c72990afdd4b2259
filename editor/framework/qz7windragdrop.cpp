/*
 * Carries a drag from the window's drop-target callbacks to the owning TQZDragDrop. DragEnter
 * decides once per drag whether the drag is taken. DragOver and Drop test each point against the
 * owner's target rectangle and update the owner's inside flag and handlers. The owner registers
 * its target on construction and revokes it on destruction.
 */
#include "qz7windragdrop.h"

#include "osWindow.h"

namespace {
constexpr TQZRect kAnywhere{-8192, -8192, 8192, 8192};
}  // namespace

bool TQZDropTarget::InTarget(TQZPoint p) const
{
    const TQZRect& r = owner_->targetRect;
    // Half-open: a point on the right or bottom edge is outside the target.
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

int32_t TQZDropTarget::DragEnter(const std::vector<std::string>&, bool offersFiles, TQZPoint)
{
    // Decided once per drag; while false, DragOver and Drop refuse everything until the next
    // DragEnter.
    accepts = enabled && offersFiles;
    owner_->inside = accepts;
    if (!accepts) return QZDROPEFFECT_NONE;
    if (TQZWindow* w = owner_->Window()) plat::os::FocusWindow(w->Handle());
    if (owner_->onEnter) owner_->onEnter();
    return QZDROPEFFECT_COPY;
}

int32_t TQZDropTarget::DragOver(TQZPoint p)
{
    point = p;
    if (!accepts || !InTarget(p)) {
        // Moved off the target: what it showed as the drop's place goes.
        if (overTarget_ && owner_->onLeave) owner_->onLeave();
        overTarget_ = false;
        return QZDROPEFFECT_NONE;
    }
    overTarget_ = true;
    if (owner_->onOver) owner_->onOver(p);
    return QZDROPEFFECT_COPY;
}

void TQZDropTarget::DragLeave()
{
    point = {0, 0};
    overTarget_ = false;
    // onLeave runs here even when DragOver has already reported leaving the rectangle.
    if (owner_->onLeave) owner_->onLeave();
    owner_->inside = false;
}

int32_t TQZDropTarget::Drop(const std::vector<std::string>& files, TQZPoint p)
{
    point = p;
    // A drop where the drag was refused is no drop: the drag just leaves,
    // as a window system that honours the refusal would have it.
    if (accepts && !files.empty() && InTarget(p)) {
        accepts = false;
        overTarget_ = false;
        if (owner_->onDrop) owner_->onDrop(p, files);
        owner_->inside = false;
        return QZDROPEFFECT_COPY;
    }
    accepts = false;
    // A refused drag never set inside, so it ends without onLeave.
    if (owner_->inside) DragLeave();
    return QZDROPEFFECT_NONE;
}

TQZDragDrop::TQZDragDrop(TQZWindow* window, const TQZRect& rect)
    : targetRect(rect == TQZRect{} ? kAnywhere : rect), window_(window), target_(std::make_unique<TQZDropTarget>(this))
{
    registered_ = window_ && window_->RegisterDragDrop(target_.get());
}

TQZDragDrop::~TQZDragDrop()
{
    // Revoked only while this target is still the window's, so a target registered since then is
    // left alone.
    if (registered_ && window_ && window_->DropTarget() == target_.get()) window_->RevokeDragDrop();
}
