/*
 * Turns one PNG picture into a cardset: the same picture is composed into the slot of each deck
 * card. The card height is fixed, and the card width follows the picture's aspect ratio. A picture
 * that is too large or does not decode is refused with a reason.
 */
#include "ioImage.h"

#include "clCardGraphics.h"
#include "coreGame.h"
#include "ioDeckReader.h"
#include "imImage.h"
#include "qz7memory.h"
#include "qz7texture.h"

#include <algorithm>
#include <cmath>

bool DetectImageDeck(const uint8_t* data, size_t size)
{
    // Looks only at the first four bytes of the PNG signature; decoding decides the rest.
    return data && size > 4 && data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G';
}

TQZPoint ImageDeckCardSize(int32_t pictureWidth, int32_t pictureHeight)
{
    if (pictureWidth < 1 || pictureHeight < 1) return {0, 0};
    // nearbyint rounds halves to even in the default rounding mode.
    const double width = std::nearbyint(double(IMAGE_DECK_CARD_HEIGHT) * pictureWidth / pictureHeight);
    // The width keeps the picture's aspect ratio at the fixed card height, clamped to
    // 1..IMAGE_DECK_MAX_WIDTH. Example: a picture half as wide as tall gives half the card height,
    // rounded.
    return {int32_t(std::clamp(width, 1.0, double(IMAGE_DECK_MAX_WIDTH))), IMAGE_DECK_CARD_HEIGHT};
}

bool TLoaderImage::Detect(const TQZMemory& memory) const
{
    return DetectImageDeck(memory.Data(), size_t(memory.Size()));
}

std::unique_ptr<TCardGraphics> TLoaderImage::Load(const TQZMemory& memory, TLoadReport& report)
{
    if (!Detect(memory)) return nullptr;
    // No pixel budget is passed; only the side limit bounds the picture.
    auto picture = LoadDeckPicture(memory.Data(), size_t(memory.Size()), IMAGE_DECK_MAX_SIDE);
    if (!picture) {
        plat::imaging::ImageInfo info;
        // The image header is read again to tell an oversized picture from an undecodable one.
        const bool sized = plat::imaging::ReadImageInfo(memory.Data(), size_t(memory.Size()), info);
        report.refusal = sized && (info.width > IMAGE_DECK_MAX_SIDE || info.height > IMAGE_DECK_MAX_SIDE)
                             ? "its picture of " + std::to_string(info.width) + " x " + std::to_string(info.height) +
                                   " is larger than " + std::to_string(IMAGE_DECK_MAX_SIDE) + " pixels a side"
                             : "it is damaged: the PNG picture does not decode";
        return nullptr;
    }
    const TQZPoint size = ImageDeckCardSize(picture->GetWidth(), picture->GetHeight());
    auto cardset = std::make_unique<TCardGraphics>();
    cardset->SetCardSize(size.x, size.y);
    cardset->AlignLeft = false;
    for (int32_t slot = 0; slot < CARDGFX_SLOTS; ++slot)
        if (IsCardInDeck(slot)) cardset->SetImage(slot, ComposeCardImage(slot, picture.get(), false, size));
    return cardset;
}
