/*
 * Supplies the editor's file-dialog filter lists, cardset saving and the texts for damaged
 * cardsets, comment line breaks and refused characters. Each filter list is a function-local
 * static built on the first call and handed out by reference afterwards. SaveCardset goes in
 * order: a registered cardset loader must exist, WriteCardsetFile encodes the cardset, then
 * WriteFileAtomic writes it; the first step that fails stops it and its cause goes to why.
 */
#include "clEditorFiles.h"

#include "clCardGraphics.h"
#include "coreGameDiagnostics.h"
#include "ioCardset.h"
#include "mgrLoaders.h"
#include "qz7files.h"
#include "qz7memory.h"

#include <cstdio>

const std::vector<TQZFileFilter>& CardsetOpenFilters()
{
    // The readers know a deck by its bytes, whatever its name: every file
    // can be asked for too.
    static const std::vector<TQZFileFilter> filters = {
        {"Cardsets and decks", "*.cards *.CARDS *.rko *.RKO *.rkp *.RKP *.reko *.REKO *.wiz *.WIZ *.png *.PNG"},
        {"Cardsets (.cards)", "*.cards *.CARDS"},
        {"REKO decks", "*.rko *.RKO *.rkp *.RKP *.reko *.REKO"},
        {"WizSolitaire decks", "*.wiz *.WIZ"},
        {"Pictures of a whole deck (PNG)", "*.png *.PNG"},
        {"All Files", "*"}};
    return filters;
}

const std::vector<TQZFileFilter>& CardsetSaveFilters()
{
    static const std::vector<TQZFileFilter> filters = {{"Cardsets (.cards)", "*.cards *.CARDS"}, {"All Files", "*"}};
    return filters;
}

const std::vector<TQZFileFilter>& PictureSaveFilters()
{
    static const std::vector<TQZFileFilter> filters = {{"PNG pictures", "*.png *.PNG"}, {"All Files", "*"}};
    return filters;
}

bool SaveCardset(TCardGraphics& cardset, const std::string& fileName, bool deckOnly, std::string* why)
{
    auto fail = [why](const std::string& cause) {
        if (why) *why = cause;
        return false;
    };
    bool haveWriter = false;
    // Loaders may be null, which counts as no writer; the loop stops at the first TLoaderCardset
    // found.
    for (int32_t i = 0; Loaders && i < Loaders->Count() && !haveWriter; ++i)
        haveWriter = dynamic_cast<TLoaderCardset*>(Loaders->LoaderAt(i)) != nullptr;
    if (!haveWriter) return fail("no .cards writer is installed");
    std::unique_ptr<TQZMemory> bytes = WriteCardsetFile(cardset, deckOnly);
    if (!bytes) return fail("a picture would not encode, or the file would pass 4 GiB");
    int error = 0;
    // WriteFileAtomic fills error, which WriteProblem turns into the text for why.
    if (WriteFileAtomic(fileName, bytes->Data(), bytes->Size(), &error) != QZRES_OK)
        return fail(WriteProblem(fileName, error));
    return true;
}

std::string DamageWarning(const std::string& fileName, const TLoadReport& report)
{
    // The damage text from DamagedCardsetText gains a sentence that the rest is open and a save
    // keeps only what was read.
    return DamagedCardsetText(fileName, report, " and left empty") + " The rest is open; saving keeps only what was read.";
}

std::string WithLineFeeds(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    return out;
}

std::string RefusedCharacterText(uint32_t codePoint)
{
    char code[16];
    // %04X pads to at least four hex digits: 0x7F gives "U+007F", 0x1F600 gives "U+1F600".
    std::snprintf(code, sizeof code, "U+%04X", unsigned(codePoint));
    // Latin-1 letters show as themselves; the texts are 8-bit.
    const std::string shown = codePoint >= 0xA0 && codePoint <= 0xFF ? std::string(1, char(codePoint)) : std::string(code);
    return "\"" + shown + "\" was left out: the cardset's texts hold only plain letters, digits and signs "
           "(ASCII, codes 32 to 126).";
}
