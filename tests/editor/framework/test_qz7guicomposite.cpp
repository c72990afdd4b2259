// The composite widgets: container, dialog, panel and its scroll bar, panel
// set and fancy button.
#include "qz7videochoice.h"
#include "guitestutil.h"

#include "qz7guibuttonfancy.h"
#include "qz7guicontainer.h"
#include "qz7guidialog.h"
#include "qz7guiedit.h"
#include "qz7guipanel.h"
#include "qz7guipanelset.h"
#include "qz7resource.h"

namespace {

// Drives the composite widgets through a shared GUI fixture that builds windows under a root,
// routes pointer and key input, and records painting on a test video device. Each test makes its
// widgets with Make, then runs UpdateTree, LayoutPass or Update so layout is done before positions
// are read. It then checks screen rectangles, scroll offsets, enable states or paint log entries.
// Container and panel tests tie scroll bar values to client offsets; dialog tests cover button
// layout, modality, escape handling and dragging; panel set tests cover tab sizing and page
// choice; fancy button tests first switch to a 160 by 120 headless mode.
class CompositeTest : public guitest::GuiFixture {};

// ---------------------------------------------------------------- container

TEST_F(CompositeTest, ContainerScrollsItsContentUnderFixedSliders)
{
    auto* c = Make<TQZGUIContainer>({0, 0, 200, 100});
    TQZGUIWindow* content = Make({0, 0, 400, 300}, c);
    // UpdateTree must run before the bars are read: it measures the 400 by 300 content against the
    // 200 by 100 viewport and shows both bars because the content overflows both ways.
    root->UpdateTree();
    EXPECT_EQ((TQZPoint{400, 300}), c->ContentExtent());
    ASSERT_TRUE(c->VerticalBar()->Visible());
    ASSERT_TRUE(c->HorizontalBar()->Visible());
    // 88 is the 100-pixel height less the 12-pixel strip the horizontal bar takes, as the vertical
    // bar's rectangle 188,0,200,88 shows.
    EXPECT_EQ(88, c->VerticalBar()->PageSize());
    c->VerticalBar()->SetValue(50);
    c->HorizontalBar()->SetValue(30);
    // The offset is the negated bar values, x from the horizontal bar and y from the vertical one,
    // so the content moves from 0,0,400,300 to -30,-50,370,250 on the screen.
    EXPECT_EQ((TQZPoint{-30, -50}), c->ClientOffset());
    EXPECT_EQ((TQZRect{-30, -50, 370, 250}), content->GetScreenRect());
    // The bars stay where they were on the screen.
    EXPECT_EQ((TQZRect{188, 0, 200, 88}), c->VerticalBar()->GetScreenRect());
    EXPECT_EQ((TQZRect{188, 88, 200, 100}), c->CornerButton()->GetScreenRect());
    // 194,94 lies inside the 188,88,200,100 square where the two bars meet; clicking it puts both
    // bars back to 0.
    ClickAt({194, 94});  // the corner button scrolls home
    EXPECT_EQ((TQZPoint{0, 0}), c->ClientOffset());
    EXPECT_EQ(0, c->VerticalBar()->Value());
}

TEST_F(CompositeTest, ContainerNeverScrollsPastItsContent)
{
    auto* c = Make<TQZGUIContainer>({0, 0, 200, 100});
    TQZGUIWindow* content = Make({0, 0, 400, 300}, c);
    root->UpdateTree();
    // 250 is more than can be scrolled, so the offset stops at the content height less the visible
    // page.
    c->VerticalBar()->SetValue(250);
    EXPECT_EQ(-212, c->ClientOffset().y);  // 300 less the 88 that show
    // Once the content fits inside the viewport, the next UpdateTree resets the offset to 0,0 and
    // hides the bar.
    content->SetPosition({0, 0, 100, 50});
    root->UpdateTree();
    EXPECT_EQ((TQZPoint{0, 0}), c->ClientOffset());
    EXPECT_FALSE(c->VerticalBar()->Visible());
    // With sliders turned off, even content larger than the viewport both ways shows no vertical
    // bar.
    c->SetShowSliders(false);
    content->SetPosition({0, 0, 900, 900});
    root->UpdateTree();
    EXPECT_FALSE(c->VerticalBar()->Visible());
}

// Frames in which nothing changes ask for no repaint, whether the content
// fits (each bar's page is then larger than its range) or not.
TEST_F(CompositeTest, AnIdleContainerAsksForNoRepaint)
{
    for (TQZRect content : {TQZRect{0, 0, 150, 80}, TQZRect{0, 0, 400, 300}}) {
        auto* c = Make<TQZGUIContainer>({0, 0, 200, 100});
        Make(content, c);
        root->UpdateTree();
        // PaintTree clears the dirty state left by the first layout, so only the later UpdateTree
        // calls are measured.
        root->PaintTree();
        for (int frame = 0; frame < 2; ++frame) {
            root->UpdateTree();
            EXPECT_TRUE(RectIsEmpty(root->DirtyRect())) << content.right << ", frame " << frame;
            EXPECT_FALSE(root->HasState(QZSTATE_REPAINT)) << content.right << ", frame " << frame;
        }
        (void)root->RemoveChild(c);
    }
}

// ---------------------------------------------------------------- dialog

TEST_F(CompositeTest, DialogPlacesItsButtonsAndContent)
{
    auto* d = Make<TQZGUIDialog>({0, 0, 300, 200});
    // LayoutPass places the built-in buttons; the single default OK button is 150 wide and centred
    // in the 300-wide dialog, from 75 to 225.
    d->LayoutPass();
    EXPECT_EQ((TQZRect{75, 153, 225, 193}), d->OKButton()->GetPosition());
    EXPECT_FALSE(d->CancelButton()->Visible());
    // Switching to OK and Cancel lays the buttons out again at once: two 99-pixel buttons with a
    // 2-pixel gap, spanning 50 to 250.
    d->SetDlgButtons(dlgOKCancel);
    EXPECT_EQ((TQZRect{50, 153, 149, 193}), d->OKButton()->GetPosition());
    EXPECT_EQ((TQZRect{151, 153, 250, 193}), d->CancelButton()->GetPosition());
    EXPECT_TRUE(d->CancelButton()->Visible());
    // A prompt creates a Prompt child inside the Content window, which sits inside the frame
    // between the title band and the button row.
    d->SetPrompt("Save the cardset?");
    TQZGUIWindow* content = d->FindChildByTitle("Content");
    ASSERT_NE(nullptr, content);
    EXPECT_EQ((TQZRect{11, 41, 289, 143}), content->GetPosition());
    TQZGUIWindow* prompt = content->FindChildByTitle("Prompt");
    ASSERT_NE(nullptr, prompt);
    // The width is the 17 characters of the prompt at 8 pixels each, plus 2.
    EXPECT_EQ((TQZRect{0, 0, 8 * 17 + 2, 18}), prompt->GetPosition());
    EXPECT_EQ(81u, prompt->TextDraw());
    // An empty prompt removes the Prompt child rather than leaving an empty one.
    d->SetPrompt("");
    EXPECT_EQ(nullptr, content->FindChildByTitle("Prompt"));
}

TEST_F(CompositeTest, ModalDialogDisablesItsSiblingsAndGivesThemBack)
{
    TQZGUIWindow* a = Make({0, 0, 10, 10});
    TQZGUIWindow* b = Make({0, 0, 10, 10});
    // b is disabled before the dialog goes modal, so EndModal must leave it disabled and re-enable
    // only a.
    b->SetEnabled(false);
    auto* d = Make<TQZGUIDialog>({0, 0, 300, 200});
    d->SetVisible(false);
    d->ShowModal();
    EXPECT_TRUE(d->Modal());
    EXPECT_TRUE(d->Visible());
    // Centred: (640 - 300) / 2 = 170 and (480 - 200) / 2 = 140.
    EXPECT_EQ((TQZRect{170, 140, 470, 340}), d->GetPosition());  // centred in 640 x 480
    EXPECT_FALSE(a->Enabled());
    d->EndModal();
    EXPECT_TRUE(a->Enabled());
    EXPECT_FALSE(b->Enabled());
    EXPECT_FALSE(d->Visible());
}

TEST_F(CompositeTest, SiblingsFreedWhileADialogIsModalAreLeftAlone)
{
    TQZGUIWindow* a = Make({0, 0, 10, 10});
    auto* d = Make<TQZGUIDialog>({0, 0, 300, 200});
    TQZGUIWindow* later = Make({0, 0, 10, 10});
    // Both a and later are siblings of the dialog when ShowModal runs.
    d->ShowModal();
    (void)root->RemoveChild(a);  // setup: what the test checks after it shows whether it took
    d->EndModal();  // must not touch the freed sibling
    EXPECT_TRUE(later->Enabled());
    d->ShowModal();
    root.reset();  // the parent goes: later siblings first, then the modal dialog
    SUCCEED();
}

TEST_F(CompositeTest, DialogButtonsReportThroughTheDialog)
{
    auto* d = Make<TQZGUIDialog>({0, 0, 300, 200});
    d->SetDlgButtons(dlgOKCancel);
    std::vector<int32_t> got;
    d->onMessage = [&](int32_t id, TQZGUIWindow*) { got.push_back(id); };
    // 200,170 falls inside the Cancel button at 151..250 by 153..193; the click reaches onMessage
    // with id 2, which also becomes the dialog's Result.
    ClickAt({200, 170});
    EXPECT_EQ((std::vector<int32_t>{2}), got);
    EXPECT_EQ(2, d->Result());
}

// Escape cancels a modal dialog that has Cancel, even with the focus in one
// of its fields; a dialog with OK alone, or not modal, leaves it alone.
TEST_F(CompositeTest, EscapeCancelsAModalDialogWithCancel)
{
    constexpr uint32_t kEscape = 0x100001B;
    // Each case gives the buttons, whether the dialog is shown modally, the key routed, and the
    // expected Result, which is 0 when nothing cancels.
    struct Case {
        TDlgButtons buttons;
        bool modal;
        uint32_t key;
        int32_t result;
    } cases[] = {{dlgOKCancel, true, kEscape, 2}, {dlgOKCancel, true, 27, 2}, {dlgOKCancel, false, kEscape, 0},
                 {dlgOK, true, kEscape, 0}, {dlgOKCancel, true, 'x', 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.buttons) + (c.modal ? " modal " : " ") + std::to_string(c.key));
        // ClearChildren frees the previous case's dialog, so each case starts from an empty root.
        root->ClearChildren();
        auto* d = Make<TQZGUIDialog>({0, 0, 300, 200});
        d->SetDlgButtons(c.buttons);
        auto* field = Make<TQZGUIEdit>({20, 50, 200, 70}, d);
        if (c.modal) d->ShowModal();
        // Focus goes to the edit field, so the key reaches a child of the dialog first, not the
        // dialog.
        root->SetFocus(field);
        root->RouteKey(c.key);
        EXPECT_EQ(c.result, d->Result());
    }
}

TEST_F(CompositeTest, DialogDragsStayInsideTheParent)
{
    auto* d = Make<TQZGUIDialog>({100, 100, 400, 300});
    // Hovering over the title band at 150,110 shows the move cursor, and a press there starts a
    // drag.
    MoveTo({150, 110});
    EXPECT_EQ(QZCURSOR_MOVE, d->PointerShape());
    Press({150, 110});
    // The dialog moves by the pointer's travel: 10 right and 20 down.
    MoveTo({160, 130});
    EXPECT_EQ((TQZRect{110, 120, 410, 320}), d->GetPosition());
    // Far to the left and up, the dialog stops at the parent's 0,0 corner.
    MoveTo({-400, -400});
    EXPECT_EQ((TQZRect{0, 0, 300, 200}), d->GetPosition());
    MoveTo({5000, 5000});
    // Far to the right and down, it stops at 640 - 300 = 340 and 480 - 200 = 280.
    EXPECT_EQ((TQZRect{340, 280, 640, 480}), d->GetPosition());
    Release({5000, 5000});
}

TEST_F(CompositeTest, ADialogWiderThanItsParentStaysAtItsLeftEdge)
{
    TQZGUIWindow* parent = Make({0, 0, 200, 100});
    auto* d = Make<TQZGUIDialog>({0, 0, 300, 200}, parent);
    // The 300 by 200 dialog has no room to move in the 200 by 100 parent on either axis, so the
    // drag leaves it at 0,0.
    d->DragMove({50, 30});
    EXPECT_EQ((TQZRect{0, 0, 300, 200}), d->GetPosition());
}

TEST_F(CompositeTest, DialogPaintsFrameTitleBodyAndShadows)
{
    Make<TQZGUIDialog>({10, 10, 110, 90}, nullptr, 0, "Title");
    Paint();
    // The frame is inset one pixel: a 30-pixel title band from 11 to 41 in theme colour 6, then
    // the white body down to 89.
    EXPECT_TRUE(video->Has("fill 11,11,109,41 " + guitest::Hex(root->GetThemeColor(6))));
    EXPECT_TRUE(video->Has("fill 11,41,109,89 FFFFFFFF"));
    // The shadow is offset 10 pixels to the right and down from the dialog.
    EXPECT_TRUE(video->Has("fill 20,90,120,100 60000000"));
    EXPECT_TRUE(video->Has("text 'Title' 13,11,109,41 f17 FFFFFFFF"));
}

// ---------------------------------------------------------------- panel

TEST_F(CompositeTest, PanelRowsFollowItsHeight)
{
    // Each pair is a panel height and the row height expected after Update.
    const std::pair<int32_t, int32_t> cases[] = {{120, 30}, {400, 50}, {800, 60}};
    for (const auto& [height, rows] : cases) {
        auto* p = Make<TQZGUIPanel>({0, 0, 200, height});
        p->Update();
        EXPECT_EQ(rows, p->RowHeight()) << height;
    }
}

TEST_F(CompositeTest, PanelPlacesChildrenInRowsAndScrollsThem)
{
    auto* p = Make<TQZGUIPanel>({0, 0, 200, 120});
    TQZGUIWindow* w = Make({}, p);
    TQZGUILayout l;
    l.mode = LayoutParentManaged;
    l.position = {0, 1, 50, 2};
    w->SetLayout(l);
    // Parent-managed layout places the child as soon as SetLayout runs; the 120-pixel panel has
    // 30-pixel rows, so row 1 starts near y 36.
    EXPECT_EQ((TQZRect{5, 36, 75, 58}), w->GetPosition());
    TQZGUIWindow* far = Make({}, p);
    l.position = {0, 9, 100, 10};
    far->SetLayout(l);
    // A child at rows 9 to 10 reaches past the panel's height, so Update shows the scroll bar with
    // maximum 298.
    p->Update();
    EXPECT_TRUE(p->Scroll()->Visible());
    EXPECT_EQ(298, p->Scroll()->Maximum());
    p->Scroll()->SetValue(100);
    EXPECT_EQ((TQZPoint{0, -100}), p->ClientOffset());
    // The client offset does not move the bar; it keeps its place at the right edge.
    EXPECT_EQ((TQZRect{180, 5, 200, 115}), p->Scroll()->GetScreenRect());  // stays in view
}

TEST_F(CompositeTest, PanelScrollClampsAndMovesByItsStep)
{
    auto* s = Make<TQZGUIPanelScroll>({0, 0, 20, 100});
    s->SetMaximum(100);
    s->SetValueSize(25);
    s->SetStep(10);
    s->SetValue(500);
    // The value clamps to maximum less value size plus one: 100 - 25 + 1 = 76.
    EXPECT_EQ(76, s->Value());
    s->SetValueSize(90);
    // A larger value size clamps the current value again: 100 - 90 + 1 = 11.
    EXPECT_EQ(11, s->Value());
    s->SetValue(0);
    // With the thumb at the top, 10,95 lies in the track below it, so the click moves one step of
    // 10.
    ClickAt({10, 95});  // after the thumb
    EXPECT_EQ(10, s->Value());
    root->SetFocus(s);
    // This key, routed to the focused bar, takes it back to 0.
    root->RouteKey(0x1000026);
    EXPECT_EQ(0, s->Value());
    s->SetValueSize(200);  // more than the range: the thumb fills the track
    EXPECT_EQ(s->TrackLength(), s->ThumbLength());
    // When the thumb fills the track, dragging has no spare track to map onto values, so the value
    // stays 0.
    MoveTo({10, 50});
    Press({10, 50});
    MoveTo({10, 90});  // nothing to divide by
    EXPECT_EQ(0, s->Value());
    Release({10, 90});
}

// ---------------------------------------------------------------- panel set

TEST_F(CompositeTest, PanelSetMakesOneTabPerPage)
{
    auto* set = Make<TQZGUIPanelSet>({0, 0, 400, 300});
    // Each named child of the Area is a page; UpdateTree makes one tab button for each page in
    // Buttons.
    for (const char* name : {"Cards", "Backs", "Music"}) Make({}, set->Area(), 0, name);
    root->UpdateTree();
    ASSERT_EQ(3, set->Buttons()->ChildCount());
    auto* tab = dynamic_cast<TQZGUIButton*>(set->Buttons()->GetChild(1));
    ASSERT_NE(nullptr, tab);
    EXPECT_EQ("Backs", tab->Text());
    EXPECT_EQ((TQZRect{100, 0, 200, 30}), tab->GetPosition());  // 25 percent wide
    // A page number past the end clamps to the last page, 2.
    set->SelectPage(7);
    EXPECT_EQ(2, set->CurrentPage());
    EXPECT_TRUE(set->Area()->GetChild(2)->Visible());
    EXPECT_FALSE(set->Area()->GetChild(0)->Visible());
    // 150,10 is inside the second tab, so the click selects page 1 and marks that tab selected.
    ClickAt({150, 10});
    EXPECT_EQ(1, set->CurrentPage());
    EXPECT_TRUE(tab->Selected());
}

TEST_F(CompositeTest, PanelSetTabsNarrowToOnePercentAndVanishWithTheirPages)
{
    auto* set = Make<TQZGUIPanelSet>({0, 0, 400, 300});
    for (int i = 0; i < 150; ++i) Make({}, set->Area());
    root->UpdateTree();
    // With 150 pages each tab is held to 1 percent of 400, 4 pixels, so tab 1 runs from 4 to 8.
    EXPECT_EQ((TQZRect{4, 0, 8, 30}), set->Buttons()->GetChild(1)->GetPosition());
    set->Area()->FreeChildren(true);
    root->UpdateTree();  // no pages: no tabs, and no division by zero
    EXPECT_EQ(0, set->Buttons()->ChildCount());
    // With no pages, selecting any page leaves the current page at 0.
    set->SelectPage(3);
    EXPECT_EQ(0, set->CurrentPage());
}

// ---------------------------------------------------------------- fancy button

class FancyTest : public CompositeTest {
protected:
    void SetUp() override
    {
        CompositeTest::SetUp();
        // Texture work needs a video mode, so each fancy test first sets a 160 by 120 windowed
        // mode on a headless window, and stops if that fails.
        ASSERT_EQ(QZRES_OK, GetVideo()->SetMode(160, 120, std::make_unique<TQZHeadlessVideoWindow>(0, 0),
                                                QZWINDOW_WINDOWED, 0));
    }
};

TEST_F(FancyTest, CornerTextureIsDrawnOnceAndShared)
{
    TQZTexture* t = TQZGUIButtonFancy::CornerTexture();
    ASSERT_NE(nullptr, t);
    // A second call returns the same texture, and the resource manager holds nothing under the
    // corner texture name.
    EXPECT_EQ(t, TQZGUIButtonFancy::CornerTexture());
    EXPECT_EQ(0, GetResourceManager()->Find(QZRES_TEXTURE, TQZGUIButtonFancy::CORNER_TEXTURE));
    TQZTexturePixelData* pd = t->PixelData();
    ASSERT_EQ(QZRES_OK, pd->Lock(1));
    EXPECT_EQ(0x00FFFFFFu, pd->GetPixel(12, 0));   // row 0 starts 13 in
    EXPECT_EQ(0xFFFFFFFFu, pd->GetPixel(13, 0));
    EXPECT_EQ(0x00FFFFFFu, pd->GetPixel(51, 63));
    EXPECT_EQ(0xFFFFFFFFu, pd->GetPixel(0, 30));   // the middle band
    EXPECT_EQ(0xFFFFFFFFu, pd->GetPixel(0, 13));
    pd->Unlock();
}

TEST_F(FancyTest, PressSinksAndGlowFollowsThePointer)
{
    auto* b = Make<TQZGUIButtonFancy>({0, 0, 100, 40});
    b->SetState(QZSTATE_HOVER, true);
    // AnimationStep returns true while something still changes; hover raises the glow, 0.2 after
    // 0.2 seconds.
    EXPECT_TRUE(b->AnimationStep(0.2f));
    EXPECT_FLOAT_EQ(0.2f, b->Glow());
    EXPECT_TRUE(b->AnimationStep(0.4f));
    // A further 0.4 would give 0.6, but the glow stops at 0.5 while the button is only hovered.
    EXPECT_FLOAT_EQ(0.5f, b->Glow());
    b->SetState(QZSTATE_PRESSED, true);
    // Pressing sinks the button: after 0.05 it is still moving, and after another 0.05 it has
    // reached MAX_DEPTH and stops.
    EXPECT_TRUE(b->AnimationStep(0.05f));
    EXPECT_FALSE(b->AnimationStep(0.05f));  // at the bottom and fully lit: done
    EXPECT_FLOAT_EQ(TQZGUIButtonFancy::MAX_DEPTH, b->Depth());
    b->SetState(QZSTATE_PRESSED | QZSTATE_HOVER, false);
    // With both states dropped, the depth returns to 0 within 0.3 seconds while the glow falls to
    // 0.2.
    EXPECT_TRUE(b->AnimationStep(0.3f));
    EXPECT_FLOAT_EQ(0.0f, b->Depth());
    EXPECT_FLOAT_EQ(0.2f, b->Glow());
}

TEST_F(FancyTest, SmallFancyButtonsArePaintedPlainly)
{
    // A 100 by 30 fancy button counts as small here.
    Make<TQZGUIButtonFancy>({10, 10, 110, 40}, nullptr, 0, "Go");
    Paint();
    ASSERT_FALSE(video->log.empty());
    // The plain form begins with a black fill of the whole rectangle, then a face in theme colour
    // 6 inset 2 pixels at the left, top and right, ending at 32.
    EXPECT_EQ("fill 10,10,110,40 FF000000", video->log[0]);
    EXPECT_TRUE(video->Has("fill 12,12,108,32 " + guitest::Hex(root->GetThemeColor(6))));
}

}  // namespace
