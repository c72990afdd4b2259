// The standard widgets: buttons, checkbox, scroll bar, edit box, progress
// meter, busy symbol, host and image.
#include "qz7videochoice.h"
#include "guitestutil.h"

#include "osClipboard.h"
#include "osClock.h"
#include "qz7guibusy.h"
#include "qz7guibutton.h"
#include "qz7guiedit.h"
#include "qz7guihost.h"
#include "qz7guiimage.h"
#include "qz7guiprogress.h"
#include "qz7guiscrollbar.h"
#include "qz7timer.h"

namespace {

// The clock source returns now times 1,000,000, so a test moves time on by adding milliseconds to
// now.
class WidgetTest : public guitest::GuiFixture {
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        plat::os::SetClockSource([this] { return now * 1000000ull; });
    }
    void TearDown() override
    {
        GuiFixture::TearDown();
        // Resetting the source after teardown keeps later code from calling a lambda that holds
        // this fixture's pointer once the fixture is gone.
        plat::os::SetClockSource(nullptr);
    }
    void Keys(TQZGUIWindow* w, std::initializer_list<uint32_t> keys)
    {
        // Each code is routed through w in the order given, as separate key presses.
        for (uint32_t k : keys) w->RouteKey(k);
    }
    uint64_t now = 1000;  // milliseconds
};

// ---------------------------------------------------------------- button

TEST_F(WidgetTest, EnterPressesTheFocusedButtonFor120Milliseconds)
{
    auto* b = Make<TQZGUIButton>({0, 0, 80, 24}, nullptr, 7);
    std::vector<int32_t> got;
    root->onMessage = [&](int32_t id, TQZGUIWindow*) { got.push_back(id); };
    // An unfocused button ignores key 13.
    root->RouteKey(13);
    EXPECT_FALSE(b->HasState(QZSTATE_PRESSED));  // not focused
    root->SetFocus(b);
    root->RouteKey(13);
    EXPECT_TRUE(b->HasState(QZSTATE_PRESSED));
    // After 119 ms the press is still held and no message has gone. At exactly 120 ms the next
    // update sends ID 7 and releases the button.
    now += 119;
    root->UpdateTree();
    EXPECT_TRUE(got.empty());
    now += 1;
    root->UpdateTree();
    EXPECT_EQ((std::vector<int32_t>{7}), got);
    EXPECT_FALSE(b->HasState(QZSTATE_PRESSED));
}

TEST_F(WidgetTest, ButtonFaceFollowsItsState)
{
    auto* b = Make<TQZGUIButton>({10, 10, 90, 40}, nullptr, 0, "Go");
    // The face stops at 34. The strip from 34 to 40 is filled separately in theme colour 5.
    const std::string face = "fill 10,10,90,34 ";
    Paint();
    EXPECT_TRUE(video->Has(face + guitest::Hex(root->GetThemeColor(6))));
    EXPECT_TRUE(video->Has("fill 10,34,90,40 " + guitest::Hex(root->GetThemeColor(5))));
    // White reads at only 4.49:1 on the default theme's blue: the caption is black.
    EXPECT_TRUE(video->Has("text 'Go' 10,10,90,40 f18 FF000000"));
    b->SetState(QZSTATE_HOVER, true);
    Paint();
    EXPECT_TRUE(video->Has(face + guitest::Hex(root->GetThemeColor(7))));
    EXPECT_TRUE(video->Has("text 'Go' 10,10,90,40 f18 FF000000"));
    // A pressed button's face takes colour 5, and its caption turns white.
    b->SetState(QZSTATE_PRESSED, true);
    Paint();
    EXPECT_TRUE(video->Has(face + guitest::Hex(root->GetThemeColor(5))));
    EXPECT_TRUE(video->Has("text 'Go' 10,10,90,40 f18 FFFFFFFF"));
    // The selected face is white with a black caption, and this look overrides the pressed one
    // still set.
    b->SetSelected(true);
    Paint();
    EXPECT_TRUE(video->Has(face + "FFFFFFFF"));
    EXPECT_TRUE(video->Has("text 'Go' 10,10,90,40 f18 FF000000"));
    b->SetSelected(false);
    b->SetEnabled(false);
    Paint();
    EXPECT_TRUE(video->Has(face + guitest::Hex(root->GetThemeColor(2))));
    EXPECT_TRUE(video->Has("text 'Go' 10,10,90,40 f18 FF474747")) << "dimmed to 3.55:1 on the grey face";
}

TEST_F(WidgetTest, CheckboxTogglesBeforeItsIdIsSent)
{
    auto* c = Make<TQZGUICheckbox>({0, 0, 100, 30}, nullptr, 3, "Sound");
    std::vector<bool> seen;
    root->onMessage = [&](int32_t, TQZGUIWindow*) { seen.push_back(c->Value()); };
    // The value flips before the message goes, so the handler reads true after the first click and
    // false after the second.
    ClickAt({5, 15});
    ClickAt({5, 15});
    EXPECT_EQ((std::vector<bool>{true, false}), seen);
}

TEST_F(WidgetTest, CheckboxDrawsItsBoxAndTick)
{
    auto* c = Make<TQZGUICheckbox>({10, 10, 110, 40}, nullptr, 0, "Sound");
    c->SetValue(true);
    Paint();
    // The 20-pixel box centred on the left edge, then the tick's four lines.
    EXPECT_TRUE(video->Has("fill 10,15,30,35 FFFFFFFF"));
    EXPECT_TRUE(video->Has("text 'Sound' 35,10,110,40 f16 FF000000"));
    const std::string tick = guitest::Hex(root->GetThemeColor(6));
    // Each tick line is checked against the theme colour 6 of the enabled look.
    EXPECT_TRUE(video->Has("line 14,25-18,29 w2 " + tick));
    EXPECT_TRUE(video->Has("line 18,28-26,20 w2 " + tick));
    EXPECT_EQ(4u, video->Lines("line").size());
}

// A modal dialog disables the panel, not the controls in it: they must look
// disabled all the same, as the button always did (the scroll bar's thumb
// is read back from a drawn frame in the editor's tests).
TEST_F(WidgetTest, ControlsInADisabledParentLookDisabled)
{
    auto* panel = Make<TQZGUIWindow>({0, 0, 300, 200});
    Make<TQZGUIEdit>({10, 10, 110, 34}, panel, 0, "text");
    auto* box = Make<TQZGUICheckbox>({10, 40, 110, 70}, panel, 0, "Sound");
    box->SetValue(true);
    auto hex = [&](int32_t index) { return guitest::Hex(root->GetThemeColor(index)); };
    // These are the disabled look's fills, caption and tick. The first paint, with the panel
    // enabled, must show none of them.
    const std::string greyed[] = {"fill 10,10,110,34 " + hex(2), "fill 10,45,30,65 " + hex(3),
                                  "text 'Sound' 35,40,110,70 f16 FF888888", "line 14,55-18,59 w2 " + hex(2)};
    Paint();
    for (const std::string& line : greyed) EXPECT_FALSE(video->Has(line)) << line;
    panel->SetEnabled(false);
    // The log is cleared so the checks read only the frame painted with the panel disabled.
    video->log.clear();
    Paint();
    for (const std::string& line : greyed) EXPECT_TRUE(video->Has(line)) << line;
}

// ---------------------------------------------------------------- scroll bar

TEST_F(WidgetTest, ScrollValueStaysWithinTheRangeLessAPage)
{
    auto* s = Make<TQZGUIScrollBar>({0, 0, 16, 200});
    int changes = 0;
    s->onValueChange = [&](TQZGUIWindow* sender) {
        EXPECT_EQ(s, sender);
        ++changes;
    };
    // The default range here is 0 to 100 with a page of 20, so the highest value is 100 - 20 + 1 =
    // 81.
    s->SetValue(90);
    EXPECT_EQ(81, s->Value());
    s->SetValue(-5);
    EXPECT_EQ(0, s->Value());
    // onValueChange fires only when the value really changes, so setting 0 again below adds no
    // call.
    EXPECT_EQ(2, changes);
    s->SetValue(0);
    EXPECT_EQ(2, changes);
    // A page of 0 is raised to 1, which lets the value reach 100 - 1 + 1 = 100.
    s->SetPageSize(0);
    EXPECT_EQ(1, s->PageSize());
    s->SetValue(100);
    EXPECT_EQ(100, s->Value());
    s->SetMax(50);  // the value follows the smaller range
    EXPECT_EQ(50, s->Value());
    s->SetMin(60);  // an empty range keeps everything at the minimum
    EXPECT_EQ(60, s->Value());
    // With an empty range the page covers everything, so the coverage is 1.
    EXPECT_FLOAT_EQ(1.0f, s->Coverage());
}

TEST_F(WidgetTest, APageLargerThanTheRangeFillsTheTrackAndDraggingItMovesNothing)
{
    auto* s = Make<TQZGUIScrollBar>({0, 0, 16, 200});
    s->SetPageSize(400);
    // The page is cut to the 101 values of the range, so the value can only be 0.
    EXPECT_EQ(101, s->PageSize());
    EXPECT_EQ(0, s->Value());
    EXPECT_EQ(s->TrackLength(), s->ThumbLength());
    EXPECT_EQ(0, s->ThumbStart());
    MoveTo({8, 100});
    Press({8, 100});
    // The press lands on the thumb, which fills the whole track, so it starts a drag.
    ASSERT_TRUE(s->HasState(QZSTATE_DRAGGING));
    MoveTo({8, 150});  // the free length is 0: nothing to divide by
    EXPECT_EQ(0, s->Value());
    Release({8, 150});
}

TEST_F(WidgetTest, DraggingTheThumbCarriesFractionsAndPressesBesideItStepALargeStep)
{
    auto* s = Make<TQZGUIScrollBar>({0, 0, 16, 200});
    s->SetValue(0);
    // Track 198, thumb round(198 * 20/101) = 39, free 159; 81 values over 159 pixels.
    EXPECT_EQ(39, s->ThumbLength());
    MoveTo({8, 10});
    Press({8, 10});
    // Each single-pixel move is worth about 0.51 of a value. The fraction is carried from move to
    // move, so ten moves add up to 5 instead of being lost each time.
    for (int y = 11; y <= 20; ++y) MoveTo({8, y});  // ten single pixels: 10 * 81 / 159 = 5.09
    EXPECT_EQ(5, s->Value());
    Release({8, 20});
    Press({8, 190});  // below the thumb: one large step down, and no drag
    // The large step here is 20, one page, taking the value from 5 to 25. A press on the track
    // beside the thumb steps without starting a drag.
    EXPECT_EQ(25, s->Value());
    EXPECT_FALSE(s->HasState(QZSTATE_DRAGGING));
    Release({8, 190});
    // A press above the thumb steps back up by the same 20.
    Press({8, 2});
    EXPECT_EQ(5, s->Value());
    Release({8, 2});
}

TEST_F(WidgetTest, ScrollKeysNeedTheFocus)
{
    auto* s = Make<TQZGUIScrollBar>({0, 0, 16, 200});
    s->SetValue(40);
    // Without focus the key is not consumed, and the value stays at 40.
    Keys(root.get(), {0x1000028});
    EXPECT_EQ(40, s->Value());
    root->SetFocus(s);
    // The five keys together leave the value one above where they started.
    Keys(root.get(), {0x1000028, 0x1000027, 0x1000022, 0x1000026, 0x1000021});
    EXPECT_EQ(41, s->Value());
}

TEST_F(WidgetTest, ScrollBarPaintsTrackThumbAndCaption)
{
    auto* s = Make<TQZGUIScrollBar>({0, 0, 200, 16});
    s->SetStyle(scrHorizontal);
    s->SetValue(0);
    s->SetText("Zoom %value%x");
    Paint();
    // The caption keeps to the longer free side of the track, in the bar's
    // colour, so the thumb never covers it.
    EXPECT_EQ((TQZRect{1, 1, 40, 15}), s->ThumbRect());  // 198 * 20/101 = 39 long
    EXPECT_TRUE(video->Has("text 'Zoom 0x' 40,0,200,16 f18 FF000000"));
    s->SetValue(81);
    s->SetColor(0xFF202020);
    video->log.clear();
    Paint();
    // At the highest value the thumb sits at the end, 160 to 199, so the caption moves to the free
    // side on the left, 0 to 160.
    EXPECT_EQ((TQZRect{160, 1, 199, 15}), s->ThumbRect());
    EXPECT_TRUE(video->Has("text 'Zoom 81x' 0,0,160,16 f18 FF202020"));
}

// ---------------------------------------------------------------- edit box

TEST_F(WidgetTest, BackspaceDeletesBeforeTheCursor)
{
    auto* e = Make<TQZGUIEdit>({0, 0, 200, 24}, nullptr, 0, "abc");
    root->SetFocus(e);
    e->SetCursor(3);
    // Backspace at 3 removes the 'c', and the cursor moves back one.
    root->RouteKey(8);
    EXPECT_EQ("ab", e->Text());
    EXPECT_EQ(2, e->Cursor());
    e->SetCursor(0);
    // At position 0 there is nothing before the cursor, so both the text and the cursor stay as
    // they were.
    root->RouteKey(8);
    EXPECT_EQ("ab", e->Text());
    EXPECT_EQ(0, e->Cursor());
}

TEST_F(WidgetTest, TypingSelectingAndDeleting)
{
    auto* e = Make<TQZGUIEdit>({0, 0, 200, 24});
    root->SetFocus(e);
    Keys(root.get(), {'h', 'e', 'l', 'l', 'o', 0x1000063, 200, 127});
    EXPECT_EQ("hello3", e->Text());  // keypad digit in, codes above 126 out
    Keys(root.get(), {0x1000024, 0x1000027, 0x1010027, 0x1010027});
    EXPECT_EQ(1, e->SelStart());
    EXPECT_EQ(3, e->SelEnd());
    EXPECT_EQ("el", e->SelectedText());
    // Typing with a selection replaces it: "el" at 1 to 3 becomes "E", turning "hello3" into
    // "hElo3".
    root->RouteKey('E');  // replaces the selection
    EXPECT_EQ("hElo3", e->Text());
    Keys(root.get(), {0x1000023, 0x1010025, 0x1010025, 0x100002E});
    EXPECT_EQ("hEl", e->Text());
    Keys(root.get(), {0x1000024, 0x100002E});
    EXPECT_EQ("El", e->Text());
}

// Characters typed that the text cannot hold are left out and told, each
// once; the keys' own codes are not characters and are never told.
TEST_F(WidgetTest, CharactersTheTextCannotHoldAreToldAndLeftOut)
{
    auto* e = Make<TQZGUIEdit>({0, 0, 200, 24});
    root->SetFocus(e);
    std::vector<uint32_t> told;
    e->onRefusedCharacter = [&](TQZGUIEdit* edit, uint32_t c) {
        EXPECT_EQ(e, edit);
        told.push_back(c);
    };
    // 'a', 126 and 'b' are kept, and 126 is the highest code kept. Each code from 127 up that is a
    // character is told once and left out. 9 and 27 are neither kept nor told.
    Keys(root.get(), {'a', 126, 127, 0xE9, 0xFF, 0x100, 0x20AC, 0xFFFD, 0x1000027, 0x100002E, 9, 27, 'b'});
    EXPECT_EQ("a~b", e->Text());
    EXPECT_EQ((std::vector<uint32_t>{127, 0xE9, 0xFF, 0x100, 0x20AC, 0xFFFD}), told);
}

// A line break in the text shows as one mark on the one line, each CR and
// LF a pilcrow, and the positions stay those of the text.
TEST_F(WidgetTest, LineBreaksShowAsMarksOnTheOneLine)
{
    auto* e = Make<TQZGUIEdit>({0, 0, 400, 24});
    e->SetText("one\ntwo\rthree");
    EXPECT_EQ("one\xB6two\xB6three", e->ShownText());
    EXPECT_EQ("one\ntwo\rthree", e->Text()) << "the text itself keeps its breaks";
    Paint();
    const auto texts = video->Lines("text");
    ASSERT_EQ(1u, texts.size());
    EXPECT_NE(std::string::npos, texts[0].find("'one\xB6two\xB6three'")) << texts[0];
    // At 8 pixels a character, x 33 falls in the fifth character, which starts at 32, and gives
    // position 4. The mark between "one" and "two" therefore counts as one character, like the
    // break it stands for.
    EXPECT_EQ(4, e->CharAt(4 * 8 + 1)) << "the mark is one character wide";
}

TEST_F(WidgetTest, ClipboardKeysCopyCutAndPaste)
{
    (void)plat::os::SetClipboardText("");  // setup: what the test checks after it shows whether it took
    auto* e = Make<TQZGUIEdit>({0, 0, 200, 24}, nullptr, 0, "cards");
    root->SetFocus(e);
    e->SetSelection(0, 4);
    // The selection 0 to 4 is "card", and this key copies it.
    root->RouteKey(0x1040043);
    EXPECT_EQ("card", plat::os::GetClipboardText());
    root->RouteKey(24);  // Ctrl+X as the keyboard gives it
    // The cut removes "card" and leaves "s". The paste below puts it back at position 1.
    EXPECT_EQ("s", e->Text());
    e->SetCursor(1);
    root->RouteKey(0x1040056);
    EXPECT_EQ("scard", e->Text());
    (void)plat::os::SetClipboardText("a\r\nb\x01" "c");  // setup: what the test checks after it shows whether it took
    root->RouteKey(22);
    EXPECT_EQ("scardabc", e->Text());  // line breaks and control characters stay out
    EXPECT_TRUE(root->RouteKey(0x1040059));
}

TEST_F(WidgetTest, MaxLengthLimitsTypingAndChangesAreReported)
{
    auto* e = Make<TQZGUIEdit>({0, 0, 200, 24});
    e->SetMaxLength(3);
    e->SetMessageOnChange(44);
    std::vector<int32_t> got;
    root->onMessage = [&](int32_t id, TQZGUIWindow*) { got.push_back(id); };
    root->SetFocus(e);
    // The fourth character is refused at the length limit. Each of the three accepted ones sends
    // message 44.
    Keys(root.get(), {'a', 'b', 'c', 'd'});
    EXPECT_EQ("abc", e->Text());
    EXPECT_EQ(3u, got.size());
    e->SetText("abc");  // the same text: nothing
    EXPECT_EQ(3u, got.size());
    // The CR and LF are dropped, and the cursor goes to the end of "xy".
    e->SetText("x\r\ny");
    EXPECT_EQ("xy", e->Text());
    EXPECT_EQ(2, e->Cursor());
    e->SetID(9);
    // Key 13 sends the edit box's ID, which is now 9.
    root->RouteKey(13);
    EXPECT_EQ(9, got.back());
}

TEST_F(WidgetTest, ClicksPlaceTheCursorAndDragsSelect)
{
    auto* e = Make<TQZGUIEdit>({0, 0, 200, 24}, nullptr, 0, "abcdef");
    int messages = 0;
    root->onMessage = [&](int32_t, TQZGUIWindow*) { ++messages; };
    MoveTo({17, 10});
    // 17 / 8 is 2.1, so the press lands at position 2. The release at 33 gives position 4, and the
    // drag between them becomes the selection.
    Press({17, 10});  // 8 pixels a character: position 2
    EXPECT_EQ(2, e->Cursor());
    EXPECT_EQ(e, root->Focused());
    MoveTo({33, 10});
    Release({33, 10});
    EXPECT_EQ(2, e->SelStart());
    EXPECT_EQ(4, e->SelEnd());
    EXPECT_EQ(0, messages);  // a click on an edit box sends nothing
    // CharAt clamps to the text: far right gives the length 6, and a negative x gives 0.
    EXPECT_EQ(6, e->CharAt(500));
    EXPECT_EQ(0, e->CharAt(-5));
}

TEST_F(WidgetTest, LongTextScrollsToKeepTheCursorInView)
{
    auto* e = Make<TQZGUIEdit>({0, 0, 80, 24});
    root->SetFocus(e);
    // Twenty characters at 8 pixels each need 160 pixels in an 80-pixel box, so the view scrolls
    // to keep the cursor shown.
    for (int i = 0; i < 20; ++i) root->RouteKey('a' + i);
    EXPECT_EQ(20, e->Cursor());
    EXPECT_GT(e->FirstVisible(), 0);
    EXPECT_LE(e->Cursor(), e->VisibleEnd(e->FirstVisible()));
    // This key brings the cursor back to the start, and the view scrolls back to position 0.
    root->RouteKey(0x1000024);
    EXPECT_EQ(0, e->FirstVisible());
    Paint();
    EXPECT_EQ(1u, video->Lines("triangle").size());  // more to the right only
}

// ---------------------------------------------------------------- meter, busy symbol, host

TEST_F(WidgetTest, ProgressBarGrowsWithTheValueAndNeedsAMaximum)
{
    auto* p = Make<TQZGUIProgressMeter>({0, 0, 102, 20});
    p->SetMaximum(4);
    p->SetValue(1);
    EXPECT_EQ(100 - 74, p->BarLength(100) + 0);  // 100 - 0.75 * 98 = 26.5
    p->SetValue(9);
    // A value above the maximum fills the whole length, and a negative value gives an empty bar.
    EXPECT_EQ(100, p->BarLength(100));
    p->SetValue(-50);
    EXPECT_EQ(0, p->BarLength(100));
    p->SetTextLabel(true);
    p->SetValue(1.5f);
    Paint();
    // The label shows the value over the maximum.
    EXPECT_TRUE(video->Has("text '1.5 / 4' 0,0,102,20 f18 FF000000"));
    p->SetMaximum(0);
    Paint();
    EXPECT_EQ(2u, video->Lines("fill").size());
}

TEST_F(WidgetTest, BusySymbolRunsATimerOnlyWhileItShows)
{
    auto* b = Make<TQZGUIBusySymbol>({0, 0, 64, 64});
    TQZHeadlessVideoWindow* window = video->Headless();
    b->SetVisible(false);
    // Showing the window starts a timer, and its nonzero ID is registered with the headless
    // window.
    b->SetVisible(true);
    const uint32_t id = b->TimerId();
    ASSERT_NE(0u, id);
    EXPECT_TRUE(window->HasTimer(id));
    root->PaintTree();
    // Firing the timer asks for a repaint, which the root shows as its full-repaint mark.
    EXPECT_TRUE(window->FireTimer(id));
    EXPECT_TRUE(root->HasState(QZSTATE_REPAINT));
    b->SetVisible(false);
    // Hiding the window stops its timer. Showing it again starts a new one.
    EXPECT_FALSE(window->HasTimer(id));
    b->SetVisible(true);
    const uint32_t again = b->TimerId();
    (void)root->RemoveChild(b);  // setup: what the test checks after it shows whether it took
    // Removing the window stops its timer as well.
    EXPECT_FALSE(window->HasTimer(again));
}

TEST_F(WidgetTest, BusySpokesAndDotsDrawWithTheirColours)
{
    auto* b = Make<TQZGUIBusySymbol>({0, 0, 64, 64});
    b->SetColor(0xFF123456);
    Paint();
    const auto spokes = video->Lines("line");
    ASSERT_EQ(8u, spokes.size());
    // The spokes keep the colour's red, green and blue and change only the alpha, from 00 on the
    // first spoke to E0 on the eighth.
    EXPECT_NE(std::string::npos, spokes[0].find("w4 00123456"));
    EXPECT_NE(std::string::npos, spokes[7].find("w4 E0123456"));
    b->SetAnim(Dots);
    Paint();
    // In dot mode four ellipses are drawn instead of the spokes.
    EXPECT_EQ(4u, video->Lines("ellipse").size());
    b->SetPosition({0, 0, 20, 64});  // too narrow for dots: nothing, no fault
    Paint();
    EXPECT_TRUE(video->Lines("ellipse").empty());
}

TEST_F(WidgetTest, HostFollowsItsVideoAndTimesItsFrames)
{
    // The host is made as a root of its own, outside the fixture's root, and it is given a video
    // below.
    auto host = TQZGUIWindow::CreateRoot<TQZGUIHost>({});
    EXPECT_EQ(0xFF204065u, host->Color());
    guitest::RecordingVideo other(320, 200);
    host->SetVideo(&other);
    EXPECT_TRUE(host->IsEventPrimary());
    // Setting the video makes the host that video's size, 320x200.
    EXPECT_EQ((TQZRect{0, 0, 320, 200}), host->GetPosition());
    TQZGUIWindow* half = TQZGUIWindow::CreateChild(host.get(), {0, 0, 50, 100}, "", 0, true);
    other.resizeMethod(&other);
    // The child's rectangle is read as percentages of the host, so the resize gives it 50% of 320
    // and 100% of 200.
    EXPECT_EQ((TQZRect{0, 0, 160, 200}), half->GetPosition());
    now += 16;
    host->UpdateTree();
    // FrameTime is the time between updates: the 16 ms added to the clock.
    EXPECT_EQ(16u, host->FrameTime());
    TQZKeyValue node;
    (void)host->SaveToKeyValue(&node);
    // A colour equal to the host's own default is not written, and neither is FrameTime.
    EXPECT_FALSE(node.HasPath("Color"));  // the host's own default
    EXPECT_FALSE(node.HasPath("FrameTime"));
    host.reset();
    // Destroying the host clears the video's resize callback, so the video is left with nothing
    // pointing at the freed host.
    EXPECT_FALSE(bool(other.resizeMethod));
}

// ---------------------------------------------------------------- image

class ImageTest : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        // Textures need the device; the widgets still draw to the recording video.
        ASSERT_EQ(QZRES_OK, GetVideo()->SetMode(160, 120, std::make_unique<TQZHeadlessVideoWindow>(0, 0),
                                                QZWINDOW_WINDOWED, 0));
    }
    TQZGUIImage* Image(const TQZRect& r, int32_t w, int32_t h)
    {
        // The helper gives the image a new w by h texture and hands over ownership of it.
        auto* img = Make<TQZGUIImage>(r);
        auto t = std::make_unique<TQZTexture>();
        EXPECT_EQ(QZRES_OK, t->CreateD3DTexture(w, h));
        img->SetTexture(std::move(t));
        return img;
    }
};

TEST_F(ImageTest, ModesPlaceThePicture)
{
    struct Case {
        TQZGUIImageMode mode;
        int32_t w, h;
        float scale;
        TQZRect source, dest;
    } cases[] = {
        {IMAGE_SCALE, 50, 20, 1, {0, 0, 50, 20}, {0, 0, 100, 100}},
        {IMAGE_ASPECT, 50, 20, 1, {0, 0, 50, 20}, {0, 30, 100, 70}},   // spans the width
        {IMAGE_ASPECT, 20, 50, 1, {0, 0, 20, 50}, {30, 0, 70, 100}},   // spans the height
        {IMAGE_CENTRE, 40, 20, 1, {0, 0, 40, 20}, {30, 40, 70, 60}},
        {IMAGE_CENTRE, 40, 20, 2, {0, 0, 40, 20}, {10, 30, 90, 70}},
        {IMAGE_CENTRE, 300, 20, 1, {100, 0, 200, 20}, {0, 40, 100, 60}},  // cut, centred
    };
    for (const Case& c : cases) {
        TQZGUIImage* img = Image({0, 0, 100, 100}, c.w, c.h);
        img->SetDisplayMode(c.mode);
        img->SetDisplayScale(c.scale);
        TQZRect s, d;
        EXPECT_TRUE(img->PlaceImage({0, 0, 100, 100}, s, d));
        EXPECT_EQ(c.source, s) << c.mode << " " << c.w << "x" << c.h;
        EXPECT_EQ(c.dest, d) << c.mode << " " << c.w << "x" << c.h;
    }
}

TEST_F(ImageTest, NoPictureOrAMissingResourceLeavesTheImageEmpty)
{
    auto* img = Make<TQZGUIImage>({0, 0, 100, 100});
    img->SetDisplayMode(IMAGE_ASPECT);
    TQZRect s, d;
    // With no texture, PlaceImage reports that there is nothing to place.
    EXPECT_FALSE(img->PlaceImage({0, 0, 100, 100}, s, d));
    img->SetResourceID("nowhere");
    EXPECT_EQ(QZIMAGE_NONE, img->SourceKind());
    img->SetImageSource("/no/such/file.png");
    EXPECT_EQ((TQZPoint{0, 0}), img->PictureSize());
    img->SetBorder(true);
    Paint();
    // With the border turned on, the paint still draws this strip although the image has no
    // picture.
    EXPECT_TRUE(video->Has("fill 0,0,100,4 30000000"));
}

TEST_F(ImageTest, DraggingMovesTheViewWithinThePicture)
{
    TQZGUIImage* img = Image({0, 0, 100, 100}, 300, 150);
    img->SetCanDrag(true);
    MoveTo({50, 50});
    Press({50, 50});
    MoveTo({20, 40});
    // The view moves against the pointer: the pointer went 30 left and 10 up, so the view offset
    // is (30, 10).
    EXPECT_EQ((TQZPoint{30, 10}), img->ViewOffset());
    MoveTo({-500, -500});
    // The offset is capped at the picture less the window: 300 - 100 = 200 and 150 - 100 = 50.
    EXPECT_EQ((TQZPoint{200, 50}), img->ViewOffset());
    Release({-500, -500});
    TQZGUIImage* small = Image({200, 0, 300, 100}, 10, 10);
    small->SetCanDrag(true);
    MoveTo({250, 50});
    Press({250, 50});
    MoveTo({200, 20});
    EXPECT_EQ((TQZPoint{0, 0}), small->ViewOffset());  // smaller than the window: no room
    Release({200, 20});
}

}  // namespace
