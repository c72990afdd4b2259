// The cardset editor: its screen and three dialogs from scene files, the
// cardset being edited shown in the card view, and the commands of the
// screen's buttons (zoom, new, open, save, export of one card, cameo and
// resize dialogs, overlay).
#pragma once

#include "clEditorFiles.h"
#include "ioLoadReport.h"
#include "qz7application.h"
#include "qz7window.h"
#include "osDesktop.h"

#include <memory>
#include <string>
#include <vector>

class TCardGraphics;
class TQZGUIDialog;
class TQZTexture;
class TUICardDeckView;

// The editor's command ids, sent by the buttons of its screen.
enum TEditorCommand : int32_t {
    EDCMD_CARDSIZE_X = 5,
    EDCMD_CARDSIZE_Y = 6,
    EDCMD_ZOOM_1 = 7,
    EDCMD_ZOOM_2 = 8,
    EDCMD_ZOOM_3 = 9,
    EDCMD_ZOOM_SCROLL = 10,
    EDCMD_NEW = 11,
    EDCMD_OPEN = 12,
    EDCMD_SAVE = 13,
    EDCMD_CAMEO = 14,
    EDCMD_RESIZE = 15,
    EDCMD_EXPORT_CARD = 16,
    EDCMD_OVERLAY_CARD = 17,
};

extern const char* const kEditorScene;
extern const char* const kNewCardsetScene;
extern const char* const kCameoScene;
extern const char* const kResizeScene;
extern const char* const kOverlayCardset;
extern const char* const kWhiteCard;
extern const char* const kCameoPreview;
extern const char* const kFirstCardset;

extern const char* const kUnsavedCaption;
// The label the editor's notes replace its hint in.
extern const char* const kNoteLine;
constexpr TQZColour kNoteColour = 0xFFA02020;

// A file dialog the editor asks: its title, open or save, the name it starts
// at and the kinds of file it offers.
struct TEditorFileAsk {
    std::string title;
    bool save = false;
    std::string initialName;
    std::vector<TQZFileFilter> filters;
};
// The file dialogs the editor asks; tests answer them.
using TEditorFileDialog = std::function<std::string(const TEditorFileAsk& ask)>;
// What the editor's text fields hold for the cardset.
struct TEditorTexts {
    std::string title, author, comments;
    bool alignLeft = false;
    bool operator==(const TEditorTexts&) const = default;
};

class TEditorApp : public TQZApplication {
public:
    TEditorApp();
    ~TEditorApp() override;

    void Init() override;
    // Loads first and replaces the open cardset only when the load worked;
    // false (with a warning) otherwise.
    [[nodiscard]] bool OpenCardset(const std::string& fileName);
    void SetViewSize(TQZPoint size);
    void OnCommand(int32_t id);
    void OnCardFileDropped(int32_t slot, const std::string& fileName);

    TCardGraphics* Cardset() const { return cardset_.get(); }
    TUICardDeckView* DeckView() const { return view_; }
    TQZPoint ViewSize() const { return viewSize_; }
    TQZGUIWindow* FindWidget(const std::string& title) const;
    TQZGUIDialog* NewDialog() const { return newDlg_; }
    TQZGUIDialog* CameoDialog() const { return cameoDlg_; }
    TQZGUIDialog* ResizeDialog() const { return resizeDlg_; }
    TQZPoint CameoDistance() const { return cameoDistance_; }
    bool CameoBorder() const { return cameoBorder_; }
    bool CameoKeepAspect() const { return cameoKeepAspect_; }
    // The open cardset has changes not saved: its cards, its size, or the
    // texts typed for it.
    bool Unsaved() const;
    // The file the open cardset came from or was last saved to; empty for a
    // new one.
    const std::string& FileName() const { return fileName_; }

    // Non-zero when the editor cannot run (no window system): the program's exit code.
    int32_t ExitCode = 0;

    // The editor's own file dialog and warning box, which fileDialog and
    // onWarning start with: the dialog runs aside (RunAside), the box in its
    // own program; the window is drawn on under both.
    std::string AskFileName(const TEditorFileAsk& ask);
    void ShowWarningBoxAside(const std::string& text);
    // A box with a question, in its own program as the warnings are.
    plat::os::BoxAnswer Ask(const plat::os::MessageBoxRequest& box);

    TEditorFileDialog fileDialog;
    // Where warnings go once logged (a message box by default; tests record them).
    std::function<void(const std::string&)> onWarning;
    // Runs once per frame while a dialog is open (tests drive dialogs here).
    std::function<void(TQZGUIDialog*)> onDialogFrame;

private:
    // Logs the warning once and shows it.
    void Warn(const std::string& text);
    // What a save of this cardset cut short by a crash left beside it.
    void RemoveStaleSaves(const std::string& fileName);
    // Every field from the open cardset (on open); the size fields alone.
    void FillFields();
    void FillSizeFields();
    void ZoomBy(int32_t factor);
    void ApplyCardSizeFields();
    // True when the cardset was written.
    bool SaveAs();
    // Before the open cardset goes (what comes is said in `before`): with
    // changes not saved, asks whether to save them, let them go, or stay;
    // true to go on.
    bool SettleUnsavedWork(const std::string& before);
    TEditorTexts FieldTexts() const;
    // What is on screen is what the file holds now.
    void MarkSaved(const std::string& fileName);
    void ExportCard();
    void OverlayCard();
    // Runs a dialog's frames until it ends; true for OK.
    bool RunDialog(TQZGUIDialog* dialog, const std::function<void()>& everyFrame);
    void NewCardsetDialog();
    void ResizeDialogRun();
    void CameoDialogRun();
    // The width/height/ratio check of the new and resize dialogs.
    [[nodiscard]] bool CheckSizeFields(TQZGUIDialog* dialog, TQZPoint& size) const;
    std::unique_ptr<TQZTexture> OverlaidWhiteCard(int32_t slot, TQZPoint cardSize) const;
    bool Checked(const std::string& title) const;
    std::string FieldText(const std::string& title, TQZGUIWindow* within = nullptr) const;
    void SetFieldText(const std::string& title, const std::string& text, TQZGUIWindow* within = nullptr);
    // A note in place of the hint line (what was left out and why), until the
    // next command or drop.
    void Note(const std::string& text);
    void ClearNote();
    // Every edit under the window tells its refused characters as notes.
    void WatchTypedCharacters(TQZGUIWindow* root);

    std::unique_ptr<TCardGraphics> cardset_;
    std::unique_ptr<TCardGraphics> overlay_;
    std::unique_ptr<TQZTexture> white_;
    TQZPoint cameoDistance_{10, 10};
    bool cameoBorder_ = true;
    bool cameoKeepAspect_ = false;
    TUICardDeckView* view_ = nullptr;
    TQZPoint viewSize_{71, 96};
    TQZGUIDialog* newDlg_ = nullptr;
    TQZGUIDialog* cameoDlg_ = nullptr;
    TQZGUIDialog* resizeDlg_ = nullptr;
    bool inDialog_ = false;
    // Unsaved work: cards or size changed since the last open, new or save,
    // and the texts as they were then.
    bool changed_ = false;
    TEditorTexts savedTexts_;
    std::string fileName_;
    struct Hint {
        std::string text;
        TQZColour colour = 0;
    } hint_;
    bool noted_ = false;
};

// Every descendant of the window, depth first, whose title matches.
TQZGUIWindow* FindByTitleDeep(TQZGUIWindow* root, const std::string& title);
// The aspect text of the size dialogs and its colour; OK allowed or not.
struct TSizeVerdict {
    std::string text;
    TQZColour colour;
    bool ok;
};
TSizeVerdict SizeVerdict(int32_t width, int32_t height);
