/*
 * Implements the dialog window. InitDefaults builds the OK and Cancel buttons as parent-managed
 * children. PlaceChild gives them, and any child titled "Content", fixed spots at the bottom and
 * in the body. A click on either button stores its ID in result_ and passes it on through Notify.
 * ShowModal disables each sibling under the same parent, saving its enabled state in disabled_,
 * then centres and shows the dialog; EndModal restores those states. SetPrompt creates the Content
 * container and its Prompt text child when first needed.
 */
#include "qz7videochoice.h"
#include "qz7guidialog.h"

#include "qz7guicontainer.h"
#include "qz7text.h"

const std::vector<std::string>& DlgButtonsNames()
{
    // Indexed by TDlgButtons value, so the order must match the enum: dlgOK is 0, dlgOKCancel is
    // 1.
    static const std::vector<std::string> names = {"dlgOK", "dlgOKCancel"};
    return names;
}

const TQZGUIPropertyList& TQZGUIDialog::Properties() const
{
    using W = TQZGUIDialog;
    namespace p = qz7props;
    // Built on the first call and shared by every dialog, this list extends the window's
    // properties with three of the dialog's own.
    static const TQZGUIPropertyList list = p::Extend(
        WindowProperties(),
        {p::Integer<W>("CancelID", &W::CancelID, &W::SetCancelID, true, -1),
         p::Enumeration<W, TDlgButtons>("DlgButtons", DlgButtonsNames(), &W::DlgButtons, &W::SetDlgButtons),
         p::String<W>("Prompt", &W::Prompt, &W::SetPrompt)});
    return list;
}

TQZGUIDialog::~TQZGUIDialog()
{
    // A dialog destroyed while modal would otherwise leave its siblings disabled.
    if (modal_) EndModal();
}

void TQZGUIDialog::InitDefaults()
{
    // The buttons are marked parent-managed; PlaceChild below gives them their rectangles.
    TQZGUILayout managed;
    managed.mode = LayoutParentManaged;
    auto button = [&](int32_t id, const char* caption) {
        TQZGUIButton* b = CreateChild<TQZGUIButton>(this, {}, caption, id);
        b->SetTitle(QZGUI_BUILTIN);
        b->SetLayout(managed);
        // Both buttons route through ButtonClicked, which tells them apart by the IDs given here
        // (1 OK, 2 Cancel).
        b->onNotify = [this](TQZGUIWindow* sender) { ButtonClicked(sender); };
        return b;
    };
    ok_ = button(1, "OK");
    cancel_ = button(2, "Cancel");
    // Cancel starts hidden to match the default dlgOK; SetDlgButtons shows it for dlgOKCancel.
    cancel_->SetVisible(false);
    SetAlwaysOnTop(true);
    SetCanDrag(true);
    // The frame itself takes no clicks, but it can be dragged, and DragMove keeps it inside the
    // parent.
    SetCanClick(false);
    modal_ = false;
}

void TQZGUIDialog::ButtonClicked(TQZGUIWindow* sender)
{
    // Kept so Result still reports the button after EndModal hides the dialog; only ShowModal
    // resets it.
    result_ = sender->ID();
    // The dialog's own handlers (or its parent's) hear which button it was.
    TQZGUIWindow::Notify(sender->ID(), sender);
}

void TQZGUIDialog::SetDlgButtons(TDlgButtons b)
{
    buttons_ = b;
    // cancel_ is null before InitDefaults, so a call made earlier only stores the value.
    if (cancel_) cancel_->SetVisible(b == dlgOKCancel);
    // Children are placed again because the OK button's rectangle depends on buttons_.
    LayoutPass();
}

void TQZGUIDialog::PlaceChild(TQZGUIWindow* child, const TQZGUILayout& layout, TQZRect& out)
{
    const int32_t w = GetWidth(), h = GetHeight();
    if (child == ok_) {
        // Buttons are 40 pixels high and sit 7 above the bottom edge. For a 300-wide dialog, OK
        // alone spans 75..225; paired, OK spans 50..149 and Cancel 151..250, with a 2-pixel gap
        // between them.
        out = buttons_ == dlgOK ? TQZRect{w / 4, h - 47, 3 * w / 4, h - 7} : TQZRect{w / 6, h - 47, w / 2 - 1, h - 7};
    } else if (child == cancel_) {
        out = {w / 2 + 1, h - 47, 5 * w / 6, h - 7};
    } else if (SameText(child->Title(), "Content")) {
        // Content fills the body between the 31-pixel title bar and the button row, 11 pixels in
        // from each side.
        out = {11, 41, w - 11, h - 57};
    } else {
        TQZGUIWindow::PlaceChild(child, layout, out);
    }
}

void TQZGUIDialog::SetPrompt(const std::string& prompt)
{
    // Unchanged text returns early, so nothing is created or rebuilt.
    if (prompt == prompt_) return;
    prompt_ = prompt;
    TQZGUIWindow* content = FindChildByTitle("Content");
    TQZGUIWindow* text = content ? content->FindChildByTitle("Prompt") : nullptr;
    if (prompt.empty()) {
        // An empty prompt removes only the text child; the Content container stays.
        if (text) (void)content->RemoveChild(text);  // the child was found under it just above
        return;
    }
    if (!content) {
        content = CreateChild<TQZGUIContainer>(this, {});
        content->SetTitle("Content");
        content->SetBGColor(GetThemeColor(4));
        TQZGUILayout managed;
        managed.mode = LayoutParentManaged;
        content->SetLayout(managed);
    }
    if (!text) {
        text = CreateChild<TQZGUIWindow>(content, {});
        text->SetTitle("Prompt");
    }
    text->SetText(prompt);
    text->SetTextDraw(QZFD_ALIGN_LEFT | QZFD_ALIGN_MIDDLE | QZFD_WORD_WRAP);
    // The text child sits at the container's top-left corner, sized to the text's measured extent
    // plus 2 pixels.
    text->SetPosition({0, 0, text->TextWidth(prompt) + 2, text->TextHeight(prompt) + 2});
}

// ---------------------------------------------------------------- modal state

void TQZGUIDialog::ShowModal()
{
    // Without a parent, no sibling is disabled and the dialog is not centred; it is only shown and
    // marked modal.
    TQZGUIWindow* parent = Parent();
    if (parent) {
        disabled_.clear();
        for (int32_t i = 0; i < parent->ChildCount(); ++i) {
            TQZGUIWindow* sibling = parent->GetChild(i);
            if (sibling == this) continue;
            // Each sibling's prior state is saved, so EndModal restores a sibling that was already
            // disabled as disabled rather than enabling it.
            disabled_.emplace_back(sibling, sibling->Enabled());
            sibling->SetEnabled(false);
        }
        const int32_t w = GetWidth(), h = GetHeight();
        // Centred in the parent: a 200-wide dialog in a 640-wide parent gets left = (640 - 200) /
        // 2 = 220.
        const int32_t left = (parent->GetWidth() - w) / 2, top = (parent->GetHeight() - h) / 2;
        SetPosition({left, top, left + w, top + h});
    }
    SetEnabled(true);
    SetVisible(true);
    // Cleared so Result reads 0 until a button is clicked during this showing.
    result_ = 0;
    modal_ = true;
}

void TQZGUIDialog::EndModal()
{
    // Only siblings still in the list get their state back: one freed while
    // the dialog was up is gone from it (and a parent going frees its
    // children from the last, so later siblings may already have gone).
    TQZGUIWindow* parent = Parent();
    for (const auto& [sibling, enabled] : disabled_) {
        if (parent && parent->IndexOfChild(sibling) >= 0) sibling->SetEnabled(enabled);
    }
    disabled_.clear();
    modal_ = false;
    SetVisible(false);
}

// ---------------------------------------------------------------- pointer and painting

void TQZGUIDialog::DragMove(TQZPoint delta)
{
    TQZGUIWindow* parent = Parent();
    if (!parent) return;
    const TQZRect p = GetPosition();
    const int32_t w = GetWidth(), h = GetHeight();
    // The dialog stays wholly inside the parent. When it is wider than the parent, MaxOf makes the
    // upper bound 0 and pins it to the left edge.
    const int32_t left = ClampInt(0, p.left + delta.x, MaxOf(0, parent->GetWidth() - w));
    const int32_t top = ClampInt(0, p.top + delta.y, MaxOf(0, parent->GetHeight() - h));
    SetPosition({left, top, left + w, top + h});
}

void TQZGUIDialog::MouseMove(TQZPoint point)
{
    // The move pointer shows only over the title bar, rows 1 to 30 inside the frame.
    SetPointerShape(PointInRect(point, {1, 1, GetWidth() - 1, 31}) ? QZCURSOR_MOVE : QZCURSOR_DEFAULT);
}

bool TQZGUIDialog::HandleKey(uint32_t key)
{
    constexpr uint32_t kEscape = 0x100001B, kEscapeChar = 27;
    // Both the key code and the plain character 27 count as Escape. Going through the button's
    // Click lets Escape take the same path as a mouse click on Cancel.
    if ((key == kEscape || key == kEscapeChar) && modal_ && buttons_ == dlgOKCancel && cancel_ && cancel_->Enabled()) {
        cancel_->Click();
        return true;
    }
    return TQZGUIWindow::HandleKey(key);
}

void TQZGUIDialog::SetHover(bool flag)
{
    TQZGUIWindow::SetHover(flag);
    // Leaving the dialog drops the move pointer that MouseMove may have set.
    if (!flag) SetPointerShape(QZCURSOR_DEFAULT);
}

void TQZGUIDialog::Paint(const TQZRect& r)
{
    TQZVideo* video = GetVideo();
    if (!video) return;
    const TQZColour frame = GetThemeColor(0);
    video->DrawFrame(r, frame, 1, frame);
    // Title band, then body, then a one-pixel line at row 31 separating them, drawn in that order
    // so the line lies on top.
    video->FillRect({r.left + 1, r.top + 1, r.right - 1, r.top + 31}, GetThemeColor(6));
    video->FillRect({r.left + 1, r.top + 31, r.right - 1, r.bottom - 1}, GetThemeColor(4));
    video->FillRect({r.left + 1, r.top + 31, r.right - 1, r.top + 32}, GetThemeColor(0));
    // These two strips are offset 10 pixels right and down, outside r, along the bottom and right
    // edges.
    video->FillRect({r.left + 10, r.bottom, r.right + 10, r.bottom + 10}, 0x60000000);
    video->FillRect({r.right, r.top + 10, r.right + 10, r.bottom}, 0x60000000);
    // The window's own text is the title, drawn inside the bar.
    if (!Text().empty())
        DrawText({r.left + 3, r.top + 1, r.right - 1, r.top + 31}, Text(), QZFD_ALIGN_LEFT | QZFD_ALIGN_MIDDLE,
                 GetThemeColor(4));
}
