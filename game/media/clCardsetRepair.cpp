/*
 * Turns a cardset file into one the game can always draw. If the file will not open, the default
 * cardset takes its place, or an empty cardset at the plain card size. Otherwise FillMissingCards
 * fills each played card that has no picture, first from the default, which is read only when
 * needed, and then as a plain card. What was filled becomes a notice for the player when the load
 * report shows damage, and otherwise only a log line.
 */
#include "clCardsetRepair.h"

#include "clCardGraphics.h"
#include "coreGame.h"
#include "ioLoadReport.h"
#include "ioLoader.h"
#include "mgrLoaders.h"
#include "qz7files.h"
#include "qz7text.h"
#include "qz7texture.h"

#include <algorithm>

namespace {
bool SameFile(const std::string& a, const std::string& b)
{
    // Paths are compared as shown and without case, so two spellings of the default count as one
    // file.
    return LowerText(ShownPath(a)) == LowerText(ShownPath(b));
}

// Merges both slot lists into one ascending list for the log line: {3,10} and {5} give {3,5,10}.
std::vector<int32_t> Joined(std::vector<int32_t> a, const std::vector<int32_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    std::sort(a.begin(), a.end());
    return a;
}

// How the missing cards are drawn instead; empty when none were missing.
std::string DrawnInstead(const TCardsFilled& filled, const std::string& defaultFile)
{
    const std::string plain = "as plain cards with their index";
    if (!filled.Any()) return {};
    // If no card came from the default, every filled card was plain; if none is plain, all came
    // from the default.
    if (filled.fromSource.empty()) return plain;
    const std::string from = "from the default cardset " + ShownPath(defaultFile);
    if (filled.plain.empty()) return from;
    return from + ", and " + plain + " where it lacks them too";
}
}  // namespace

std::vector<int32_t> MissingPlayedCards(TCardGraphics& cardset)
{
    std::vector<int32_t> missing;
    for (int32_t slot = 0; slot < CARDGFX_SLOTS; ++slot)
        if (IsCardInDeck(slot) && !cardset.HasImage(slot)) missing.push_back(slot);
    return missing;
}

TCardsFilled FillMissingCards(TCardGraphics& cardset, const std::function<TCardGraphics*()>& source)
{
    TCardsFilled filled;
    const std::vector<int32_t> missing = MissingPlayedCards(cardset);
    if (missing.empty()) return filled;
    TCardGraphics* from = source ? source() : nullptr;
    const TQZPoint size{cardset.Width(), cardset.Height()};
    for (int32_t slot : missing) {
        TQZTexture* picture = from ? from->GetImage(slot) : nullptr;
        // A slot that neither the source nor PlainCardImage can draw stays empty and is listed in
        // neither vector.
        if (auto card = picture ? CardImageAtSize(picture, from->CardRect(), size) : nullptr) {
            cardset.SetImage(slot, std::move(card));
            filled.fromSource.push_back(slot);
        } else if (auto plain = PlainCardImage(slot, size)) {
            cardset.SetImage(slot, std::move(plain));
            filled.plain.push_back(slot);
        }
    }
    return filled;
}

TCardsetForPlay LoadCardsetForPlay(const TLoaders& loaders, const std::string& file, const std::string& defaultFile)
{
    TCardsetForPlay out;
    TLoadReport report;
    out.cardset = loaders.LoadCardset(file, &report);
    // The default stands in only for another cardset; it is read only when
    // something is missing.
    const bool isDefault = defaultFile.empty() || SameFile(file, defaultFile);
    std::unique_ptr<TCardGraphics> fallback;
    bool defaultRead = false;
    // defaultRead limits the default to one load, however often the lambda is called.
    auto source = [&]() -> TCardGraphics* {
        if (!defaultRead && !isDefault) fallback = loaders.LoadCardset(defaultFile);
        defaultRead = true;
        return fallback.get();
    };
    if (!out.cardset) {
        source();
        const bool useDefault = fallback != nullptr;
        out.cardset = useDefault ? std::move(fallback) : std::make_unique<TCardGraphics>();
        if (!useDefault) out.cardset->SetCardSize(CARDSET_PLAIN_SIZE.x, CARDSET_PLAIN_SIZE.y);
        // The default's own gaps can only be drawn plain.
        (void)FillMissingCards(*out.cardset, nullptr);
        out.notice = UnopenedCardsetText(file, report.refusal) +
                     (useDefault ? " The game draws the default cardset " + ShownPath(defaultFile) + " instead."
                                 : " The game draws plain cards with their index instead.");
        return out;
    }
    const TCardsFilled filled = FillMissingCards(*out.cardset, source);
    const std::string how = DrawnInstead(filled, defaultFile);
    if (report.Damaged()) {
        out.notice = DamagedCardsetText(file, report, "");
        if (!how.empty()) out.notice += " The game draws those it plays with " + how + ".";
    } else if (!how.empty()) {
        out.logLine = "The cardset " + ShownPath(file) + " has no picture of " +
                      LostCardsText(Joined(filled.fromSource, filled.plain)) + ": the game draws them " + how + ".";
    }
    return out;
}
