#include "mgrLoaders.h"

#include "clCardGraphics.h"
#include "ioCardset.h"
#include "ioImage.h"
#include "ioRekoAmiga.h"
#include "ioRekoPC.h"
#include "ioRekoPCRKP.h"
#include "ioWizSolitaire.h"
#include "qz7files.h"
#include "qz7memory.h"

TLoaders* Loaders = nullptr;

void RegisterLoadersManager()
{
    RegisterManagerClass<TLoaders, &Loaders>(MGR_LOADERS, 0, "Cardset Formats");
}

void TLoaders::Initialize()
{
    // The game's own format is tried first, the foreign deck formats in
    // their fixed order after it, and a lone picture last.
    loaders_.clear();
    AddLoader(std::make_unique<TLoaderCardset>());
    AddLoader(std::make_unique<TLoaderRekoAmiga>());
    AddLoader(std::make_unique<TLoaderRekoPC>());
    AddLoader(std::make_unique<TLoaderRekoPCRKP>());
    AddLoader(std::make_unique<TLoaderWizSol>());
    AddLoader(std::make_unique<TLoaderImage>());
}

void TLoaders::AddLoader(std::unique_ptr<TLoader> loader)
{
    if (loader) loaders_.push_back(std::move(loader));
}

int32_t TLoaders::FindLoader(const TQZMemory& memory) const
{
    for (size_t i = 0; i < loaders_.size(); ++i)
        if (loaders_[i]->Detect(memory)) return int32_t(i + 1);
    return 0;
}

std::unique_ptr<TCardGraphics> TLoaders::LoadCardsetFromMemory(const TQZMemory& memory, TLoadReport* report) const
{
    TLoadReport unread;
    TLoadReport& r = report ? *report : unread;
    if (int32_t found = FindLoader(memory)) {
        std::unique_ptr<TCardGraphics> cardset = loaders_[size_t(found - 1)]->Load(memory, r);
        if (!cardset && r.refusal.empty()) r.refusal = "its reader could not make a cardset of it";
        return cardset;
    }
    // A file that begins as one of the formats but breaks off is damaged,
    // not foreign: its reader says where.
    for (const auto& loader : loaders_) {
        r.refusal = loader->Refusal(memory);
        if (!r.refusal.empty()) return nullptr;
    }
    r.refusal = kNotACardset;
    return nullptr;
}

std::unique_ptr<TCardGraphics> TLoaders::LoadCardset(const std::string& fileName, TLoadReport* report) const
{
    int32_t result = QZRES_OK;
    std::unique_ptr<TQZMemory> memory = TQZMemory::CreateFromFile(fileName, &result);
    if (!memory) {
        if (report) report->refusal = ReadProblem(fileName, result);
        return nullptr;
    }
    return LoadCardsetFromMemory(*memory, report);
}
