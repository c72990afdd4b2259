// The cardset formats: the readers in their order of trial, and the loading
// of a cardset file through the first reader that recognises its bytes.
#pragma once

#include "coreManager.h"
#include "ioLoader.h"

#include <memory>
#include <string>
#include <vector>

class TLoaders : public TManagerClass {
public:
    void Initialize() override;
    void AddLoader(std::unique_ptr<TLoader> loader);
    // Position (from 1) of the first reader that recognises the bytes; 0 when none.
    int32_t FindLoader(const TQZMemory& memory) const;
    // The cardset of the file, or nullptr when it cannot be read, no reader
    // knows it or its reader fails. Shows nothing: callers report, from the
    // report when they pass one (why nothing came, or what was lost).
    std::unique_ptr<TCardGraphics> LoadCardset(const std::string& fileName, TLoadReport* report = nullptr) const;
    std::unique_ptr<TCardGraphics> LoadCardsetFromMemory(const TQZMemory& memory,
                                                         TLoadReport* report = nullptr) const;
    int32_t Count() const { return int32_t(loaders_.size()); }
    // The reader at a position from 0, nullptr outside the list.
    TLoader* LoaderAt(int32_t index) const
    {
        return index >= 0 && index < Count() ? loaders_[size_t(index)].get() : nullptr;
    }

private:
    std::vector<std::unique_ptr<TLoader>> loaders_;
};

// What the bytes are when no reader knows them.
constexpr const char* kNotACardset =
    "it is not a cardset of any known kind (a .cards file, a REKO or PC-RKP deck, a WizSolitaire deck or a PNG "
    "picture)";

extern TLoaders* Loaders;
void RegisterLoadersManager();
