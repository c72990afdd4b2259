// One achievement in two roles: the pop-up that slides in at the top right
// when it is unlocked, stays a few seconds and fades out, and the tile of
// the achievements screen's list that flashes when clicked; and the small
// badge with only its icon. Both read the achievement's record from the
// achievements manager each time they draw.
//
// Over the card table a pop-up rests below the seats' icons and names it
// would cover and slides in from the right edge, so it never passes over
// them; a pop-up made while another shows waits, hidden, until that one is
// gone. Its words are light on the dark plate for as long as it shows: the
// title as it slides in and rests, the description until it has faded.
#pragma once

#include "UIAnim.h"

#include <array>
#include <cstdint>
#include <string>

struct TAchieveRec;

class TUIAchievement : public TUIAnim {
public:
    // Lengths of the pop-up's phases 1 to 5 in seconds (8 s in all); phase
    // 6 follows them.
    static constexpr std::array<float, 5> kPhaseLengths = {1.3f, 0.6f, 2.5f, 3.0f, 0.6f};
    static constexpr float kClickFlash = 0.6f;

    TUIAchievement(int32_t id, TGUIWindow* parent, const TQZRect& rect, bool popup);
    static TUIAchievement* Create(int32_t id, TGUIWindow* parent, const TQZRect& rect, bool popup);

    void Click() override;
    void Update() override;
    bool Arrange() override;
    void Draw(const TQZRect& rect) override;

    // 0 while a pop-up waits for the one before it.
    int32_t Phase() const;
    float PhaseProgress() const;
    // How opaque the plate (and its words) are drawn now: rising through the
    // slide in, falling through the fade.
    uint8_t PlateAlpha() const;
    // The time its phases follow, in seconds (its stopwatch's).
    virtual float Now() const { return ElapsedSeconds(); }
    bool Waiting() const { return waiting_; }
    // Where a pop-up comes to rest (its top-left in its parent), and where
    // it stands when p (0 to 1) of its slide in is done.
    TQZPoint RestPoint() const;
    TQZPoint SlidePoint(double p) const;
    // The colour of the title and the description for the plate's colour c.
    static TQZColour WordsColour(TQZColour c) { return (c & 0xFF000000u) | 0xFFFFFFu; }

    // Where a pop-up's words stand now (screen): the title's or the
    // description's line, centred on the plate right of the icon; empty
    // when it writes none.
    TQZRect WordsBox();
    // How the last frame drew it: its phase, the plate's alpha and where its
    // words stood (a record of the frame, taken after the frame, must not
    // read the clock again).
    struct TDrawn {
        int32_t phase = 0;
        uint8_t alpha = 0;
        TQZRect words;
    };
    const TDrawn& LastDrawn() const { return drawn_; }
    // What the plate writes: "Hidden" for a hidden achievement still locked.
    std::string TitleText() const;
    std::string DescriptionText() const;

    int32_t AchievementId() const { return achievementId_; }
    bool Popup() const { return popup_; }
    int32_t StackIndex() const { return stackIndex_; }
    float ClickTime() const { return clickTime_; }

protected:
    // The title (phases 1 to 3) or the description (phases 4 and 5).
    virtual void DrawWords(const TQZRect& rect, int32_t phase, TQZColour c);

private:
    int32_t RestX() const;
    // Seconds since the pop-up began to show.
    float ShownFor() const { return Now() - shownAt_; }
    // An earlier pop-up is still in the same parent.
    bool AnotherBefore() const;
    void DrawPlate(const TQZRect& rect, TQZColour colour);

    int32_t achievementId_;
    bool popup_;
    bool smoked_ = false;
    bool sounded_ = false;
    float clickTime_ = 0;
    int32_t stackIndex_ = 0;
    bool waiting_ = false;
    float shownAt_ = 0;
    TDrawn drawn_;
};

class TUIAchievementImage : public TGUIWindow {
public:
    TUIAchievementImage(int32_t id, TGUIWindow* parent, const TQZRect& rect);
    void Draw(const TQZRect& rect) override;
    int32_t achievementId;
};

// The achievement's record by id from the manager; nullptr without one.
const TAchieveRec* AchievementRecord(int32_t id);
// The icon's 64 x 64 cell in the icon sheets: unlocked from texture 22,
// locked from texture 27.
int32_t AchievementIconTexture(const TAchieveRec& r);
TQZRect AchievementIconCell(const TAchieveRec& r);
