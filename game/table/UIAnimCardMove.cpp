/*
 * Draws one card moving between two screen points on a sine ease, fading out when asked. Advance
 * marks the flight finished once its move's timer has fired, or a little after its duration has
 * passed. Draw places the card at PositionAt of the elapsed time and notes it in drawRecord when
 * one is set.
 */
#include "UIAnimCardMove.h"

#include "clRenderer.h"
#include "clVideoDraw.h"
#include "mgrAudio.h"
#include "mgrTimers.h"
#include "mgrVideo.h"

#include <cmath>

TUIAnimCardMove::TUIAnimCardMove(TGUIWindow* host, bool playSound, bool fadeOut, bool faceUp, TCard card,
                                 int32_t duration, TQZPoint to, TQZPoint from)
    : TUIAnim(host), card(card), faceUp(faceUp), fadeOut(fadeOut), from(from), duration(float(duration) / 1000.0f),
      to(to)
{
    if (playSound && Audio) Audio->PlaySound(SOUND_CARDPLAY, false);
}

TQZPoint TUIAnimCardMove::PositionAt(float t) const
{
    if (t >= duration) return to;
    // s climbs from 0 towards 1, fastest at the start, so the card slows as it nears to.
    const double s = std::sin(double(t) / duration * 1.57075);
    return {from.x + int32_t(std::lround(s * (to.x - from.x))), from.y + int32_t(std::lround(s * (to.y - from.y)))};
}

uint8_t TUIAnimCardMove::AlphaAt(float t) const
{
    if (!fadeOut) return 255;
    // A flight of no duration has already faded out.
    if (duration <= 0) return 0;
    const double a = 255.0 - std::lround(double(t) / duration * 255.0);
    return uint8_t(a < 0 ? 0 : a > 255 ? 255 : a);
}

bool TUIAnimCardMove::Landed() const { return timerId != 0 && Timers && !Timers->IsIdPending(timerId); }

void TUIAnimCardMove::Advance(uint32_t milliseconds)
{
    // The rest after arrival lasts 2.8 frame-lengths: a 0.5 s flight with 16 ms frames ends after
    // 0.5448 s.
    finished = Landed() || duration + float(milliseconds) * 2.8f / 1000.0f < ElapsedSeconds();
}

void TUIAnimCardMove::Draw(const TQZRect& rect)
{
    TVideoDraw* draw = Video ? Video->Draw() : nullptr;
    // Landed between this frame's update and its drawing: its place draws it.
    if (!draw || Landed()) return;
    const float t = ElapsedSeconds();
    const TQZRect screen = GetScreenRect();
    const TQZPoint at = PositionAt(t);
    if (drawRecord) {
        const TQZPoint size = Video->CardSize();
        drawRecord->Note(card, {at.x, at.y, at.x + size.x, at.y + size.y}, DRAWN_BY_FLIGHT);
    }
    draw->DrawCard({at.x + rect.left - screen.left, at.y + rect.top - screen.top}, card,
                   ColorWithAlpha(AlphaAt(t), 0xFFFFFFFF), faceUp);
}
