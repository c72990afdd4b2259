// The base window: settings by name, layout, tree order, pointer, focus,
// keys and repainting, by recorded commands.
#include "guitestutil.h"

#include "qz7text.h"

#include <stdexcept>

namespace {

using guitest::GuiFixture;

// WindowTest adds nothing to GuiFixture. Each test builds its windows with Make under the
// fixture's root, drives them through the pointer, key and paint helpers, and reads back what the
// recording video logged.
class WindowTest : public GuiFixture {};

// A window that logs what reaches it.
class Probe : public TQZGUIWindow {
public:
    const char* ClassName() const override { return "Probe"; }
    // Turning clicking and focusing on here means every Probe takes presses and can hold the focus
    // without each test setting it. A plain window from Make is not given these, which is why the
    // panels in the Tab test are passed over.
    void InitDefaults() override
    {
        SetCanClick(true);
        SetCanFocus(true);
    }
    // The entry is logged after the base call. The drag test relies on "cancel" coming after "end"
    // in the list.
    void CancelPress() override
    {
        TQZGUIWindow::CancelPress();
        events.push_back("cancel");
    }
    // The entry is logged before the base call. In the click tests the message seen by
    // root->onMessage therefore follows this entry, and in the muted test the entry is still there
    // when the message is swallowed.
    void Click() override
    {
        events.push_back("click");
        TQZGUIWindow::Click();
    }
    // Only 'k' is consumed here, and true tells RouteKey to stop. Every other key, Tab among them,
    // goes to the base, so focus can still move through Probes.
    bool HandleKey(uint32_t key) override
    {
        if (key != 'k') return TQZGUIWindow::HandleKey(key);
        events.push_back("key");
        return true;
    }
    // Both record the offset from the press point that they were handed, so the drag test can
    // compare the exact numbers.
    void DragMove(TQZPoint d) override { events.push_back("drag " + std::to_string(d.x) + "," + std::to_string(d.y)); }
    void DragEnd(TQZPoint d) override { events.push_back("end " + std::to_string(d.x) + "," + std::to_string(d.y)); }
    // Entries are kept in the order the overrides ran. Tests compare whole sequences, so both
    // order and duplicates count.
    std::vector<std::string> events;
};

TEST_F(WindowTest, PositionTextPlacesTheWindowOnlyInItsBracketForm)
{
    // Rectangles here are left, top, right, bottom, so {10, 20, 110, 70} is the bracket text's two
    // corners as they stand.
    TQZGUIWindow* w = Make({1, 2, 3, 4});
    w->SetProperty("position", "[10,20]-[110,70]");
    EXPECT_EQ((TQZRect{10, 20, 110, 70}), w->GetPosition());
    // The plain comma list is not taken: the rectangle stays the one the bracket text set,
    // whatever case the name is in.
    w->SetProperty("POSITION", "10,20,110,70");
    EXPECT_EQ((TQZRect{10, 20, 110, 70}), w->GetPosition());
}

TEST_F(WindowTest, IntegerTextsAreDecimalOrDollarHexadecimal)
{
    TQZGUIWindow* w = Make({});
    const struct {
        const char* text;
        int32_t expected;
    } cases[] = {{"$FF", 255}, {"$", 255}, {"12a", 255}, {"42", 42}, {"-7", -7}, {"", 0}, {" 5", 5},
                 {"99999999999", 5}, {"$FFFFFFFF", -1}};
    for (const auto& c : cases) {
        w->SetProperty("id", c.text);
        EXPECT_EQ(c.expected, w->ID()) << c.text;
    }
    // Colours take the same two forms: hexadecimal after '$' here, decimal below, where 4278190335
    // is 0xFF0000FF.
    w->SetProperty("BgColor", "$FF202020");
    EXPECT_EQ(0xFF202020u, w->BGColor());
    w->SetProperty("color", "4278190335");
    EXPECT_EQ(0xFF0000FFu, w->Color());
}

TEST_F(WindowTest, BooleansSetsAndUnknownNames)
{
    TQZGUIWindow* w = Make({});
    // Both "TRUE" and "yes" are read as true.
    w->SetProperty("canclick", "TRUE");
    EXPECT_TRUE(w->CanClick());
    w->SetProperty("canclick", "yes");
    EXPECT_TRUE(w->CanClick());
    w->SetProperty("AlwaysOnTop", "true");
    EXPECT_TRUE(w->AlwaysOnTop());
    w->SetProperty("textdraw", "[QZFD_ALIGN_LEFT,QZFD_ALIGN_MIDDLE,QZFD_WORD_WRAP]");
    EXPECT_EQ(81u, w->TextDraw());
    // A flag list holding a name it does not know is refused as a whole, so the 81 from the list
    // before it stays.
    w->SetProperty("textdraw", "[QZFD_ALIGN_LEFT,NOSUCH]");
    EXPECT_EQ(81u, w->TextDraw());
    // An unknown key and "class" are taken without a fault. The text set right after still lands,
    // which the last check shows.
    w->SetProperty("nosuchkey", "1");
    w->SetProperty("class", "Button");
    w->SetProperty("text", "Hello");
    EXPECT_EQ("Hello", w->Text());
}

TEST_F(WindowTest, KeyValueTextSkipsEmptyItemsAndKeepsQuotedCommas)
{
    TQZGUIWindow* w = Make({});
    // Items are split at commas outside quotes, and the quotes themselves are dropped from "a,b".
    // The item with no name and the "id=" item with no value leave the ID at 0.
    w->ApplyKeyValueText("visible=false,enabled=false,=x,id=,text=\"a,b\"");
    EXPECT_FALSE(w->Visible());
    EXPECT_FALSE(w->Enabled());
    EXPECT_EQ(0, w->ID());
    EXPECT_EQ("a,b", w->Text());
}

TEST_F(WindowTest, PlainLayoutWordsOnlyParentManagedSwitchesTheMode)
{
    TQZGUIWindow* w = Make({5, 5, 50, 50});
    // Any word other than ParentManaged leaves the window with no layout at all.
    w->SetProperty("layout", "somethingelse");
    EXPECT_FALSE(w->HasLayout());
    w->SetProperty("layout", "ParentManaged");
    EXPECT_EQ(LayoutParentManaged, w->LayoutMode());
}

TEST_F(WindowTest, RelativeLayoutIsPercentOfTheParentTruncated)
{
    TQZGUIWindow* parent = Make({0, 0, 301, 200});
    TQZGUIWindow* w = Make({}, parent);
    // The Position values are percentages of the parent's size, and the pixels are truncated. 50%
    // of 301 is 150.5, giving 150, and 100% of 200 is 200.
    w->SetProperty("layout", R"({"Layoutmode":"LayoutRelative","Position":"[0,0]-[50,100]"})");
    EXPECT_EQ((TQZRect{0, 0, 150, 200}), w->GetPosition());
    parent->SetPosition({0, 0, 100, 50});  // children follow their parent's size
    // Once the parent is 100x50, the same percentages give 50 and 50.
    EXPECT_EQ((TQZRect{0, 0, 50, 50}), w->GetPosition());
}

TEST_F(WindowTest, SizeLimitsNeedAnXAboveZero)
{
    TQZGUIWindow* w = Make({});
    TQZGUILayout l;
    l.mode = LayoutPixel;
    l.position = {10, 10, 30, 30};
    // minimumSize is used only when its x is above zero, so {0, 40} leaves the 20x20 size alone.
    l.minimumSize = {0, 40};  // ignored: x is 0
    w->SetLayout(l);
    EXPECT_EQ((TQZRect{10, 10, 30, 30}), w->GetPosition());
    // This limit counts because its x is 200. Its y of 0 caps the height, so the bottom drops to
    // the top's 10, while the width of 20 stays under 200.
    l.maximumSize = {200, 0};  // limits the height to 0
    w->SetLayout(l);
    EXPECT_EQ((TQZRect{10, 10, 30, 10}), w->GetPosition());
    // The 20x20 size grows to 50x40, moving the right edge to 10 + 50 = 60 and the bottom to 10 +
    // 40 = 50. The cleared maximum has x 0, so it sets no limit.
    l.minimumSize = {50, 40};
    l.maximumSize = {};
    w->SetLayout(l);
    EXPECT_EQ((TQZRect{10, 10, 60, 50}), w->GetPosition());
}

TEST_F(WindowTest, AnchorsFollowTheirSiblingsFromTheRoot)
{
    TQZGUIWindow* panel = Make({100, 100, 300, 300});
    // The sibling's coordinates are relative to the panel, and the anchors below work in those
    // same panel coordinates.
    Make({10, 20, 60, 40}, panel, 7);  // screen (110, 120, 160, 140)
    TQZGUIWindow* w = Make({}, panel);
    w->SetProperty("layout", R"({"Layoutmode":"LayoutAnchor","Position":"[0,0]-[30,10]",
        "Anchorleft":{"Anchorstyle":"anchorMax","SiblingID":7,"Margin":5},
        "Anchortop":{"Anchorstyle":"anchorMid","SiblingID":7},
        "Anchorbottom":{"Anchorstyle":"anchorMax","SiblingID":99}})");
    // Left: right edge 60 + 5; top: middle 30; the missing sibling leaves the bottom.
    EXPECT_EQ((TQZRect{65, 30, 30, 10}), w->GetPosition());
}

TEST_F(WindowTest, ParentManagedChildOfAParentOfSizeZeroGetsZeros)
{
    TQZGUIWindow* parent = Make({0, 0, 0, 0});
    TQZGUIWindow* w = Make({}, parent);
    TQZGUILayout l;
    l.mode = LayoutParentManaged;
    l.position = {10, 10, 20, 20};
    w->SetLayout(l);  // the base placement divides by the parent's size
    // With a 0x0 parent the placement has nothing to divide by, and every edge becomes 0.
    EXPECT_EQ((TQZRect{0, 0, 0, 0}), w->GetPosition());
    parent->SetPosition({0, 0, 200, 50});
    // Giving the parent a size reruns the same layout, and the numbers are those placed against a
    // 200x50 parent.
    EXPECT_EQ((TQZRect{5, 20, 10, 40}), w->GetPosition());
}

TEST_F(WindowTest, FindByIDLooksAtChildrenBeforeGrandchildren)
{
    TQZGUIWindow* a = Make({}, nullptr, 1);
    TQZGUIWindow* deep = Make({}, a, 5);
    TQZGUIWindow* b = Make({}, nullptr, 5);
    // b is a direct child of the root and deep is a grandchild. Both have ID 5, and b is found
    // although deep was made first, so each level is searched before the next.
    EXPECT_EQ(b, root->FindByID(5));
    EXPECT_EQ(deep, a->FindByID(5));
    // An ID that no window has gives nullptr.
    EXPECT_EQ(nullptr, root->FindByID(77));
    EXPECT_EQ(a, root->FindByID(1));
}

TEST_F(WindowTest, AlwaysOnTopPaintsLastAndIsHitFirst)
{
    TQZGUIWindow* top = Make({0, 0, 100, 100});
    top->SetAlwaysOnTop(true);
    top->SetBGColor(0xFF0000FF);
    TQZGUIWindow* below = Make({0, 0, 100, 100});
    below->SetBGColor(0xFFFF0000);
    Paint();
    // below was made after top, yet top is filled last.
    EXPECT_EQ((std::vector<std::string>{"fill 0,0,100,100 FFFF0000", "fill 0,0,100,100 FF0000FF"}),
              video->Lines("fill"));
    // The hit test also tries the always-on-top window first.
    EXPECT_EQ(top, root->HitTest({50, 50}));
    top->SetCanMouseOver(false);
    // Turning off mouse-over makes top skipped by the hit test, even though it is still visible.
    EXPECT_EQ(below, root->HitTest({50, 50}));
    below->SetVisible(false);
    // With no child under the point, the root itself is hit. A point outside the root gives
    // nullptr.
    EXPECT_EQ(root.get(), root->HitTest({50, 50}));
    EXPECT_EQ(nullptr, root->HitTest({700, 50}));
}

TEST_F(WindowTest, ChildrenAreShiftedByTheClientOffsetAndClipped)
{
    TQZGUIWindow* box = Make({100, 100, 200, 200});
    // QZREPAINT_CLIP wraps the box's children in a clip to the box's own rectangle and an unclip
    // after them. The box itself adds no fill to the log.
    box->SetRepaintOptions(QZREPAINT_CLIP);
    TQZGUIWindow* inner = Make({10, 10, 20, 20}, box);
    inner->SetBGColor(0xFF00FF00);
    box->SetClientOffset({-5, 3});
    // The screen rectangle is the box's origin plus the child's rectangle plus the offset: 100 +
    // 10 - 5 = 105 and 100 + 10 + 3 = 113, with the right and bottom edges moved by the same
    // amounts.
    EXPECT_EQ((TQZRect{105, 113, 115, 123}), inner->GetScreenRect());
    Paint();
    EXPECT_EQ((std::vector<std::string>{"clip 100,100,200,200", "fill 105,113,115,123 FF00FF00", "unclip"}),
              video->log);
}

TEST_F(WindowTest, ClickSendsTheIdUpToTheFirstHandler)
{
    Probe* p = Make<Probe>({10, 10, 60, 40}, nullptr, 42);
    std::vector<int32_t> got;
    root->onMessage = [&](int32_t id, TQZGUIWindow* sender) {
        got.push_back(id);
        EXPECT_EQ(p, sender);
    };
    // The click reaches p and logs it, the root's handler gets ID 42 with p as sender, and p takes
    // the focus.
    ClickAt({20, 20});
    EXPECT_EQ((std::vector<std::string>{"click"}), p->events);
    EXPECT_EQ((std::vector<int32_t>{42}), got);
    EXPECT_EQ(p, root->Focused());
}

TEST_F(WindowTest, ReleaseOutsideThePressedWindowCancelsAndSendsNothing)
{
    Probe* p = Make<Probe>({10, 10, 60, 40}, nullptr, 42);
    int messages = 0;
    root->onMessage = [&](int32_t, TQZGUIWindow*) { ++messages; };
    MoveTo({20, 20});
    Press({20, 20});
    EXPECT_TRUE(p->HasState(QZSTATE_PRESSED));
    // Moving off the pressed window and releasing there cancels the press: no click, no message,
    // and the pressed state is cleared.
    MoveTo({300, 300});
    Release({300, 300});
    EXPECT_EQ((std::vector<std::string>{"cancel"}), p->events);
    EXPECT_EQ(0, messages);
    EXPECT_FALSE(p->HasState(QZSTATE_PRESSED));
}

TEST_F(WindowTest, MutedWindowsSwallowMessages)
{
    TQZGUIWindow* panel = Make({0, 0, 100, 100});
    Probe* p = Make<Probe>({10, 10, 60, 40}, panel, 42);
    int messages = 0;
    root->onMessage = [&](int32_t, TQZGUIWindow*) { ++messages; };
    // Muting the panel stops the message at the panel. p still gets its click, but the root's
    // handler never runs.
    panel->SetState(QZSTATE_MUTED, true);
    ClickAt({20, 20});
    EXPECT_EQ((std::vector<std::string>{"click"}), p->events);
    EXPECT_EQ(0, messages);
}

TEST_F(WindowTest, AMutingGuardPutsBackTheStateItFoundOnEveryWayOut)
{
    TQZGUIWindow* panel = Make({0, 0, 100, 100});
    Make<Probe>({10, 10, 60, 40}, panel, 42);
    int messages = 0;
    root->onMessage = [&](int32_t, TQZGUIWindow*) { ++messages; };
    // A fill that leaves early, by a return or by an exception.
    const auto fill = [&](bool fails) {
        // The guard mutes the panel while it lives and puts back the state it found when it goes,
        // whether the lambda returns or throws.
        const TQZGUIMuted muted(panel);
        ClickAt({20, 20});
        if (!fails) return;
        throw std::runtime_error("fill failed");
    };
    fill(false);
    EXPECT_FALSE(panel->HasState(QZSTATE_MUTED)) << "after a return";
    EXPECT_THROW(fill(true), std::runtime_error);
    EXPECT_FALSE(panel->HasState(QZSTATE_MUTED)) << "after an exception";
    EXPECT_EQ(0, messages) << "the clicks while muted were swallowed";
    ClickAt({20, 20});
    EXPECT_EQ(1, messages);

    {
        const TQZGUIMuted outer(panel);
        { const TQZGUIMuted inner(panel); }
        EXPECT_TRUE(panel->HasState(QZSTATE_MUTED)) << "an inner guard leaves the outer one's mute";
    }
    EXPECT_FALSE(panel->HasState(QZSTATE_MUTED));
    // A guard made with nullptr has no window to act on. Building and destroying it must not
    // fault.
    const TQZGUIMuted none(nullptr);  // no window: nothing to mute
}

TEST_F(WindowTest, DisabledAncestorsBlockPressesOnTheirChildren)
{
    TQZGUIWindow* panel = Make({0, 0, 100, 100});
    Probe* p = Make<Probe>({10, 10, 60, 40}, panel, 42);
    panel->SetEnabled(false);
    // A disabled ancestor stops the press before it reaches p: neither "click" nor "cancel" is
    // logged.
    ClickAt({20, 20});
    EXPECT_TRUE(p->events.empty());
}

TEST_F(WindowTest, DraggingReportsMovementFromThePressPoint)
{
    Probe* p = Make<Probe>({10, 10, 60, 40});
    p->SetCanDrag(true);
    MoveTo({20, 20});
    Press({20, 20});
    MoveTo({25, 18});
    MoveTo({700, 30});  // beyond the host: the drag goes on
    Release({700, 30});
    // Offsets are measured from the press at (20, 20): (25, 18) gives 5,-2 and (700, 30) gives
    // 680,10. The release ends the drag with the last offset and then cancels the press, so no
    // "click" appears.
    EXPECT_EQ((std::vector<std::string>{"drag 5,-2", "drag 680,10", "end 680,10", "cancel"}), p->events);
}

TEST_F(WindowTest, HoverFollowsTheWindowUnderThePointerAndLeavesWithIt)
{
    TQZGUIWindow* a = Make({0, 0, 100, 100});
    TQZGUIWindow* b = Make({100, 0, 200, 100});
    MoveTo({50, 50});
    EXPECT_TRUE(a->HasState(QZSTATE_HOVER));
    MoveTo({150, 50});
    EXPECT_FALSE(a->HasState(QZSTATE_HOVER));
    EXPECT_TRUE(b->HasState(QZSTATE_HOVER));
    // QZ_NOWHERE takes the pointer off every window, and the last hovered one loses its hover.
    MoveTo(QZ_NOWHERE);
    EXPECT_FALSE(b->HasState(QZSTATE_HOVER));
}

TEST_F(WindowTest, TabWalksTheTreeInDepthFirstOrderAndWraps)
{
    Probe* a = Make<Probe>({0, 0, 10, 10});
    TQZGUIWindow* panel = Make({});
    Probe* b = Make<Probe>({}, panel);
    Probe* hidden = Make<Probe>({}, panel);
    hidden->SetVisible(false);
    Probe* c = Make<Probe>({});
    std::vector<TQZGUIWindow*> seen;
    for (int i = 0; i < 4; ++i) {
        // Key 9 is the Tab the test name speaks of. The walk is depth first: a, then b inside the
        // panel, passing over the hidden Probe and the panel itself, then c, and after c it wraps
        // back to a.
        root->RouteKey(9);
        seen.push_back(root->Focused());
    }
    EXPECT_EQ((std::vector<TQZGUIWindow*>{a, b, c, a}), seen);
    // This key moves the focus back one step, from a to c. The old window's focus flag is cleared
    // and the new one's is set.
    root->RouteKey(0x10009);
    EXPECT_EQ(c, root->Focused());
    EXPECT_TRUE(c->HasFocus());
    EXPECT_FALSE(a->HasFocus());
}

TEST_F(WindowTest, KeysGoFromTheLastChildAndNeverIntoDisabledOrHiddenWindows)
{
    TQZGUIWindow* panel = Make({});
    Probe* first = Make<Probe>({}, panel);
    Probe* second = Make<Probe>({}, panel);
    // Keys start at the deepest last child. second consumes 'k' and returns true, so first never
    // sees it.
    EXPECT_TRUE(root->RouteKey('k'));
    EXPECT_EQ(1u, second->events.size());
    EXPECT_TRUE(first->events.empty());
    second->SetVisible(false);
    // A hidden window is passed over, and the key falls to the child before it.
    root->RouteKey('k');
    EXPECT_EQ(1u, first->events.size());
    panel->SetEnabled(false);
    // A disabled panel blocks every child under it. No one consumes the key, so RouteKey returns
    // false and first's log stays at one entry.
    EXPECT_FALSE(root->RouteKey('k'));
    EXPECT_EQ(1u, first->events.size());
}

TEST_F(WindowTest, FreeingTheFocusedWindowLeavesNoFocus)
{
    TQZGUIWindow* panel = Make({});
    Probe* p = Make<Probe>({}, panel);
    root->SetFocus(p);
    ASSERT_EQ(p, root->Focused());
    // Removing the panel also takes out p, which holds the focus, and the focus is cleared instead
    // of pointing at p.
    EXPECT_EQ(QZRES_OK, root->RemoveChild(panel));
    EXPECT_EQ(nullptr, root->Focused());
    // With no focus the Tab walk starts from the root. No window left can take focus, so the focus
    // stays empty.
    root->RouteKey(9);  // the walk starts from the root again
    EXPECT_EQ(nullptr, root->Focused());
    // The panel is no longer a child, so removing it again is refused with QZRES_BADARG.
    EXPECT_EQ(QZRES_BADARG, root->RemoveChild(panel));
}

TEST_F(WindowTest, FreeChildrenKeepsBuiltInOnesUnlessAll)
{
    TQZGUIWindow* builtIn = Make({});
    builtIn->SetTitle(QZGUI_BUILTIN);
    Make({});
    Make({});
    // ClearChildren keeps children titled QZGUI_BUILTIN. FreeChildren(true) removes them too.
    root->ClearChildren();
    ASSERT_EQ(1, root->ChildCount());
    EXPECT_EQ(builtIn, root->GetChild(0));
    root->FreeChildren(true);
    EXPECT_EQ(0, root->ChildCount());
}

TEST_F(WindowTest, DirtyTargetsAddTheirRectangleOthersBubbleUp)
{
    TQZGUIWindow* target = Make({100, 100, 200, 150});
    target->SetRepaintOptions(QZREPAINT_DIRTYTARGET);
    TQZGUIWindow* inner = Make({10, 10, 20, 20}, target);
    TQZGUIWindow* other = Make({300, 300, 310, 310});
    root->PaintTree();
    EXPECT_TRUE(RectIsEmpty(root->DirtyRect()));
    // inner's invalidation climbs to its nearest QZREPAINT_DIRTYTARGET ancestor, and that
    // ancestor's whole rectangle is added to the root's dirty rectangle. The root is not marked
    // for a full repaint.
    inner->Invalidate(true);
    EXPECT_EQ((TQZRect{100, 100, 200, 150}), root->DirtyRect());
    EXPECT_FALSE(root->HasState(QZSTATE_REPAINT));
    // The flush hands the collected rectangle to the headless window as one invalid rectangle.
    root->FlushDirtyRect();
    ASSERT_EQ(1u, video->Headless()->invalidRects.size());
    EXPECT_EQ((TQZRect{100, 100, 200, 150}), video->Headless()->invalidRects[0]);
    other->Invalidate(true);  // no target on its way: the root repaints whole
    EXPECT_TRUE(root->HasState(QZSTATE_REPAINT));
    video->Headless()->invalid = false;
    // After a full-repaint mark the flush makes the dirty rectangle the root's whole area and
    // marks the headless window invalid. It is reset just before, so this check sees only this
    // flush.
    root->FlushDirtyRect();
    EXPECT_EQ(root->GetPosition(), root->DirtyRect());
    EXPECT_TRUE(video->Headless()->invalid);
    // Painting the tree clears both the dirty rectangle and the full-repaint mark.
    root->PaintTree();
    EXPECT_TRUE(RectIsEmpty(root->DirtyRect()));
    EXPECT_FALSE(root->HasState(QZSTATE_REPAINT));
}

TEST_F(WindowTest, ShowingAWindowThatWasNeverPaintedRepaintsItsArea)
{
    TQZGUIWindow* target = Make({100, 100, 200, 150});
    target->SetRepaintOptions(QZREPAINT_DIRTYTARGET);
    TQZGUIWindow* dialog = Make({10, 10, 50, 50}, target);
    dialog->SetVisible(false);
    root->PaintTree();  // the hidden window is not painted: its repaint bit stays
    ASSERT_TRUE(dialog->HasState(QZSTATE_REPAINT));
    // Showing the window bubbles its pending repaint up, and the target's whole rectangle becomes
    // dirty.
    dialog->SetVisible(true);
    EXPECT_EQ((TQZRect{100, 100, 200, 150}), root->DirtyRect());
}

TEST_F(WindowTest, MovingAWindowDirtiesWhereItWasAndWhereItGoes)
{
    TQZGUIWindow* w = Make({10, 10, 20, 20});
    root->PaintTree();
    w->SetPosition({50, 50, 60, 60});
    // The dirty rectangle covers both the old and the new place: {10, 10, 20, 20} joined with {50,
    // 50, 60, 60} gives {10, 10, 60, 60}.
    EXPECT_EQ((TQZRect{10, 10, 60, 60}), root->DirtyRect());
}

TEST_F(WindowTest, UpdateRunsStateChangesOnEnabledWindowsOnly)
{
    Probe* p = Make<Probe>({});
    // A state that really changes sets QZSTATE_CHANGED, and that mark waits for the next
    // UpdateTree.
    p->SetState(QZSTATE_HOVER, true);
    EXPECT_TRUE(p->HasState(QZSTATE_CHANGED));
    p->SetEnabled(false);
    // A disabled window is skipped by the update, so its mark stays.
    root->UpdateTree();
    EXPECT_TRUE(p->HasState(QZSTATE_CHANGED));
    p->SetEnabled(true);
    root->UpdateTree();
    EXPECT_FALSE(p->HasState(QZSTATE_CHANGED));
    p->SetState(QZSTATE_HOVER, true);  // no change, no mark
    EXPECT_FALSE(p->HasState(QZSTATE_CHANGED));
}

TEST_F(WindowTest, ThemeColoursComeFromTheNearestTheme)
{
    TQZGUIWindow* panel = Make({});
    TQZGUIWindow* w = Make({}, panel);
    // With no theme anywhere above it, the window gets these built-in values.
    EXPECT_EQ(0xFF0078D7u, w->GetThemeColor(6));
    EXPECT_EQ(MakeColour(255, 0, 72, 129), w->GetThemeColor(5));
    EXPECT_EQ(MakeColour(255, 102, 174, 231), w->GetThemeColor(7));
    // A theme set on the panel is used by its child, because the nearest theme above the window
    // wins.
    panel->SetTheme(0xFF204065);
    EXPECT_EQ(0xFF204065u, w->GetThemeColor(6));
    EXPECT_EQ(0x00FF0000u, w->GetThemeColor(9));
    EXPECT_EQ(0xFFFF00FFu, w->GetThemeColor(10));
}

TEST_F(WindowTest, BasePaintFillsAndWritesItsCaption)
{
    TQZGUIWindow* w = Make({10, 10, 110, 30}, nullptr, 0, "Hi");
    w->SetBGColor(0xFF112233);
    Paint();
    // The base paint fills the background, then writes the caption over the same rectangle.
    EXPECT_EQ((std::vector<std::string>{"fill 10,10,110,30 FF112233", "text 'Hi' 10,10,110,30 f18 FF000000"}),
              video->log);
    EXPECT_EQ((TQZPoint{16, 16}), w->GetMinSize());
}

}  // namespace
