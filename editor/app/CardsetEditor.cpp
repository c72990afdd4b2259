/*
 * The Cardset Editor application loads its main scene and three dialog scenes, puts a card deck
 * view into the main screen, and turns widget commands and files dropped on cards into changes to
 * one open cardset. OnCommand is the single entry for commands: it does nothing while a dialog
 * runs, and it refuses every command but New and Open while no cardset is open. Whether there is
 * unsaved work depends on cardset_, changed_ and the texts snapshot that MarkSaved takes, so every
 * open, new and save ends in MarkSaved. Dialogs run through RunDialog, which steps the application
 * loop itself until the dialog has a result. File names, warnings and the close question go
 * through function members that the constructor sets.
 */
#include "CardsetEditor.h"

#include "UICarddeckview.h"
#include "cardNames.h"
#include "clCardGraphics.h"
#include "clCardImage.h"
#include "coreGameDiagnostics.h"
#include "coreManager.h"
#include "mgrLoaders.h"
#include "qz7files.h"
#include "qz7guibutton.h"
#include "qz7guidialog.h"
#include "qz7guiedit.h"
#include "qz7guiimage.h"
#include "qz7guiscrollbar.h"
#include "qz7guihost.h"
#include "qz7text.h"
#include "qz7texture.h"
#include "qz7window.h"
#include "osDesktop.h"
#include "osWindow.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

const char* const kEditorScene = "Assets/Editor/Scenes/CardSetEditor.json";
const char* const kNewCardsetScene = "Assets/Editor/Scenes/NewCardsetDlg.json";
const char* const kCameoScene = "Assets/Editor/Scenes/CameoDlg.json";
const char* const kResizeScene = "Assets/Editor/Scenes/ResizeCardsetDlg.json";
// The overlay cardset holds the artwork for each slot that OverlaidWhiteCard lays onto the white
// card.
const char* const kOverlayCardset = "Assets/Editor/Overlays_192x256.cards";
const char* const kWhiteCard = "Assets/Editor/Overlay_White.png";
const char* const kCameoPreview = "Assets/Editor/Preview256.png";
// Init opens this cardset last; if it fails to open, the editor starts with no cardset.
const char* const kFirstCardset = "Cardsets/Basic.cards";
const char* const kUnsavedCaption = "Cardset Editor - Unsaved Changes";
// Title of the line Note writes into; ClearNote puts back the text and colour that Init saved in
// hint_.
const char* const kNoteLine = "Hint";

namespace {

// Only this result counts as accepted in RunDialog; any other non-zero result ends the dialog as
// not accepted.
constexpr int32_t kDialogOK = 1;

// With the default rounding mode, ties go to the even integer: 94.5 gives 94 and 95.5 gives 96.
int32_t RoundEven(double v) { return int32_t(std::nearbyint(v)); }

// Depth first, the root before its children: a dialog scene may wrap its dialog in other windows,
// and the first dialog found is the one used. A null root gives null.
TQZGUIDialog* FindDialog(TQZGUIWindow* built)
{
    if (auto* d = dynamic_cast<TQZGUIDialog*>(built)) return d;
    for (int32_t i = 0; built && i < built->ChildCount(); ++i) {
        if (TQZGUIDialog* d = FindDialog(built->GetChild(i))) return d;
    }
    return nullptr;
}

}  // namespace

// Pre-order search of the descendants only, so the root itself is never matched. When two widgets
// share a title, the one reached first in child order hides the others.
TQZGUIWindow* FindByTitleDeep(TQZGUIWindow* root, const std::string& title)
{
    if (!root) return nullptr;
    for (int32_t i = 0; i < root->ChildCount(); ++i) {
        TQZGUIWindow* c = root->GetChild(i);
        if (SameText(c->Title(), title)) return c;
        if (TQZGUIWindow* found = FindByTitleDeep(c, title)) return found;
    }
    return nullptr;
}

// The ratio is height over width: 71x96 gives "1.35", inside 1.1 to 1.5, so it takes the second
// colour. 100x100 gives "1.00" with the first colour but is still accepted. Only a zero, negative
// or oversized side makes the size unacceptable.
TSizeVerdict SizeVerdict(int32_t width, int32_t height)
{
    if (width < 1 || height < 1) return {"n/a", 0xFFD08080, false};
    if (width > CARDIMAGE_MAX_SIDE || height > CARDIMAGE_MAX_SIDE) return {"too large", 0xFFD08080, false};
    const double ratio = double(height) / double(width);
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", ratio);
    return {text, ratio < 1.1 || ratio > 1.5 ? 0xFFD0D080u : 0xFF80D080u, true};
}

// ---------------------------------------------------------------- editor

TEditorApp::TEditorApp() : TQZApplication(QZ_EDITOR_IDENTITY, "Cardset Editor")
{
    onLog = [](const std::string& text) { WriteLog(text); };
    onWarning = [this](const std::string& text) { ShowWarningBoxAside(text); };
    fileDialog = [this](const TEditorFileAsk& ask) { return AskFileName(ask); };
    // The close query returns what SettleUnsavedWork returns, which is false only when the user
    // cancels or a chosen save does not happen.
    onCloseQuery = [this] { return SettleUnsavedWork("the editor closes"); };
}

TEditorApp::~TEditorApp()
{
    // Init set this handler and it captures nothing, but it is cleared first so that the display
    // loss is not reported while the editor is being torn down.
    plat::os::SetDisplayLostHandler(nullptr);
    // The view shows the cardset: it goes with the host, before the cardset.
    Shutdown();
    // view_ is a child of the host that Shutdown removed, so the pointer is dropped and not left
    // dangling.
    view_ = nullptr;
}

// The box waits in a program of its own while the box wait hook draws the
// window on (BoxFrame); the dialog program runs aside for the same end.
void TEditorApp::ShowWarningBoxAside(const std::string& text)
{
    // ShowWarningBox returns only once the box is answered, so the log line below marks the return
    // of input.
    ShowWarningBox(text);
    // The window takes input again from here (scripts wait for this line).
    WriteLog("Warning answered");
}

std::string TEditorApp::AskFileName(const TEditorFileAsk& ask)
{
    std::string chosen;
    TQZWindow* owner = OutputWindow();
    // chosen is captured by reference and filled inside RunAside. Every caller reads an empty name
    // as a cancel and does nothing.
    RunAside([&] { chosen = ShowFileDialog(owner, ask.title, ask.initialName, ask.save, ask.filters); });
    // The window takes input again from here (scripts wait for this line).
    WriteLog(chosen.empty() ? "File dialog cancelled" : "File dialog answered");
    return chosen;
}

plat::os::BoxAnswer TEditorApp::Ask(const plat::os::MessageBoxRequest& box)
{
    return plat::os::ShowMessageBox(box);
}

void TEditorApp::Warn(const std::string& text)
{
    WriteLog("WARNING: " + text);
    // The handler is copied before it is called, so a handler that sets onWarning again does not
    // replace the one that is running.
    if (auto handler = onWarning) handler(text);
}

void TEditorApp::Init()
{
    // The listed managers are unregistered before CreateManagers, so they are never made for the
    // editor.
    ClearManagerRegistrations(kEditorDroppedManagers);
    CreateManagers();
    // Without a window system the editor would run on unseen: it ends, saying
    // why (the log exists once the managers have made the per-user folder).
    if (const std::string cause = plat::os::WindowSystemFailure(); !cause.empty()) {
        const std::string text = "The Cardset Editor cannot open its window: " + cause +
                                 ". Start it on a desktop, or set VANTOREL_HEADLESS=1 to run it without a window.";
        WriteLog("Fatal error: " + text);
        plat::os::ShowMessageBox({"Cardset Editor - Fatal Error", text, plat::os::BoxIcon::Error, plat::os::BoxButtons::Ok, {}});
        ExitCode = kFatalExitCode;
        // Init returns before any scene, dialog or view is made: view_, the dialog slots and
        // cardset_ all stay null.
        Terminated = true;
        return;
    }
    // The cardset cannot be saved without asking where: the loss is logged.
    plat::os::SetDisplayLostHandler([] { WriteLog("The connection to the display was lost: the editor ends"); });
    if (TQZVideo* video = Video()) {
        video->drawProc = nullptr;
        video->drawMethod = {};
    }
    if (!LoadScene(kEditorScene)) {
        Warn(std::string("The editor's screen could not be loaded from ") + kEditorScene);
        (void)LoadScene("");  // the empty scene: nothing to read, cannot fail
    }
    struct DialogFile {
        const char* file;
        TQZGUIDialog** slot;
    };
    // Each entry pairs a dialog scene file with the member that receives its dialog.
    for (const DialogFile& d : {DialogFile{kNewCardsetScene, &newDlg_}, DialogFile{kCameoScene, &cameoDlg_},
                                DialogFile{kResizeScene, &resizeDlg_}}) {
        const std::string text = ReadTextFile(d.file);
        // A missing or empty file gives null, and FindDialog of null is null. The slot then stays
        // null, and the matching dialog command returns without doing anything.
        TQZGUIWindow* built = text.empty() ? nullptr : BuildScene(text);
        *d.slot = FindDialog(built);
        if (!*d.slot) {
            WriteLog(std::string("The dialog scene ") + d.file + " could not be built");
            continue;
        }
        (*d.slot)->ApplyKeyValueText("visible=false,enabled=false");
    }
    // Cameo settings used by drops until an accepted cameo dialog replaces them.
    cameoDistance_ = {10, 10};
    cameoBorder_ = true;
    // The zoom bar has no command of its own: its moves are command 10
    // unless the editor itself is setting it.
    if (auto* scroll = dynamic_cast<TQZGUIScrollBar*>(FindWidget("ViewSizeScroll"))) {
        scroll->onValueChange = [this](TQZGUIWindow*) {
            // SetViewSize and the fill methods put the host into QZSTATE_MUTED while they set the
            // bar, so their own moves never come back as a zoom command and start a loop.
            if (Host() && !Host()->HasState(QZSTATE_MUTED)) OnCommand(EDCMD_ZOOM_SCROLL);
        };
    }
    // The hint's first text and colour are kept so that ClearNote can restore them after a note.
    if (TQZGUIWindow* line = FindWidget(kNoteLine)) hint_ = {line->Text(), line->Color()};
    // Only edits that exist at this point get the refused-character hook.
    WatchTypedCharacters(Host());
    TQZGUIWindow* container = FindWidget("CardContainer");
    if (!container) container = Host();
    view_ = TQZGUIWindow::CreateChild<TUICardDeckView>(container, {1, 1, 99, 99}, {}, 0, true);
    // 71x96 is also the base width in ZoomBy and the default size of a new cardset.
    view_->SetCardSize({71, 96});
    view_->onCardDropped = [this](int32_t slot, const std::string& file) { OnCardFileDropped(slot, file); };
    // Files dropped on the system window reach OnCardFileDropped together with the slot they fell
    // on.
    view_->AttachDropTarget(OutputWindow());
    onCommand = [this](int32_t id) { OnCommand(id); };
    // overlay_ stays null when there are no Loaders or the load fails; OverlaidWhiteCard then
    // returns null for every slot.
    if (Loaders) overlay_ = Loaders->LoadCardset(kOverlayCardset);
    if (!overlay_) WriteLog(std::string("The overlay cardset ") + kOverlayCardset + " could not be loaded");
    try {
        // If loading throws, white_ stays null, and the overlay commands then make no cards.
        white_ = TQZTexture::CreateFromFile(kWhiteCard, 0, false);
    } catch (const EQZTextureError& e) {
        WriteLog(std::string("The white card could not be loaded: ") + e.what());
    }
    // A first cardset that will not open leaves the editor empty; OpenCardset has told why.
    (void)OpenCardset(kFirstCardset);
    if (Host()) Host()->LayoutPass();
}

TQZGUIWindow* TEditorApp::FindWidget(const std::string& title) const { return FindByTitleDeep(Host(), title); }

// False when the widget is missing or is not a checkbox.
bool TEditorApp::Checked(const std::string& title) const
{
    auto* box = dynamic_cast<TQZGUICheckbox*>(FindWidget(title));
    return box && box->Value();
}

// within defaults to the host. A missing widget gives an empty string, which the callers'
// TextToIntDef turns into 0.
std::string TEditorApp::FieldText(const std::string& title, TQZGUIWindow* within) const
{
    TQZGUIWindow* w = FindByTitleDeep(within ? within : Host(), title);
    return w ? w->Text() : std::string();
}

void TEditorApp::SetFieldText(const std::string& title, const std::string& text, TQZGUIWindow* within)
{
    if (TQZGUIWindow* w = FindByTitleDeep(within ? within : Host(), title)) w->SetText(text);
}

void TEditorApp::RemoveStaleSaves(const std::string& fileName)
{
    // Removes temporary files left by earlier saves of this file that did not finish.
    const int32_t removed = RemoveStaleTemporariesOf(fileName);
    if (removed > 0) WriteLog("Removed " + std::to_string(removed) + " unfinished saves of " + fileName);
}

bool TEditorApp::OpenCardset(const std::string& fileName)
{
    RemoveStaleSaves(fileName);
    TLoadReport report;
    std::unique_ptr<TCardGraphics> loaded = Loaders ? Loaders->LoadCardset(fileName, &report) : nullptr;
    if (!loaded) {
        // The cardset on screen stays as it was.
        Warn(UnopenedCardsetText(fileName, report.refusal));
        return false;
    }
    // The view gets the new cardset before cardset_ takes it over. The move then frees the old
    // cardset, so the view never points at a freed one.
    if (view_) view_->SetCardset(loaded.get());
    cardset_ = std::move(loaded);
    // FillFields comes before MarkSaved so that the snapshot holds the texts just loaded, and
    // opening alone never counts as an unsaved change.
    FillFields();
    SetViewSize({cardset_->Width(), cardset_->Height()});
    MarkSaved(fileName);
    WriteLog("Cardset opened from " + fileName);
    // A damaged cardset still opens; the warning comes after it is shown.
    if (report.Damaged()) Warn(DamageWarning(fileName, report));
    return true;
}

// The alignment is read here and not through Checked, but it is the same rule: a missing checkbox
// reads as false.
TEditorTexts TEditorApp::FieldTexts() const
{
    auto* box = dynamic_cast<TQZGUICheckbox*>(FindWidget("AlignLeftCheckBox"));
    return {FieldText("editCardTitle"), FieldText("editCardAuthor"), FieldText("editCardComments"),
            box && box->Value()};
}

void TEditorApp::MarkSaved(const std::string& fileName)
{
    changed_ = false;
    savedTexts_ = FieldTexts();
    fileName_ = fileName;
}

// With no cardset there is never unsaved work. Edited texts count even when changed_ is false,
// because the current fields are compared with the snapshot.
bool TEditorApp::Unsaved() const { return cardset_ && (changed_ || FieldTexts() != savedTexts_); }

bool TEditorApp::SettleUnsavedWork(const std::string& before)
{
    if (!Unsaved()) return true;
    const std::string which = fileName_.empty() ? "The new cardset" : "The cardset " + ShownPath(fileName_);
    const std::string text = which + " has changes that are not saved. Save them before " + before + "?";
    WriteLog("QUESTION: " + text);
    const plat::os::BoxAnswer answer = Ask({kUnsavedCaption, text, plat::os::BoxIcon::Question,
                                            plat::os::BoxButtons::YesNoCancel, {"Save", "Discard", "Cancel"}});
    switch (answer) {
    // The save's result decides: cancelling its file dialog or a failed write returns false, and
    // the action that asked is abandoned.
    case plat::os::BoxAnswer::Yes: WriteLog("Answered: Save"); return SaveAs();
    case plat::os::BoxAnswer::No: WriteLog("Answered: Discard"); return true;
    // Cancel, and any other answer such as a closed box, keeps the work and stops the action.
    default: WriteLog("Answered: Cancel"); return false;
    }
}

void TEditorApp::FillSizeFields()
{
    if (!cardset_) return;
    // Filling the edits must not run their change commands.
    const TQZGUIMuted muted(Host());
    SetFieldText("EditCardSizeX", std::to_string(cardset_->Width()));
    SetFieldText("EditCardSizeY", std::to_string(cardset_->Height()));
}

void TEditorApp::FillFields()
{
    if (!cardset_) return;
    FillSizeFields();
    // FillSizeFields has already let its own mute go, so the texts need one of their own.
    const TQZGUIMuted muted(Host());
    const std::pair<const char*, const std::string*> texts[] = {
        {"editCardTitle", &cardset_->Title}, {"editCardAuthor", &cardset_->Author}, {"editCardComments", &cardset_->Comments}};
    for (const auto& [title, text] : texts) {
        auto* edit = dynamic_cast<TQZGUIEdit*>(FindWidget(title));
        if (!edit) continue;
        // A field takes CR LF out whole: the break is kept as LF, shown as a mark.
        edit->SetText(WithLineFeeds(*text));
        // Each field shows its text from the start, whatever was shown before.
        edit->SetCursor(0);
        edit->SetSelection(0, 0);
    }
    if (auto* box = dynamic_cast<TQZGUICheckbox*>(FindWidget("AlignLeftCheckBox"))) box->SetValue(cardset_->AlignLeft);
}

void TEditorApp::Note(const std::string& text)
{
    WriteLog("NOTE: " + text);
    if (TQZGUIWindow* line = FindWidget(kNoteLine)) {
        line->SetText(text);
        line->SetColor(kNoteColour);
    }
    // noted_ lets ClearNote restore the hint once per note; each command and each drop calls
    // ClearNote first.
    noted_ = true;
}

void TEditorApp::ClearNote()
{
    if (!noted_) return;
    noted_ = false;
    if (TQZGUIWindow* line = FindWidget(kNoteLine)) {
        line->SetText(hint_.text);
        line->SetColor(hint_.colour);
    }
}

void TEditorApp::WatchTypedCharacters(TQZGUIWindow* root)
{
    // Walks the whole tree, so edits nested inside containers are hooked too.
    for (int32_t i = 0; root && i < root->ChildCount(); ++i) {
        TQZGUIWindow* w = root->GetChild(i);
        if (auto* edit = dynamic_cast<TQZGUIEdit*>(w))
            edit->onRefusedCharacter = [this](TQZGUIEdit*, uint32_t c) { Note(RefusedCharacterText(c)); };
        WatchTypedCharacters(w);
    }
}

void TEditorApp::SetViewSize(TQZPoint size)
{
    // Sizes that are not acceptable are ignored and leave viewSize_, the bar and the view as they
    // were.
    if (!CardSizeAcceptable(size)) return;
    viewSize_ = size;
    if (auto* scroll = dynamic_cast<TQZGUIScrollBar*>(FindWidget("ViewSizeScroll"))) {
        // The bar caption shows the view size, for example "142x192"; the bar value holds only the
        // width.
        scroll->SetText(std::to_string(size.x) + "x" + std::to_string(size.y));
        const TQZGUIMuted muted(Host());
        scroll->SetValue(size.x);
    }
    if (view_) view_->SetCardSize(size);
}

// The height is rounded once for the base width 71 and then multiplied. With an aspect of 96/71
// the height for 71 is 96, so factor 2 gives exactly 142x192.
void TEditorApp::ZoomBy(int32_t factor)
{
    const float aspect = cardset_->Aspect();
    SetViewSize({71 * factor, factor * RoundEven(double(aspect) * 71.0)});
}

void TEditorApp::ApplyCardSizeFields()
{
    // Text that is not a number becomes 0 before the check.
    const TQZPoint size{TextToIntDef(FieldText("EditCardSizeX"), 0), TextToIntDef(FieldText("EditCardSizeY"), 0)};
    if (!CardSizeAcceptable(size)) {
        WriteLog("Card size " + std::to_string(size.x) + "x" + std::to_string(size.y) + " refused");
        return;
    }
    // Entering the current size again does not mark the cardset changed.
    if (size == TQZPoint{cardset_->Width(), cardset_->Height()}) return;
    // Unlike the resize dialog, no card image is passed through ResizeImage here.
    cardset_->SetCardSize(size.x, size.y);
    changed_ = true;
    if (Host()) Host()->Invalidate(true);
}

void TEditorApp::OnCommand(int32_t id)
{
    // Ids outside the editor's command range are ignored before anything else happens.
    if (id < EDCMD_CARDSIZE_X || id > EDCMD_OVERLAY_CARD) return;
    // A dialog already running takes no second one.
    if (inDialog_) return;
    // The dialog check comes before ClearNote, so a note stays up while a dialog is running.
    ClearNote();
    // New and Open make a cardset to work on; every other command needs one.
    if (!cardset_ && id != EDCMD_NEW && id != EDCMD_OPEN) {
        Warn("There is no cardset open: make one with New... or open one with Open...");
        return;
    }
    switch (id) {
    case EDCMD_CARDSIZE_X:
    case EDCMD_CARDSIZE_Y: ApplyCardSizeFields(); break;
    case EDCMD_ZOOM_1: ZoomBy(1); break;
    case EDCMD_ZOOM_2: ZoomBy(2); break;
    case EDCMD_ZOOM_3: ZoomBy(3); break;
    case EDCMD_ZOOM_SCROLL: {
        auto* scroll = dynamic_cast<TQZGUIScrollBar*>(FindWidget("ViewSizeScroll"));
        if (!scroll) break;
        const int32_t w = scroll->Value();
        // With an aspect of 96/71, a bar value of 200 gives 270.4, which rounds to a height of
        // 270.
        SetViewSize({w, RoundEven(double(w) * double(cardset_->Aspect()))});
        break;
    }
    case EDCMD_NEW:
        if (SettleUnsavedWork("a new cardset is made")) NewCardsetDialog();
        break;
    case EDCMD_OPEN: {
        if (!SettleUnsavedWork("another cardset is opened")) break;
        const std::string name =
            fileDialog ? fileDialog({"Select Cardset to load", false, "", CardsetOpenFilters()}) : std::string();
        if (!name.empty()) (void)OpenCardset(name);  // a file that will not open is warned about there
        break;
    }
    case EDCMD_SAVE: SaveAs(); break;
    case EDCMD_CAMEO: CameoDialogRun(); break;
    case EDCMD_RESIZE: ResizeDialogRun(); break;
    case EDCMD_EXPORT_CARD: ExportCard(); break;
    case EDCMD_OVERLAY_CARD: OverlayCard(); break;
    default: break;
    }
}

bool TEditorApp::SaveAs()
{
    // The field texts go into the cardset before the name is asked for, so they stay there even if
    // the save is then cancelled.
    const TEditorTexts texts = FieldTexts();
    cardset_->Title = texts.title;
    cardset_->Author = texts.author;
    cardset_->Comments = texts.comments;
    cardset_->AlignLeft = texts.alignLeft;
    // The dialog starts at the open file's name as a .cards file: a foreign
    // deck is never offered to be written over.
    const std::string start = fileName_.empty() ? std::string() : fs::path(fileName_).replace_extension(".cards").string();
    const std::string name = fileDialog ? fileDialog({"Save Cardset as", true, start, CardsetSaveFilters()}) : std::string();
    if (name.empty()) return false;
    RemoveStaleSaves(name);
    std::string why;
    if (!SaveCardset(*cardset_, name, false, &why)) {
        Warn("The cardset could not be saved to " + ShownPath(name) + ": " + why + ". Nothing was written there.");
        return false;
    }
    WriteLog("Cardset saved to " + name);
    // Only a save that succeeded takes the new name and clears the changed state.
    MarkSaved(name);
    return true;
}

void TEditorApp::ExportCard()
{
    // With no view the slot is -1, and that slot is passed on to GetImage.
    const int32_t slot = view_ ? view_->Selected() : -1;
    TQZTexture* image = cardset_->GetImage(slot);
    if (!image) {
        WriteLog("Card " + std::to_string(slot) + " has no picture to export");
        return;
    }
    const std::string name = fileDialog ? fileDialog({"Save image as", true, "", PictureSaveFilters()}) : std::string();
    if (name.empty()) return;
    // The card as it is shown, at its size: not the square its texture is.
    std::unique_ptr<TQZTexture> card = CardAtItsSize(image, {cardset_->Width(), cardset_->Height()});
    int error = 0;
    // error stays 0 when the failure did not come from writing the file, and then the encode text
    // is shown.
    if (!card || card->SaveToFile(name, &error) != QZRES_OK)
        Warn("The card picture could not be saved to " + ShownPath(name) + ": " +
             (error ? WriteProblem(name, error) : std::string("it would not encode as PNG")) + ".");
}

std::unique_ptr<TQZTexture> TEditorApp::OverlaidWhiteCard(int32_t slot, TQZPoint cardSize) const
{
    // Both the white card and the slot's artwork are needed. Each is fitted to the card size, the
    // key colour is applied, and then the overlay is drawn onto the white copy, which the caller
    // owns.
    TQZTexture* art = overlay_ ? overlay_->GetImage(slot) : nullptr;
    if (!white_ || !art) return nullptr;
    std::unique_ptr<TQZTexture> fitted = FitKeyedToCard(art, cardSize);
    std::unique_ptr<TQZTexture> card = FitToCard(white_.get(), cardSize);
    if (!fitted || !card) return nullptr;
    ApplyKeyColour(card.get(), fitted.get());
    DrawOverlay(fitted.get(), card.get());
    return card;
}

void TEditorApp::OverlayCard()
{
    const int32_t slot = view_ ? view_->Selected() : -1;
    // Out-of-range slots, including -1 when there is no view, change nothing.
    if (slot < 0 || slot >= CARDGFX_SLOTS) return;
    std::unique_ptr<TQZTexture> card = OverlaidWhiteCard(slot, {cardset_->Width(), cardset_->Height()});
    if (!card) {
        WriteLog("No overlay artwork for card " + std::to_string(slot) + ": nothing changed");
        return;
    }
    cardset_->SetImage(slot, std::move(card));
    changed_ = true;
    if (view_) view_->Invalidate(true);
}

void TEditorApp::OnCardFileDropped(int32_t slot, const std::string& fileName)
{
    if (!cardset_ || slot < 0 || slot >= CARDGFX_SLOTS) return;
    ClearNote();
    const TQZPoint cardSize{cardset_->Width(), cardset_->Height()};
    TQZTexture* existing = cardset_->GetImage(slot);
    const std::string card = "the " + CardName(TCard(slot));
    // The index kept on top is every pixel of the card that is not the key:
    // a card without the key would cover the whole picture.
    const bool keepIndex = existing && Checked("OverlayCheckBox");
    // The whole card rectangle is searched for the key colour before any file is read, so a
    // refusal costs no loading.
    if (keepIndex && !HasKeyColour(existing, {0, 0, cardSize.x, cardSize.y})) {
        Warn("The picture " + ShownPath(fileName) + " was not put on " + card +
             ": \"Keep the card's index on top\" keeps every pixel of the card that is not the key colour "
             "(magenta, FF00FF), and this card has none, so the picture would not show. Untick the box to "
             "replace the card with the picture.");
        return;
    }
    std::string why;
    std::unique_ptr<TQZTexture> result;
    // The cameo path uses the settings kept from the last accepted cameo dialog, and it needs an
    // existing card to place the picture on.
    if (existing && Checked("CameoCheckBox")) {
        if (std::unique_ptr<TQZTexture> picture = LoadPictureForCard(fileName, cardSize, &why))
            result = CameoCard(cameoDistance_, cardSize, existing, cameoKeepAspect_, cameoBorder_, picture.get());
    } else {
        result = LoadCardPicture(fileName, cardSize, nullptr, &why);
    }
    if (!result) {
        Warn("The file " + ShownPath(fileName) + " dropped onto " + card + " was not used: " +
             (why.empty() ? std::string("no card could be made of it") : why) + ". The card is unchanged.");
        return;
    }
    // The old image is read here, before SetImage replaces it in the slot.
    if (keepIndex) DrawOverlay(existing, result.get());
    cardset_->SetImage(slot, std::move(result));
    changed_ = true;
    if (view_) view_->Invalidate(true);
}

// ---------------------------------------------------------------- dialogs

bool TEditorApp::RunDialog(TQZGUIDialog* dialog, const std::function<void()>& everyFrame)
{
    if (!dialog) return false;
    // While inDialog_ is set, OnCommand ignores every command, so no second dialog can start.
    inDialog_ = true;
    dialog->ApplyKeyValueText("visible=true,enabled=true");
    dialog->ShowModal();
    dialog->SetAlwaysOnTop(true);
    while (dialog->Result() == 0 && !Terminated) {
        if (everyFrame) everyFrame();
        if (auto hook = onDialogFrame) hook(dialog);
        // The result is checked again after the hooks, so a hook that ends the dialog gets no
        // further Step.
        if (dialog->Result() != 0) break;
        Step();
        WaitForQueuedWork(15);  // paced as the main loop is: a dialog open must not spin
    }
    // A window closed while the dialog was up ends it as Cancel.
    const bool ok = !Terminated && dialog->Result() == kDialogOK;
    dialog->EndModal();
    dialog->ApplyKeyValueText("visible=false,enabled=false");
    inDialog_ = false;
    return ok;
}

bool TEditorApp::CheckSizeFields(TQZGUIDialog* dialog, TQZPoint& size) const
{
    // size is filled even when the verdict refuses it; callers use it only after a true result.
    size = {TextToIntDef(FieldText("editWidth", dialog), 0), TextToIntDef(FieldText("editHeight", dialog), 0)};
    const TSizeVerdict v = SizeVerdict(size.x, size.y);
    if (TQZGUIWindow* label = FindByTitleDeep(dialog, "editAspectRatio")) {
        label->SetText(v.text);
        label->SetColor(v.colour);
    }
    // The OK button follows the verdict each time the check runs.
    if (dialog->OKButton()) dialog->OKButton()->SetEnabled(v.ok);
    return v.ok;
}

void TEditorApp::NewCardsetDialog()
{
    TQZGUIDialog* d = newDlg_;
    if (!d) return;
    // Without a cardset open the dialog starts from the view's card size.
    const TQZPoint start = cardset_ ? TQZPoint{cardset_->Width(), cardset_->Height()} : TQZPoint{71, 96};
    SetFieldText("editWidth", std::to_string(start.x), d);
    SetFieldText("editHeight", std::to_string(start.y), d);
    TQZPoint size;
    // Every frame the check only shows what is wrong; OK is checked after.
    if (!RunDialog(d, [&] { (void)CheckSizeFields(d, size); }) || !CheckSizeFields(d, size)) return;
    auto fresh = std::make_unique<TCardGraphics>();
    fresh->SetCardSize(size.x, size.y);
    auto* overlayBox = dynamic_cast<TQZGUICheckbox*>(FindByTitleDeep(d, "checkboxOverlay"));
    if (overlayBox && overlayBox->Value()) {
        // Slots with no overlay artwork get a null image from OverlaidWhiteCard.
        for (int32_t slot = 0; slot < CARDGFX_SLOTS; ++slot) fresh->SetImage(slot, OverlaidWhiteCard(slot, size));
    }
    if (view_) view_->SetCardset(fresh.get());
    cardset_ = std::move(fresh);
    // The texts typed so far stay: they are what the new cardset is saved with.
    FillSizeFields();
    SetViewSize(size);
    // An empty name makes the prompts say "The new cardset" and starts the save dialog with no
    // name. The snapshot taken here holds the texts kept from before, so they do not count as
    // changes.
    MarkSaved("");
}

void TEditorApp::ResizeDialogRun()
{
    TQZGUIDialog* d = resizeDlg_;
    if (!d) return;
    SetFieldText("editWidth", std::to_string(cardset_->Width()), d);
    SetFieldText("editHeight", std::to_string(cardset_->Height()), d);
    TQZPoint size;
    // Every frame the check only shows what is wrong; OK is checked after.
    if (!RunDialog(d, [&] { (void)CheckSizeFields(d, size); }) || !CheckSizeFields(d, size)) return;
    // The old size is taken before SetCardSize, because each image is scaled from it to the new
    // size.
    const TQZPoint old{cardset_->Width(), cardset_->Height()};
    for (int32_t slot = 0; slot < CARDGFX_SLOTS; ++slot) {
        if (TQZTexture* image = cardset_->GetImage(slot)) cardset_->SetImage(slot, ResizeImage(image, old, size, true));
    }
    cardset_->SetCardSize(size.x, size.y);
    changed_ = true;
    // Only the size changed: texts typed and not yet saved stay as they are.
    FillSizeFields();
    SetViewSize(size);
}

void TEditorApp::CameoDialogRun()
{
    TQZGUIDialog* d = cameoDlg_;
    if (!d) return;
    const TQZPoint cardSize{cardset_->Width(), cardset_->Height()};
    // The preview is owned by the image widget, but shown keeps the raw pointer that ComposeCameo
    // draws into every frame. Without the widget the preview is freed when the method returns and
    // is never drawn.
    std::unique_ptr<TQZTexture> preview = TQZTexture::CreateOfSize(cardSize.x, cardSize.y);
    if (!preview) return;
    std::unique_ptr<TQZTexture> sample;
    try {
        // If loading throws, sample stays null and ComposeCameo gets null for it.
        sample = TQZTexture::CreateFromFile(kCameoPreview, 0, false);
    } catch (const EQZTextureError& e) {
        WriteLog(std::string("The cameo sample could not be loaded: ") + e.what());
    }
    TQZTexture* shown = preview.get();
    auto* image = dynamic_cast<TQZGUIImage*>(FindByTitleDeep(d, "PreviewImage"));
    if (image) image->SetTexture(std::move(preview));
    SetFieldText("DistanceX", std::to_string(cameoDistance_.x), d);
    SetFieldText("DistanceY", std::to_string(cameoDistance_.y), d);
    auto* border = dynamic_cast<TQZGUICheckbox*>(FindByTitleDeep(d, "BorderCheckBox"));
    auto* aspect = dynamic_cast<TQZGUICheckbox*>(FindByTitleDeep(d, "AspectCheckBox"));
    if (border) border->SetValue(cameoBorder_);
    if (aspect) aspect->SetValue(cameoKeepAspect_);
    auto distance = [&] {
        // Each distance is held to between 0 and half the card side: a card 71 wide allows at most
        // 35.
        return TQZPoint{ClampInt(0, TextToIntDef(FieldText("DistanceX", d), 0), cardSize.x / 2),
                        ClampInt(0, TextToIntDef(FieldText("DistanceY", d), 0), cardSize.y / 2)};
    };
    // Without a view the preview uses slot 0.
    const int32_t slot = view_ ? view_->Selected() : 0;
    const bool ok = RunDialog(d, [&] {
        if (!image) return;
        ComposeCameo(distance(), cardSize, cardset_->GetImage(slot), aspect && aspect->Value(),
                     border && border->Value(), shown, sample.get());
        image->Invalidate(true);
    });
    if (ok) {
        // An accepted dialog also ticks the cameo box, so the next drops onto existing cards use
        // the cameo path.
        if (auto* box = dynamic_cast<TQZGUICheckbox*>(FindWidget("CameoCheckBox"))) box->SetValue(true);
        cameoDistance_ = distance();
        cameoBorder_ = border && border->Value();
        cameoKeepAspect_ = aspect && aspect->Value();
    }
    // The widget lets go of the preview, so the texture does not outlive this dialog run.
    if (image) image->SetTexture(nullptr);
}
