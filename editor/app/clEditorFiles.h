// The editor's files and the texts it keeps in one-line fields: the kinds
// of file its dialogs offer, writing a cardset, the warning for a damaged
// one; a comment's line breaks, and the note for a letter typed that the
// texts cannot hold.
#pragma once

#include "ioLoadReport.h"
#include "qz7window.h"

#include <cstdint>
#include <string>
#include <vector>

class TCardGraphics;

// The kinds of file the dialogs offer: every cardset and deck the editor
// reads, the .cards it writes, and PNG pictures.
const std::vector<TQZFileFilter>& CardsetOpenFilters();
const std::vector<TQZFileFilter>& CardsetSaveFilters();
const std::vector<TQZFileFilter>& PictureSaveFilters();

// Writes the cardset through the first registered .cards loader, to a
// temporary file renamed over the target; false when nothing was written,
// with the cause in `why` when given (the folder is read-only, the disk is
// full...).
[[nodiscard]] bool SaveCardset(TCardGraphics& cardset, const std::string& fileName, bool deckOnly,
                               std::string* why = nullptr);
// The warning for a cardset that opened only in part: that it is damaged
// and where, and which cards were lost.
std::string DamageWarning(const std::string& fileName, const TLoadReport& report);

// The text with each CR LF pair made one LF.
std::string WithLineFeeds(const std::string& text);
// The note for a character typed that the texts cannot hold.
std::string RefusedCharacterText(uint32_t codePoint);
