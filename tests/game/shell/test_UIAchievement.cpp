// The achievement pop-up and list tile over the engine's achievements: the
// pop-ups' stacking and timing on a clock of the test's own, the hidden
// texts, and a tile's click.
#include "shellfixture.h"

#include "UIAchievement.h"
#include "UIAnimSmoke.h"
#include "clShellLinks.h"
#include "contrast.h"
#include "mgrAchievements.h"
#include "mgrVideo.h"
#include "qz7direct3d.h"
#include "qz7video.h"
#include "qz7videochoice.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace {

// The phases follow the test's clock instead of the stopwatch.
class TTimedAchievement : public TUIAchievement {
public:
    TTimedAchievement(int32_t id, TGUIWindow* parent, const TQZRect& rect, bool popup, const float* clock)
        : TUIAchievement(id, parent, rect, popup), clock_(clock)
    {
    }
    float Now() const override { return *clock_; }

private:
    const float* clock_;
};

// The same pop-up with its plate alone: what lies under its words.
class TPlateOnly : public TTimedAchievement {
public:
    using TTimedAchievement::TTimedAchievement;

protected:
    void DrawWords(const TQZRect&, int32_t, TQZColour) override {}
};

using vqtest::Contrast;

bool Near(uint32_t a, uint32_t b, int32_t within)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int32_t((a >> shift) & 0xFF) - int32_t((b >> shift) & 0xFF)) > within) return false;
    return true;
}

class AchievementWidgets : public shelltest::EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        root = NewRootWindow<TGUIWindow>(TQZRect{0, 0, 1280, 800}, nullptr, 0);
        host = NewWindow<TUIAnimHost>(root.get());
    }
    void TearDown() override
    {
        root.reset();
        EngineFixture::TearDown();
    }
    TTimedAchievement* Popup(int32_t id)
    {
        return NewWindow<TTimedAchievement>(id, host, TQZRect{220, 25, 660, 74}, true, &clock);
    }
    int32_t Count(bool smoke) const
    {
        int32_t n = 0;
        for (int32_t i = 1; i <= host->ChildCount(); ++i)
            n += smoke ? dynamic_cast<TUIAnimSmoke*>(host->GetChild(i)) != nullptr
                       : dynamic_cast<TUIAchievement*>(host->GetChild(i)) != nullptr;
        return n;
    }
    TGUIWindowPtr<TGUIWindow> root;
    TUIAnimHost* host = nullptr;
    float clock = 0;
};

}  // namespace

// Three achievements unlocked together: their pop-ups show one after
// another at the top right, each for eight seconds; the later ones wait,
// hidden, for the one before them to be gone.
TEST_F(AchievementWidgets, ThreePopupsShowOneAfterAnotherAtTheTopRight)
{
    TTimedAchievement* popups[] = {Popup(1), Popup(4), Popup(5)};
    const int32_t restX = 1280 - 440 - 10;
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(i, popups[i]->StackIndex());

    clock = 0.0f;  // just made: above the top edge
    host->UpdateTree();
    EXPECT_EQ(1, popups[0]->Phase());
    EXPECT_EQ(-49, popups[0]->GetRect().top);
    clock = 0.65f;  // sliding down
    host->UpdateTree();
    EXPECT_GT(popups[0]->GetRect().top, -49);
    EXPECT_LT(popups[0]->GetRect().top, 30);

    const struct {
        float time;
        int32_t phase;
    } phases[] = {{1.29f, 1}, {1.31f, 2}, {1.95f, 3}, {4.5f, 4}, {7.5f, 5}, {8.01f, 6}};
    for (const auto& p : phases) {
        clock = p.time;
        EXPECT_EQ(p.phase, popups[0]->Phase()) << p.time;
    }
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const float start = 8.02f * float(i);
        clock = start + 1.5f;
        host->UpdateTree();
        EXPECT_EQ(2, popups[i]->Phase());
        EXPECT_TRUE(popups[i]->IsVisible());
        EXPECT_EQ((TQZPoint{restX, 30}), (TQZPoint{popups[i]->GetRect().left, popups[i]->GetRect().top}));
        for (int32_t k = i + 1; k < 3; ++k) {
            EXPECT_TRUE(popups[k]->Waiting());
            EXPECT_EQ(0, popups[k]->Phase());
            EXPECT_FALSE(popups[k]->IsVisible());
        }
        EXPECT_EQ(1, Count(true)) << "one puff of smoke, for the pop-up showing";
        clock = start + 7.9f;
        host->UpdateTree();
        EXPECT_EQ(3 - i, Count(false)) << "still there before 8 s";
        clock = start + 8.01f;
        host->UpdateTree();  // finished and hidden
        host->UpdateTree();  // freed by the host; the next one begins
        EXPECT_EQ(2 - i, Count(false));
        for (int32_t k = 0; k < 10000 && Count(true) > 0; ++k) host->UpdateTree();  // the smoke clears
        ASSERT_EQ(0, Count(true));
    }
}

TEST_F(AchievementWidgets, AHiddenLockedAchievementShowsHiddenUntilUnlocked)
{
    const TAchieveRec* hidden = nullptr;
    for (int32_t i = 0; i < Achievements->GetAchievementCount() && !hidden; ++i)
        if (Achievements->GetAchievement(i)->kind == "hidden") hidden = Achievements->GetAchievement(i);
    ASSERT_NE(nullptr, hidden);
    const int32_t id = hidden->id;
    TUIAchievement* tile = TUIAchievement::Create(id, root.get(), TQZRect{10, 10, 350, 59}, false);
    EXPECT_EQ("Hidden", tile->TitleText());
    EXPECT_EQ("Hidden", tile->DescriptionText());
    Achievements->SetProgress(id, Achievements->FindAchievementById(id)->target);
    EXPECT_EQ(Achievements->FindAchievementById(id)->title, tile->TitleText());
    EXPECT_EQ(Achievements->FindAchievementById(id)->description, tile->DescriptionText());
    EXPECT_EQ(22, AchievementIconTexture(*Achievements->FindAchievementById(id)));
}

TEST_F(AchievementWidgets, AClickedTileSendsItsCommandAndFlashesForAMoment)
{
    auto* tile = NewWindow<TTimedAchievement>(1, root.get(), TQZRect{10, 10, 350, 59}, false, &clock);
    tile->commandId = 3;
    EXPECT_TRUE(tile->mouseEnabled);
    EXPECT_EQ(3, tile->Phase());
    clock = 5.0f;
    tile->Click();
    TGUIWindow* sender = nullptr;
    int32_t command = 0;
    ASSERT_TRUE(root->PopCommand(sender, command));
    EXPECT_EQ(3, command);
    EXPECT_EQ(2, tile->Phase());
    clock = 5.4f;
    tile->Update();
    EXPECT_EQ(2, tile->Phase());
    EXPECT_FLOAT_EQ(0.5f, tile->PhaseProgress());
    clock = 5.61f;
    tile->Update();
    EXPECT_EQ(3, tile->Phase()) << "the flash lasts 0.6 s";
    EXPECT_EQ(10, tile->GetRect().left) << "a tile keeps its place";
}

TEST_F(AchievementWidgets, AnUnlockInTheGameShowsItsPopupOverTheScreensWithoutHoldingUpTheGame)
{
    EXPECT_EQ(static_cast<TAchievementLink*>(Achievements), &AchievementLink()) << "the game's triggers reach it";
    ASSERT_NE(nullptr, engine->AnimHost());
    const int32_t id = Achievements->GetAchievement(0)->id;
    Achievements->SetProgress(id, Achievements->FindAchievementById(id)->target);
    ASSERT_EQ(1, engine->AnimHost()->ChildCount());
    auto* popup = dynamic_cast<TUIAchievement*>(engine->AnimHost()->GetChild(1));
    ASSERT_NE(nullptr, popup);
    EXPECT_TRUE(popup->Popup());
    EXPECT_EQ(id, popup->AchievementId());
    EXPECT_FALSE(engine->AnimHost()->IsBusy());
}

// The pop-up's words belong to its plate for its whole life: in every
// frame from the first of its slide in to the last of its fade, wherever
// the plate shows, its words show with it (as strongly as the plate itself
// shows), with the glint passing over; once whole, the glyphs are drawn in
// the words' colour at a contrast of 4.5:1 at least with the plate beneath.
TEST_F(AchievementWidgets, ThePopupsWordsShowOnItsPlateForItsWholeLife)
{
    // Two hosts on the window's own size, so neither pop-up waits for the
    // other and both lie whole on the frame.
    const TQZRect window = Video->ClientRect();
    TGUIWindowPtr<TGUIWindow> withWords = NewRootWindow<TGUIWindow>(window, nullptr, 0);
    TGUIWindowPtr<TGUIWindow> plateOnly = NewRootWindow<TGUIWindow>(window, nullptr, 0);
    auto* a = NewWindow<TTimedAchievement>(1, NewWindow<TUIAnimHost>(withWords.get()), TQZRect{220, 25, 660, 74}, true,
                                           &clock);
    auto* b = NewWindow<TPlateOnly>(1, NewWindow<TUIAnimHost>(plateOnly.get()), TQZRect{220, 25, 660, 74}, true, &clock);
    const auto frame = [](TGUIWindow* root) {
        TQZVideo* video = GetVideo();
        EXPECT_EQ(QZRES_OK, video->BeginFrame());
        video->Clear(0xFF1E5A2A);  // the table's green
        root->DrawTree();
        (void)video->EndFrame();
        std::shared_ptr<plat::softgpu::Surface> back;
        Direct3DDevice()->Device()->GetBackBuffer(0, 0, back);
        std::vector<uint32_t> pixels;
        for (int32_t y = 0; y < back->Height(); ++y)
            for (int32_t x = 0; x < back->Width(); ++x) pixels.push_back(back->PixelAt(x, y));
        return std::pair{pixels, back->Width()};
    };
    const auto channelGap = [](uint32_t p, uint32_t q) {
        int32_t gap = 0;
        for (int shift : {0, 8, 16}) gap = std::max(gap, std::abs(int32_t((p >> shift) & 0xFF) - int32_t((q >> shift) & 0xFF)));
        return gap;
    };
    std::set<int32_t> phases;
    int32_t frames = 0;
    for (clock = 0.02f; clock < 8.0f; clock += 0.1f) {
        a->UpdateTree();
        b->UpdateTree();
        ASSERT_EQ(a->GetRect(), b->GetRect());
        const int32_t phase = a->Phase();
        if (phase < 1 || phase > 5) continue;
        phases.insert(phase);
        ++frames;
        // How strongly the plate shows now (its colour's alpha, 0 to 1).
        const float progress = a->PhaseProgress();
        const float shown = phase == 1 ? progress : phase == 5 ? 1.0f - progress : 1.0f;
        const auto [words, width] = frame(withWords.get());
        const auto [plate, unused] = frame(plateOnly.get());
        TQZRect r = a->GetScreenRect();
        IntersectRects(r, window, r);
        const TQZColour colour = TUIAchievement::WordsColour(0xFFFFFFFF);
        int32_t marked = 0, glyph = 0, strongest = 0;
        double worst = 100;
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = std::max(r.left, a->GetScreenRect().left + 38); x < r.right - 8; ++x) {
                const size_t i = size_t(y) * size_t(width) + size_t(x);
                const int32_t gap = channelGap(words[i], plate[i]);
                strongest = std::max(strongest, gap);
                marked += gap >= 24;
                if (!Near(words[i], colour, 24) || Near(plate[i], words[i], 24)) continue;
                ++glyph;
                worst = std::min(worst, Contrast(words[i], plate[i]));
            }
        const std::string when = std::to_string(clock) + " s (phase " + std::to_string(phase) + ")";
        if (shown >= 0.15f && r.Width() > 60) {
            EXPECT_GE(marked, 20) << "no words on the plate at " << when;
            EXPECT_GE(strongest, int32_t(120 * shown)) << "words fainter than their plate at " << when;
        }
        if (shown >= 0.99f) {
            EXPECT_GE(glyph, 20) << "no words drawn in their colour at " << when;
            EXPECT_GE(worst, 4.5) << "at " << when;
        }
    }
    EXPECT_EQ(phases, (std::set<int32_t>{1, 2, 3, 4, 5}));
    EXPECT_GT(frames, 70);
}
