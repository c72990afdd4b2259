/*
 * Routes named events to subscribed handlers, and drives the game through actions submitted to the
 * session's governor. Subscriptions live in one table, each holding an object handler (kind 0) or
 * a text handler (kind 1) under a name cut to kEventNameLength. It also owns the saved game:
 * LoadGame at the start, KeepAtSafePoint during play and SaveGame at the end share
 * savedGameOwned_, which says whether the file on disk came from this run, and keptMilestone_, the
 * state last written, so unchanged states are not written again.
 */
#include "mgrGameflow.h"

#include "clCardset.h"
#include "clSafeWriter.h"
#include "clShellLinks.h"
#include "clUserFiles.h"
#include "coreGameDiagnostics.h"
#include "mgrAudio.h"
#include "mgrSession.h"
#include "mgrSettings.h"
#include "sessionActions.h"
#include "osFiles.h"
#include "qz7files.h"

TGameflow* Gameflow = nullptr;

void RegisterGameflowManager()
{
    RegisterManagerClass<TGameflow, &Gameflow>(MGR_GAMEFLOW, DomainBit(MGR_SESSION), "Game flow control");
}

namespace {
// Subscribe, Unsubscribe and Dispatch all cut names the same way, so two names agreeing in their
// first kEventNameLength characters share subscribers.
std::string EventName(const std::string& name) { return name.substr(0, kEventNameLength); }

// The order the screens are registered in.
constexpr int32_t kRegistrationOrder[] = {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 4, 17, 14, 15, 16, 18, 20};
}  // namespace

int32_t SeatRotation(TSeat localSeat)
{
    static constexpr int32_t rotation[4] = {0, 3, 2, 1};
    // Seat 1 gives 0, seat 2 gives 3, seat 3 gives 2, seat 4 gives 1; a value IsSeat rejects gives
    // 0.
    return IsSeat(localSeat) ? rotation[localSeat - 1] : 0;
}

void SetTableCaption(const std::string& text)
{
    // The wrapper is destroyed when Trigger returns, so handlers must not keep the pointer they
    // get.
    if (Gameflow) Gameflow->Trigger("TABLE_CAPTION", std::make_unique<TEventStringWrapper>(text));
}

TGameMilestone MilestoneOf(const TSession& s)
{
    const bool playing = s.Status() == STATUS_PLAYING;
    // Tricks count only while playing, so outside play two states with the same scores and hands
    // compare equal.
    const int32_t tricks = playing ? s.Tricks().TricksWon(1) + s.Tricks().TricksWon(2) : 0;
    return {s.Score(1), s.Score(2), s.HandsWon(1) + s.HandsWon(2), tricks, playing};
}

std::string MilestoneText(const TGameMilestone& m)
{
    return "hands " + std::to_string(m.hands) + ", tricks " + std::to_string(m.tricks) + ", score " +
           std::to_string(m.score1) + " to " + std::to_string(m.score2);
}

void TGameflow::Initialize()
{
    table_.clear();
    // Seeded from the current session so the first safe point does not write a state that is
    // already kept.
    if (Session) keptMilestone_ = MilestoneOf(*Session);
}

void TGameflow::Subscribe(const std::string& name, TGameEventHandler handler)
{
    const std::string key = EventName(name);
    for (const TSubscription& s : table_)
        if (s.kind == 0 && s.name == key && s.objectHandler.SameMethod(handler)) return;
    table_.push_back({key, 0, handler, {}});
}

void TGameflow::SubscribeText(const std::string& name, TGameTextHandler handler)
{
    const std::string key = EventName(name);
    for (const TSubscription& s : table_)
        if (s.kind == 1 && s.name == key && s.textHandler.SameMethod(handler)) return;
    table_.push_back({key, 1, {}, handler});
}

void TGameflow::Unsubscribe(const std::string& name, TGameEventHandler handler)
{
    const std::string key = EventName(name);
    std::erase_if(table_, [&](const TSubscription& s) {
        return s.kind == 0 && s.name == key && s.objectHandler == handler;
    });
}

void TGameflow::UnsubscribeText(const std::string& name, TGameTextHandler handler)
{
    const std::string key = EventName(name);
    std::erase_if(table_, [&](const TSubscription& s) {
        return s.kind == 1 && s.name == key && s.textHandler == handler;
    });
}

void TGameflow::Dispatch(const std::string& name, TQZClass* payload)
{
    AdminLog("EVENT TRIGGERED: " + name);
    const std::string key = EventName(name);
    // Handlers may subscribe or unsubscribe while this runs.
    const std::vector<TSubscription> copy = table_;
    // Text handlers get the wrapper's text, or an empty string for any other payload, null
    // included.
    const auto* text = dynamic_cast<TEventStringWrapper*>(payload);
    for (const TSubscription& s : copy) {
        if (s.name != key) continue;
        if (s.kind == 0)
            s.objectHandler(payload);
        else
            s.textHandler(text ? text->text : std::string());
    }
}

void TGameflow::Trigger(const std::string& name, TQZClass* payload) { Dispatch(name, payload); }

void TGameflow::Trigger(const std::string& name, std::unique_ptr<TEventStringWrapper> payload)
{
    Dispatch(name, payload.get());
}

void TGameflow::TriggerTutorial(const std::string& name, int32_t number)
{
    // The text is the name and the number with one space, as "Intro 3".
    Trigger("TUTORIAL", std::make_unique<TEventStringWrapper>(name + " " + std::to_string(number)));
}

void TGameflow::RegisterStates(const TStateClassTable& table)
{
    if (!StateEngine) return;
    // Ids missing from kRegistrationOrder, such as 13 and 19, are never registered, and null
    // classes are skipped.
    for (int32_t id : kRegistrationOrder)
        if (table.classes[id]) (void)StateEngine->RegisterState(id, table.classes[id]);  // the table's ids are in range
}

void TGameflow::SetViewSeat()
{
    if (!Session) return;
    TSessionPlayer* local = Session->Players().LocalPlayer();
    Session->SetViewRotation(local ? SeatRotation(local->SeatId()) : 0);
}

void TGameflow::ResetForNewGame()
{
    if (!Session) return;
    Session->Players().Reset();
    SetViewSeat();
    if (StateEngine) StateEngine->PopUntil(STATE_MENU);
    Session->NewGame(TSeat(RandomBetween(1, 4)));
}

void TGameflow::NewGame(bool keep)
{
    if (!Session) return;
    // Only the authority submits the new game; others just switch to the game screen.
    if (Session->Governor().Authority())
        Session->Governor().Submit(std::make_unique<TActionNewGame>(TSeat(RandomBetween(1, 4))));
    // A refusal (no game screen registered, as in the editor) is logged inside.
    if (StateEngine && StateEngine->CurrentId() != STATE_GAME) (void)StateEngine->PushById(STATE_GAME, keep, 0);
    // Players and view seat are reset only outside multiplayer.
    if (!IsMultiplayerActive()) {
        Session->Players().Reset();
        SetViewSeat();
    }
}

void TGameflow::NewHand()
{
    if (!Session || !Session->Governor().Authority()) return;
    TCardset deck;
    deck.FillDeck();
    deck.Shuffle();
    // The shuffled deck travels as text inside the action, so the deal is decided where the action
    // is submitted.
    Session->Governor().Submit(std::make_unique<TActionNewHand>(deck.ToText()));
}

void TGameflow::Bid(const TBid& bid, TSeat seat, const std::string& note)
{
    if (Session) Session->Governor().Submit(std::make_unique<TActionBid>(seat, note, bid));
}

void TGameflow::Discard(TCard card, TSeat seat)
{
    if (Session) Session->Governor().Submit(std::make_unique<TActionDiscard>(seat, card));
}

void TGameflow::PlayCard(TCard card, TSeat seat)
{
    if (Session) Session->Governor().Submit(std::make_unique<TActionPlaycard>(seat, card));
}

void TGameflow::ContinueGame(TSeat seat)
{
    if (!Session) return;
    TSessionPlayer* player = Session->Players().GetPlayer(seat);
    // An unknown seat, or one that already continued, submits nothing.
    if (!player || player->Continued()) return;
    Session->Governor().Submit(std::make_unique<TActionContinue>(seat));
}

bool TGameflow::SaveGame()
{
    // No session counts as success.
    if (!Session) return true;
    // A safe point's write of the file lands before this one.
    FlushSafePoints();
    const std::string file = UserFolder() + kSavedGameFile;
    saveFailed_ = removeFailed_ = false;
    // Three cases: a single-player game in progress is written; otherwise a file this run owns, or
    // none at all, is deleted; a file present that this run neither loaded nor wrote is left
    // alone.
    if (Session->GameInProgress() && !IsMultiplayerActive()) {
        AdminLog("Saving game");
        saveFailed_ = !ClearWayFor(file) || !Session->SaveGame(file);
        if (saveFailed_) AdminLog("The game could not be saved to " + file);
        else savedGameOwned_ = true;
        // Updated even when the write failed, so safe points do not retry this same state.
        keptMilestone_ = MilestoneOf(*Session);
    } else if (savedGameOwned_ || !plat::os::Facts(file).exists) {
        AdminLog("Saved game data deleted");
        // A saved game left behind would be resumed at the next start.
        removeFailed_ = IsFile(file) && RemoveFile(file) != QZRES_OK;
        if (removeFailed_) AdminLog("The saved game could not be deleted: " + file);
        else savedGameOwned_ = false;
    } else {
        AdminLog("Saved game data kept: " + file + " was not loaded");
    }
    return !saveFailed_ && !removeFailed_;
}

void TGameflow::LoadGame()
{
    if (!Session) return;
    // Cleared first, so a file that fails to load is not this run's and SaveGame will not delete
    // it.
    savedGameOwned_ = false;
    const std::string file = UserFolder() + kSavedGameFile;
    TUserFile read = ReadUserFile(file, kUserTextFileLimit);
    if (read.state == TUserFileState::Absent) return;
    AdminLog("Loading saved game");
    std::string failure, kept = read.keptAs;
    if (read.state == TUserFileState::Read) {
        if (LoadGameText(*Session, TextWithCrLf(read.bytes), &failure)) {
            savedGameOwned_ = true;
            keptMilestone_ = MilestoneOf(*Session);
            WriteLog("Loaded the saved game: " + MilestoneText(keptMilestone_));
            return;
        }
        // A file read but not parsed is moved aside; when that fails, kept is empty and the
        // warning says it stays.
        kept = KeepAside(file, kAsideFailedToLoad);
    } else {
        failure = "Unable to load the saved game: " + read.problem;
        // Only an unreadable file is moved aside here; other states keep whatever name
        // ReadUserFile reported in keptAs.
        if (read.state == TUserFileState::Unreadable) kept = KeepAside(file, kAsideFailedToLoad);
    }
    ShowWarning(failure + "\n\n" +
                (kept.empty() ? "The file could not be moved aside: it stays as " + ShownPath(file) +
                                    " and is tried again at the next start."
                              : "The file is kept as " + ShownPath(kept) + "."));
}

void TGameflow::KeepAtSafePoint()
{
    // Only single-player, between moves, and while starting or playing.
    if (!Session || IsMultiplayerActive() || Session->MoveInProgress()) return;
    const TSessionStatus status = Session->Status();
    if (status != STATUS_STARTING && status != STATUS_PLAYING) return;
    const TGameMilestone now = MilestoneOf(*Session);
    if (now == keptMilestone_) return;
    // Recorded before the text is made, so a state whose text cannot be made is not retried.
    keptMilestone_ = now;
    const std::string file = UserFolder() + kSavedGameFile;
    // A running game without a winner is written; otherwise a file this run owns is asked to be
    // deleted (empty text, flag true).
    if (Session->GameInProgress() && Session->WinningTeam() == 0) {
        std::string text;
        if (!SaveGameText(*Session, text)) return;
        ::KeepAtSafePoint({{file, text, false, "Kept the game in progress: " + MilestoneText(now)}});
        savedGameOwned_ = true;
    } else if (savedGameOwned_) {
        // Over, or a new one not yet begun: the quit would delete it too.
        ::KeepAtSafePoint({{file, std::string(), true, "Kept no game: none is in progress"}});
        savedGameOwned_ = false;
    }
}

void TGameflow::PlayMultiplayerAlert()
{
    // Sounds only with an audio manager, the setting on and multiplayer active.
    if (Audio && SettingBool("Audio.Multiplayer.Alert") && IsMultiplayerActive()) Audio->PlaySound(7, false);
}
