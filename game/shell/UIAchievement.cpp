/*
 * Draws achievements as pop-ups, as list tiles and as icon badges, reading each achievement's
 * record anew on every draw. A pop-up's life is a timeline: Now minus the moment it left waiting
 * is cut by kPhaseLengths into phases 1 to 6. Update moves the pop-up, plays its sound and raises
 * its smoke according to the phase. Draw layers the plate, icon, progress bar, glint, words and
 * shadow using the same phase. RestPoint keeps a pop-up off the table's seats. Pop-ups queue in
 * their parent's child order: each one waits, hidden, while AnotherBefore finds an earlier pop-up
 * there.
 */
#include "UIAchievement.h"

#include "UIAnimSmoke.h"
#include "UIGameBoard.h"
#include "UILabel.h"
#include "UIPlayerIcon.h"
#include "UITheme.h"
#include "mgrAchievements.h"
#include "mgrStates.h"
#include "stateTable.h"
#include "qz7fonts.h"
#include "qz7texture.h"
#include "qz7video.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
constexpr int32_t kPlateTexture = 21, kIconsUnlocked = 22, kGlintTexture = 23, kIconsLocked = 27;
constexpr int32_t kPlateHeight = 49;
constexpr int32_t kSoundClick = 5, kSoundArrive = 6;
constexpr int32_t kPopupRight = 10, kPopupTop = 30;
// The glint passes under the words: brighter, it would leave white words
// too little contrast where it passes.
constexpr TQZColour kGlintColour = 0x30FFFF80;
// Between a pop-up and a seat's icon or name above it.
constexpr int32_t kSeatGap = 6;

bool Unlocked(const TAchieveRec& r) { return r.progress >= r.target; }
// A hidden achievement shows its real title and description once it is unlocked.
bool Hidden(const TAchieveRec& r) { return r.kind == "hidden" && !Unlocked(r); }

// The icons and names of the seats of the card table on screen (screen
// rectangles); none when no table shows.
std::vector<TQZRect> SeatsShown()
{
    // Seats are collected only while the current state is a card table whose board is visible,
    // giving up to two rectangles per seat: one for its visible icon and one for its visible name.
    auto* table = StateEngine ? dynamic_cast<TStateTable*>(StateEngine->Current()) : nullptr;
    const TUIGameBoard* board = table ? table->Board() : nullptr;
    std::vector<TQZRect> seats;
    if (!board || !board->IsVisible()) return seats;
    for (TSeat s = 1; s <= 4; ++s) {
        if (const TUIPlayerIcon* icon = board->PlayerIcon(s); icon && icon->IsVisible())
            seats.push_back(icon->GetScreenRect());
        if (const TUILabel* name = board->NameLabel(s); name && name->IsVisible()) seats.push_back(name->GetScreenRect());
    }
    return seats;
}
}  // namespace

const TAchieveRec* AchievementRecord(int32_t id) { return Achievements ? Achievements->FindAchievementById(id) : nullptr; }

int32_t AchievementIconTexture(const TAchieveRec& r) { return Unlocked(r) ? kIconsUnlocked : kIconsLocked; }

TQZRect AchievementIconCell(const TAchieveRec& r)
{
    // Icon (2, 1), for example, is the cell {128, 64, 192, 128}.
    return {r.icon.x * 64, r.icon.y * 64, r.icon.x * 64 + 64, r.icon.y * 64 + 64};
}

// ---------------------------------------------------------------- TUIAchievement

TUIAchievement::TUIAchievement(int32_t id, TGUIWindow* parent, const TQZRect& rect, bool popup)
    : TUIAnim(parent), achievementId_(id), popup_(popup)
{
    commandId = id;
    clickThrough = true;
    blocking = false;  // the game goes on under a pop-up
    mouseEnabled = !popup;
    SetBounds(rect);
    // Counts the pop-ups already in the parent. The a != this test keeps the count right whether
    // or not this one is already among the parent's children.
    if (popup && parent)
        for (int32_t i = 1; i <= parent->ChildCount(); ++i)
            if (auto* a = dynamic_cast<TUIAchievement*>(parent->GetChild(i)); a && a != this && a->popup_) ++stackIndex_;
    // Pop-ups show one at a time: this one waits for those before it.
    waiting_ = stackIndex_ > 0;
    if (waiting_) SetVisible(false);
    // Drawn before its first update: already where it slides in from.
    if (popup) MoveTo(SlidePoint(0.0));
}

TQZPoint TUIAchievement::SlidePoint(double p) const
{
    // Down from above the top edge; over the card table, in from the right
    // edge at its resting height, clear of the seats above.
    const TQZPoint rest = RestPoint();
    const int32_t h = GetHeight(), w = GetParent() ? GetParent()->GetWidth() : 0;
    // With no seat pushing it down, it drops in from above. For h = 49, p = 0 gives y = -49, just
    // out of view, and p = 1 gives y = 30.
    if (rest.y == kPopupTop) return {rest.x, int32_t(std::lround((h + kPopupTop) * p)) - h};
    // Pushed down by a seat, it comes in from the right instead. p = 0 puts its left edge at the
    // parent's width, and p = 1 puts it at rest.x.
    return {w - int32_t(std::lround((w - rest.x) * p)), rest.y};
}

// The parent's child order is the queue: this returns true while any pop-up comes before this one
// in it.
bool TUIAchievement::AnotherBefore() const
{
    const TGUIWindow* parent = GetParent();
    for (int32_t i = 1; parent && i <= parent->ChildCount(); ++i) {
        const auto* a = dynamic_cast<const TUIAchievement*>(parent->GetChild(i));
        if (a == this) return false;
        if (a && a->popup_) return true;
    }
    return false;
}

TUIAchievement* TUIAchievement::Create(int32_t id, TGUIWindow* parent, const TQZRect& rect, bool popup)
{
    return NewWindow<TUIAchievement>(id, parent, rect, popup);
}

void TUIAchievement::Click()
{
    TUIAnim::Click();
    clickTime_ = Now();
    UIPlaySound(kSoundClick);
}

int32_t TUIAchievement::Phase() const
{
    // A tile stays in phase 3 and is in phase 2 only while its click flash runs.
    if (!popup_) return clickTime_ > 0 ? 2 : 3;
    if (waiting_) return 0;
    const float t = ShownFor();
    float end = 0;
    // The phase ends fall at 1.3, 1.9, 4.4, 7.4 and 8.0 s. At t = 2.0 the pop-up is in phase 3,
    // and from 8.0 on it is in phase 6.
    for (size_t i = 0; i < kPhaseLengths.size(); ++i) {
        end += kPhaseLengths[i];
        if (t < end) return int32_t(i) + 1;
    }
    return 6;
}

float TUIAchievement::PhaseProgress() const
{
    // A tile's progress runs unclamped from the click; Update ends the flash once kClickFlash has
    // passed.
    if (!popup_) return clickTime_ > 0 ? (Now() - clickTime_) / 0.8f : 0.0f;
    if (waiting_) return 0.0f;
    const float t = ShownFor();
    float start = 0;
    for (float length : kPhaseLengths) {
        // The fraction of the current phase that is done. At t = 2.0, phase 3 started at 1.9 and
        // lasts 2.5 s, giving 0.04.
        if (t < start + length) return std::clamp((t - start) / length, 0.0f, 1.0f);
        start += length;
    }
    return 1.0f;
}

uint8_t TUIAchievement::PlateAlpha() const
{
    const int32_t phase = Phase();
    // Progress 0.5 gives lround(127.5) = 128, so the plate is half opaque halfway through the
    // slide or the fade.
    const long p = std::clamp<long>(std::lround(PhaseProgress() * 255), 0, 255);
    if (phase == 1) return uint8_t(p);
    if (phase == 5) return uint8_t(255 - p);
    return 255;
}

TQZRect TUIAchievement::WordsBox()
{
    const int32_t phase = Phase();
    if (!popup_ || phase < 1 || phase > 5) return {};
    // Uses the same fonts, text and area that DrawWords gives a pop-up, so the box matches what is
    // written.
    TQZFont* font = UIFont(phase <= 3 ? UIFONT_BUTTON : UIFONT_SMALL);
    if (!font) return {};
    const std::string text = phase <= 3 ? TitleText() : DescriptionText();
    const TQZRect r = GetScreenRect();
    const TQZRect area{r.left + 38, r.top, r.right - 8, r.bottom};
    // The width is capped to the area, so a long text's box ends at the area's edges.
    const int32_t w = std::min(font->TextWidth(text), area.Width()), h = std::min(font->LineHeight(), area.Height());
    const int32_t x = area.left + (area.Width() - w) / 2, y = area.top + (area.Height() - h) / 2;
    return {x, y, x + w, y + h};
}

std::string TUIAchievement::TitleText() const
{
    const TAchieveRec* r = AchievementRecord(achievementId_);
    return !r ? std::string() : Hidden(*r) ? "Hidden" : r->title;
}

std::string TUIAchievement::DescriptionText() const
{
    const TAchieveRec* r = AchievementRecord(achievementId_);
    return !r ? std::string() : Hidden(*r) ? "Hidden" : r->description;
}

int32_t TUIAchievement::RestX() const
{
    const TGUIWindow* parent = GetParent();
    return (parent ? parent->GetWidth() : 0) - GetWidth() - kPopupRight;
}

TQZPoint TUIAchievement::RestPoint() const
{
    const int32_t x = RestX();
    const TGUIWindow* parent = GetParent();
    const TQZRect origin = parent ? parent->GetScreenRect() : TQZRect{};
    int32_t y = kPopupTop;
    const std::vector<TQZRect> seats = SeatsShown();
    // Down past every seat's icon or name the plate would cover.
    for (bool moved = true; moved;) {
        moved = false;
        const TQZRect plate{origin.left + x, origin.top + y, origin.left + x + GetWidth(), origin.top + y + GetHeight()};
        for (const TQZRect& seat : seats)
            if (RectsIntersect(plate, seat)) {
                y = seat.bottom - origin.top + kSeatGap;
                moved = true;
                break;
            }
    }
    return {x, y};
}

void TUIAchievement::Update()
{
    TUIAnim::Update();
    // A tile only times its click flash and keeps frames coming while it lasts.
    if (!popup_) {
        if (clickTime_ > 0 && Now() - clickTime_ >= kClickFlash) clickTime_ = 0;
        if (clickTime_ > 0) UIRequestFrames();
        return;
    }
    if (waiting_) {
        if (AnotherBefore()) return;
        waiting_ = false;
        // The timeline starts here, when the pop-up leaves the queue, not when it was made.
        shownAt_ = Now();
        SetVisible(true);
    }
    UIRequestFrames();
    // Worked out every frame, so the pop-up follows the seats as they appear or move.
    const TQZPoint rest = RestPoint();
    switch (Phase()) {
        case 1: {
            // Eased with sin(p·π/2): the slide starts fast and slows as it arrives. Halfway
            // through the phase it has covered 0.71 of its way.
            MoveTo(SlidePoint(std::sin(PhaseProgress() * M_PI / 2)));
            if (!sounded_) {
                sounded_ = true;
                UIPlaySound(kSoundArrive);
            }
            break;
        }
        case 2:
        case 3:
            MoveTo(rest);
            if (!smoked_) {
                smoked_ = true;
                // Raised once, 10 px wider than the plate on each side, and only when the parent
                // is an animation host.
                if (auto* host = dynamic_cast<TUIAnimHost*>(GetParent())) {
                    const TQZRect r = GetRect();
                    NewWindow<TUIAnimSmoke>(host, 0, TQZRect{r.left - 10, r.top - 10, r.right + 10, r.bottom + 10});
                }
            }
            break;
        case 4:
        case 5: MoveTo(rest); break;
        case 6:
            // The pop-up marks itself finished and hidden once its 8 s are over.
            finished = true;
            SetVisible(false);
            break;
        default: break;
    }
}

bool TUIAchievement::Arrange()
{
    // A change of layout puts a pop-up straight at its rest point, whatever phase it is in.
    if (popup_) MoveTo(RestPoint());
    return true;
}

void TUIAchievement::DrawPlate(const TQZRect& rect, TQZColour colour)
{
    TQZTexture* plate = UITexture(kPlateTexture);
    if (!plate) return;
    const int32_t tw = plate->GetWidth();
    // A plate exactly as wide as the texture is drawn in one piece.
    if (rect.Width() == tw) {
        plate->DrawPart({0, 0, tw, kPlateHeight}, rect, colour);
        return;
    }
    // The ends at their size, the middle stretched between them.
    plate->DrawPart({0, 0, 64, kPlateHeight}, {rect.left, rect.top, rect.left + 64, rect.bottom}, colour);
    plate->DrawPart({64, 0, tw - 64, kPlateHeight}, {rect.left + 64, rect.top, rect.right - 64, rect.bottom}, colour);
    plate->DrawPart({tw - 64, 0, tw, kPlateHeight}, {rect.right - 64, rect.top, rect.right, rect.bottom}, colour);
}

void TUIAchievement::Draw(const TQZRect& rect)
{
    const TAchieveRec* r = AchievementRecord(achievementId_);
    if (!r) return;
    const int32_t phase = Phase();
    const float progress = PhaseProgress();
    const uint8_t alpha = PlateAlpha();
    const TQZColour c = (TQZColour(alpha) << 24) | 0xFFFFFF;
    // Recorded before drawing, from the same reads the frame uses, so LastDrawn matches what was
    // drawn.
    if (popup_) drawn_ = {phase, alpha, WordsBox()};

    DrawPlate(rect, c);
    if (phase == 1)
        if (TQZTexture* plate = UITexture(kPlateTexture)) {
            const int32_t cx = (rect.left + rect.right) / 2;
            plate->DrawPart({0, 64, plate->GetWidth(), 64 + kPlateHeight}, {cx - 128, rect.top, cx + 128, rect.bottom},
                            (TQZColour(alpha / 2) << 24) | 0xFFFFFF);
        }
    if (TQZTexture* icons = UITexture(AchievementIconTexture(*r)))
        icons->DrawPart(AchievementIconCell(*r), {rect.left + 6, rect.top + 6, rect.left + 38, rect.top + 38}, c);

    const int32_t width = rect.Width();
    if (!popup_ && !Unlocked(*r) && r->progress >= 1 && r->target > 0) {
        // Only for a locked tile with some progress. With width 300, progress 1 and target 4,
        // filled = 64 and the bar runs 64 px from 42 px in. Near the end the bar stops 10 px short
        // of the right edge.
        const int32_t filled = int32_t(std::lround(double(width - 46) * r->progress / r->target));
        const TQZRect bar{rect.left + 42, rect.top + 35, rect.right - 10 - std::max(0, width - filled - 52), rect.bottom - 8};
        UISetAdditiveBlending(true);
        UIFill(bar, 0x20FFFFFF);
        UISetAdditiveBlending(false);
    }
    TQZVideo* video = CurrentVideo();
    if ((phase == 2 || phase == 4) && video)
        if (TQZTexture* glint = UITexture(kGlintTexture)) {
            // f runs from 0 to 2 over the phase, so the glint crosses the plate in the first half
            // of the phase and is clipped away after that.
            const float f = progress * 2;
            const int32_t gx = rect.left + int32_t(std::lround(width * f));
            const int32_t gy = rect.bottom - int32_t(std::trunc(f * kPlateHeight));
            video->PushClip(rect);
            UISetAdditiveBlending(true);
            glint->DrawRotated(glint->GetRect(), {gx - 90, gy - 32, gx + 90, gy + 32}, kGlintColour, -progress);
            UISetAdditiveBlending(false);
            video->PopClip();
        }
    // Over the glint, which stays faint enough for light words to read.
    DrawWords(rect, phase, c);
    // A shadow 11 px deep lies under the plate, except while it slides in or fades out.
    if (phase != 1 && phase != 5 && video)
        video->FillGradient({rect.left, rect.bottom - 1, rect.right, rect.bottom + 10}, 0x80000000, QZGRADIENT_VERTICAL,
                            0x00000000);
}

void TUIAchievement::DrawWords(const TQZRect& rect, int32_t phase, TQZColour c)
{
    // Light on the dark plate, the title and the description alike: dark
    // words there would not read. They belong to the plate for its whole
    // life: the title slides in with it, the description fades out with it.
    const TQZColour words = WordsColour(c);
    if (phase >= 1 && phase <= 3)
        if (TQZFont* font = UIFont(UIFONT_BUTTON)) {
            const std::string title = TitleText();
            // A tile's title starts 48 px in, clear of its icon; a pop-up's starts 38 px in.
            if (popup_) font->DrawText({rect.left + 38, rect.top, rect.right - 8, rect.bottom}, title, 0x12, words);
            else font->DrawText({rect.left + 48, rect.top, rect.right - 8, rect.bottom}, title, 0x10, words);
        }
    if (phase == 4 || phase == 5)
        if (TQZFont* font = UIFont(UIFONT_SMALL))
            font->DrawText({rect.left + 38, rect.top, rect.right - 8, rect.bottom}, DescriptionText(), 0x12, words);
}

// ---------------------------------------------------------------- TUIAchievementImage

TUIAchievementImage::TUIAchievementImage(int32_t id, TGUIWindow* parent, const TQZRect& rect)
    : TGUIWindow(rect, parent, 0), achievementId(id)
{
}

void TUIAchievementImage::Draw(const TQZRect& rect)
{
    // The badge is drawn first, then the icon inset by 8 px on each side and fully opaque, taken
    // from the sheet that matches the achievement's state.
    UIDrawBadge(0, rect);
    const TAchieveRec* r = AchievementRecord(achievementId);
    if (!r) return;
    if (TQZTexture* icons = UITexture(AchievementIconTexture(*r)))
        icons->DrawPart(AchievementIconCell(*r), {rect.left + 8, rect.top + 8, rect.right - 8, rect.bottom - 8},
                        0xFFFFFFFF);
}
