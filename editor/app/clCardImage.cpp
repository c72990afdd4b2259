/*
 * Builds card textures from pictures, resized cards, keyed overlay artwork and cameos. Every
 * routine that reads or writes pixels holds them through a PixelLock for its scope and gives up
 * when a lock fails, returning nullptr, an untouched texture or nothing, depending on the routine.
 * Card textures come from NewCardTexture, which creates and clears them, mostly at the square
 * power-of-two side that TextureSideFor picks, with the card in the top-left rectangle. The key
 * colour marks holes: FitKeyedToCard keeps it out of blending, DrawOverlay skips it,
 * ApplyKeyColour stamps it and HasKeyColour looks for it.
 */
#include "clCardImage.h"

#include "coreGameDiagnostics.h"
#include "qz7texture.h"

#include <algorithm>
#include <cmath>

namespace {

// Locks a texture's pixels for the scope; nullptr data when it cannot.
class PixelLock {
public:
    // Lock takes 1 for read-only and 0 for writing; a failed lock leaves data_ null so the
    // destructor never unlocks what was not locked.
    PixelLock(TQZTexture* texture, bool readOnly)
    {
        if (!texture) return;
        data_ = texture->PixelData();
        if (data_ && data_->Lock(readOnly ? 1 : 0) != QZRES_OK) data_ = nullptr;
    }
    ~PixelLock()
    {
        if (data_) data_->Unlock();
    }
    // Not copyable, since a copy would unlock the same pixels a second time.
    PixelLock(const PixelLock&) = delete;
    PixelLock& operator=(const PixelLock&) = delete;
    TQZTexturePixelData* operator->() const { return data_; }
    TQZTexturePixelData* get() const { return data_; }
    explicit operator bool() const { return data_ != nullptr; }

private:
    TQZTexturePixelData* data_ = nullptr;
};

// nearbyint uses the current rounding mode, by default to nearest with ties to even: 2.5 gives 2,
// 3.5 gives 4.
int32_t RoundEven(double v) { return int32_t(std::nearbyint(v)); }

}  // namespace

bool CardSizeAcceptable(TQZPoint size)
{
    // Both sides must be within 1 to 4096 inclusive: {4096, 1} passes, {0, 10} and {4097, 1} do
    // not.
    return size.x >= 1 && size.y >= 1 && size.x <= CARDIMAGE_MAX_SIDE && size.y <= CARDIMAGE_MAX_SIDE;
}

int32_t TextureSideFor(TQZPoint cardSize)
{
    // Bounded so a size that slipped past the checks cannot loop forever.
    const int32_t side = std::min(std::max(cardSize.x, cardSize.y), CARDIMAGE_MAX_SIDE);
    // A 71x96 card has larger side 96, so p goes 4, 8, 16, 32, 64, 128 and the texture side is
    // 128; sides up to 4 give 4, and 4096 gives 4096.
    int32_t p = 4;
    while (p < side) p *= 2;
    return p;
}

std::unique_ptr<TQZTexture> NewCardTexture(int32_t side, uint32_t colour)
{
    return NewCardTexture(TQZPoint{side, side}, colour);
}

std::unique_ptr<TQZTexture> NewCardTexture(TQZPoint size, uint32_t colour)
{
    // On a failed lock the new texture is dropped, so callers never receive one that was not
    // cleared.
    std::unique_ptr<TQZTexture> t = TQZTexture::CreateOfSize(size.x, size.y);
    if (!t) return nullptr;
    PixelLock px(t.get(), false);
    if (!px) return nullptr;
    px->Clear(colour);
    return t;
}

std::unique_ptr<TQZTexture> FitToCard(TQZTexture* image, TQZPoint cardSize)
{
    if (!image) return nullptr;
    const int32_t p = TextureSideFor(cardSize);
    // An image already of the texture side is resampled to its own size rather than squeezed into
    // the card rectangle.
    if (image->GetWidth() == p && image->GetHeight() == p)
        return TQZTexture::CreateResampled(image, image->GetWidth(), image->GetHeight());
    // Outside the card rectangle the texture stays clear (0x00000000); if either lock fails, that
    // clear texture is returned as it is.
    std::unique_ptr<TQZTexture> out = NewCardTexture(p, 0x00000000);
    if (!out) return nullptr;
    PixelLock src(image, true);
    PixelLock dst(out.get(), false);
    if (src && dst) dst->CopyResampled(src.get(), image->GetRect(), {0, 0, cardSize.x, cardSize.y});
    return out;
}

std::unique_ptr<TQZTexture> FitKeyedToCard(TQZTexture* art, TQZPoint cardSize)
{
    // Art with no pixels gives nullptr, not an all-key texture.
    if (!art || art->GetWidth() < 1 || art->GetHeight() < 1) return nullptr;
    std::unique_ptr<TQZTexture> out = NewCardTexture(TextureSideFor(cardSize), CARDIMAGE_KEY_COLOUR);
    if (!out) return nullptr;
    PixelLock src(art, true);
    PixelLock dst(out.get(), false);
    // Without both locks the caller still gets the texture, entirely key.
    if (!src || !dst) return out;
    // The sample positions of the bilinear copy, so keyed and plain fits line up.
    const int32_t w = art->GetWidth(), h = art->GetHeight();
    // Source pixels per card pixel: art 142 wide on a 71-wide card gives sx 2, so card x 10
    // samples fx 20, x0 20, x1 21, wx 0.
    const double sx = double(w) / cardSize.x, sy = double(h) / cardSize.y;
    for (int32_t y = 0; y < cardSize.y; ++y) {
        const double fy = y * sy;
        // y1 and x1 are clamped to the last row and column, so the bottom and right edges sample
        // their own pixels twice.
        const int32_t y0 = std::min(int32_t(fy), h - 1), y1 = std::min(y0 + 1, h - 1);
        const double wy = fy - std::floor(fy);
        for (int32_t x = 0; x < cardSize.x; ++x) {
            const double fx = x * sx;
            const int32_t x0 = std::min(int32_t(fx), w - 1), x1 = std::min(x0 + 1, w - 1);
            const double wx = fx - std::floor(fx);
            const uint32_t p[4] = {src->GetPixel(x0, y0), src->GetPixel(x1, y0), src->GetPixel(x0, y1),
                                   src->GetPixel(x1, y1)};
            // The four bilinear weights always sum to 1.
            const double weight[4] = {(1 - wx) * (1 - wy), wx * (1 - wy), (1 - wx) * wy, wx * wy};
            double ink = 0, sum[4] = {0, 0, 0, 0};
            for (int i = 0; i < 4; ++i) {
                // A key pixel adds neither weight nor colour, so the key never tints the ink.
                if (p[i] == CARDIMAGE_KEY_COLOUR) continue;
                ink += weight[i];
                for (int c = 0; c < 4; ++c) sum[c] += weight[i] * double((p[i] >> (8 * c)) & 0xFF);
            }
            // With wx 0.5, wy 0, p[0] key and p[1] ink, ink is 0.5 and the pixel stays key; with
            // wx 0.4, p[0] ink and p[1] key, ink is 0.6 and the result is exactly p[0].
            if (ink <= 0.5) continue;  // mostly key: stays key
            uint32_t colour = 0;
            // Dividing by ink rescales the ink weights to sum 1; all four bytes, alpha included,
            // are averaged the same way.
            for (int c = 0; c < 4; ++c)
                colour |= uint32_t(std::clamp(int32_t(std::lround(sum[c] / ink)), 0, 255)) << (8 * c);
            dst->SetPixel(x, y, colour);
        }
    }
    return out;
}

std::unique_ptr<TQZTexture> LoadPictureForCard(const std::string& fileName, TQZPoint cardSize, std::string* why,
                                               TQZPoint* picture)
{
    std::string reason;
    TQZPoint full;
    std::unique_ptr<TQZTexture> loaded =
        TQZTexture::CreateReducedFromFile(fileName, {2 * cardSize.x, 2 * cardSize.y}, &reason, &full);
    if (!loaded) {
        WriteLog("Cannot load the picture " + fileName + ": " + reason);
        if (why) *why = reason;
        return nullptr;
    }
    // picture is written only when the load worked.
    if (picture) *picture = full;
    return loaded;
}

std::unique_ptr<TQZTexture> LoadCardPicture(const std::string& fileName, TQZPoint cardSize, TQZPoint* picture,
                                            std::string* why)
{
    TQZPoint full;
    std::unique_ptr<TQZTexture> loaded = LoadPictureForCard(fileName, cardSize, why, &full);
    if (!loaded) return nullptr;
    if (picture) *picture = full;
    // A reduced picture is never of the texture's side: only one read whole can be.
    const int32_t p = TextureSideFor(cardSize);
    if (loaded->GetWidth() == p && loaded->GetHeight() == p) return loaded;
    WriteLog("File " + fileName + " of size " + std::to_string(full.x) + "x" + std::to_string(full.y) +
             " loaded into texture of size " + std::to_string(p) + "x" + std::to_string(p));
    // A 71x96 card gets a 128x128 clear texture with the picture resampled into its 71x96 top-left
    // corner.
    std::unique_ptr<TQZTexture> out = NewCardTexture(p, 0x00000000);
    if (!out) return nullptr;
    PixelLock src(loaded.get(), true);
    PixelLock dst(out.get(), false);
    if (src && dst) dst->CopyResampled(src.get(), loaded->GetRect(), {0, 0, cardSize.x, cardSize.y});
    return out;
}

std::unique_ptr<TQZTexture> ResizeImage(TQZTexture* image, TQZPoint oldSize, TQZPoint newSize, bool smooth)
{
    // Cleared to white with zero alpha; the texture is returned even with no image or a failed
    // lock.
    std::unique_ptr<TQZTexture> out = NewCardTexture(TextureSideFor(newSize), 0x00FFFFFF);
    if (!out || !image) return out;
    PixelLock src(image, true);
    PixelLock dst(out.get(), false);
    if (!src || !dst) return out;
    const TQZRect from{0, 0, oldSize.x, oldSize.y}, to{0, 0, newSize.x, newSize.y};
    // smooth resamples, otherwise CopyScaled copies the card rectangle to the new size.
    if (smooth)
        dst->CopyResampled(src.get(), from, to);
    else
        dst->CopyScaled(src.get(), from, to);
    return out;
}

std::unique_ptr<TQZTexture> CardAtItsSize(TQZTexture* image, TQZPoint cardSize)
{
    // The size check bounds the exact-size texture made next.
    if (!image || !CardSizeAcceptable(cardSize)) return nullptr;
    std::unique_ptr<TQZTexture> out = NewCardTexture(cardSize, 0x00000000);
    if (!out) return nullptr;
    PixelLock src(image, true);
    PixelLock dst(out.get(), false);
    // Unlike ResizeImage, a failed lock here gives nullptr.
    if (!src || !dst) return nullptr;
    // The part both share, copied at the same size: an image smaller than the card leaves the rest
    // clear.
    const TQZRect part{0, 0, std::min(cardSize.x, image->GetWidth()), std::min(cardSize.y, image->GetHeight())};
    dst->CopyScaled(src.get(), part, part);
    return out;
}

void DrawOverlay(TQZTexture* overlay, TQZTexture* target)
{
    if (!overlay || !target || overlay->GetWidth() < 1 || overlay->GetHeight() < 1) return;
    PixelLock src(overlay, true);
    PixelLock dst(target, false);
    if (!src || !dst) return;
    // Target pixels past the overlay repeat its last row or column: a 64-wide overlay on a
    // 128-wide target gives columns 64 to 127 the overlay's column 63.
    const int32_t lastX = overlay->GetWidth() - 1, lastY = overlay->GetHeight() - 1;
    for (int32_t y = 0; y < target->GetHeight(); ++y) {
        for (int32_t x = 0; x < target->GetWidth(); ++x) {
            const uint32_t c = src->GetPixel(std::min(x, lastX), std::min(y, lastY));
            if (c != CARDIMAGE_KEY_COLOUR) dst->SetPixel(x, y, c);
        }
    }
}

bool HasKeyColour(TQZTexture* texture, const TQZRect& rect)
{
    if (!texture) return false;
    PixelLock px(texture, true);
    if (!px) return false;
    // The rectangle is clipped to the texture on all sides, so an empty or outside rectangle gives
    // false.
    const int32_t right = std::min(rect.right, texture->GetWidth()), bottom = std::min(rect.bottom, texture->GetHeight());
    for (int32_t y = std::max(rect.top, 0); y < bottom; ++y)
        for (int32_t x = std::max(rect.left, 0); x < right; ++x)
            if (px->GetPixel(x, y) == CARDIMAGE_KEY_COLOUR) return true;
    return false;
}

void ApplyKeyColour(TQZTexture* keySource, TQZTexture* target)
{
    if (!keySource || !target) return;
    PixelLock src(keySource, true);
    PixelLock dst(target, false);
    if (!src || !dst) return;
    // Pixels beyond the key source stay as they are.
    const int32_t w = std::min(keySource->GetWidth(), target->GetWidth());
    const int32_t h = std::min(keySource->GetHeight(), target->GetHeight());
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            if (src->GetPixel(x, y) == CARDIMAGE_KEY_COLOUR) dst->SetPixel(x, y, CARDIMAGE_KEY_COLOUR);
        }
    }
}

TQZRect AspectCropRect(TQZPoint picture, TQZPoint frame)
{
    const int32_t w = picture.x, h = picture.y;
    // Any empty picture or frame returns the picture's whole rectangle unchanged.
    if (w <= 0 || h <= 0 || frame.x <= 0 || frame.y <= 0) return {0, 0, w, h};
    const float e = float(w) / float(h), f = float(frame.x) / float(frame.y);
    // Picture wider than the frame: full height, width cut to h times f. 200x100 into 50x100: e 2,
    // f 0.5, g 25, giving {75, 0, 125, 100}.
    if (e > f) {
        const int32_t g = RoundEven(double(float(w) / (e / f) * 0.5f));
        return {w / 2 - g, 0, w / 2 + g, h};
    }
    // Picture taller than the frame: full width, height cut to w over f. 100x200 into 100x50: e
    // 0.5, f 2, g 25, giving {0, 75, 100, 125}.
    if (e < f) {
        const int32_t g = RoundEven(double(e * (float(h) / f) * 0.5f));
        return {0, h / 2 - g, w, h / 2 + g};
    }
    return {0, 0, w, h};
}

void ComposeCameo(TQZPoint distance, TQZPoint cardSize, TQZTexture* base, bool keepAspect, bool border,
                  TQZTexture* target, TQZTexture* picture)
{
    if (!base || !target) return;
    PixelLock dst(target, false);
    if (!dst) return;
    const int32_t w = cardSize.x, h = cardSize.y;
    {
        // The base is copied unscaled, cut to the smallest of card, base and target, so neither
        // texture is read or written past its edge.
        const TQZRect kept{0, 0, std::min({w, base->GetWidth(), target->GetWidth()}),
                           std::min({h, base->GetHeight(), target->GetHeight()})};
        // This lock ends with the block, before the picture is locked below.
        PixelLock src(base, true);
        if (src && kept.right > 0 && kept.bottom > 0) dst->CopyScaled(src.get(), kept, kept);
    }
    // Card 71x96 at distance {10, 10} gives inner {10, 10, 61, 86}.
    const TQZRect inner{distance.x, distance.y, w - distance.x, h - distance.y};
    // A distance of half the card or more, or no picture, leaves only the base copy.
    if (inner.left >= inner.right || inner.top >= inner.bottom || !picture) return;
    if (border) {
        // Cut to the texture: a distance of 0 puts the frame's outer line outside it.
        const TQZRect frame{std::max(inner.left - 1, 0), std::max(inner.top - 1, 0),
                            std::min(inner.right + 1, target->GetWidth()),
                            std::min(inner.bottom + 1, target->GetHeight())};
        // The picture drawn over inner next leaves this black fill as a one-pixel outline around
        // it.
        dst->FillRect(frame, 0xFF000000);
    }
    const TQZPoint size{picture->GetWidth(), picture->GetHeight()};
    // Without keepAspect the whole picture is stretched into inner.
    const TQZRect source =
        keepAspect ? AspectCropRect(size, {inner.Width(), inner.Height()}) : TQZRect{0, 0, size.x, size.y};
    PixelLock src(picture, true);
    if (src) dst->CopyResampled(src.get(), source, inner);
}

std::unique_ptr<TQZTexture> CameoCard(TQZPoint distance, TQZPoint cardSize, TQZTexture* card, bool keepAspect,
                                      bool border, TQZTexture* picture)
{
    if (!card || !CardSizeAcceptable(cardSize)) return nullptr;
    // A 128x128 card texture holding a 71x96 card gives 128x128; a texture smaller than the card
    // is grown to the card size.
    const TQZPoint size{std::max(card->GetWidth(), cardSize.x), std::max(card->GetHeight(), cardSize.y)};
    std::unique_ptr<TQZTexture> out = NewCardTexture(size, 0x00000000);
    if (out) ComposeCameo(distance, cardSize, card, keepAspect, border, out.get(), picture);
    return out;
}
