/*
 * Lays out the text of a box: WrapBoxText splits the text at its own '\n' breaks, dropping a '\r'
 * before each, and hands every paragraph in turn to one Wrapper. The Wrapper packs words greedily
 * into lines measured by the caller's TextWidth and breaks a word wider than a line into pieces.
 * Its lines collect in one list in order. Result then cuts that list to the room's line limit,
 * ends the last line kept with the ellipsis, and joins the lines with '\n'.
 */
#include "osBoxText.h"

#include <vector>

namespace plat::os {
namespace {
constexpr std::string_view kEllipsis = "...";
constexpr std::string_view kBreakAfter = "/\\-_.";

// Bytes of the UTF-8 character starting at i (1 for a stray byte).
size_t CharLength(std::string_view s, size_t i)
{
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte sets the length: 0xF0 and above four, 0xE0 three, 0xC0 two; a continuation
    // byte (0x80 to 0xBF) on its own counts as one.
    size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (i + n > s.size()) return 1;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
    return n;
}

class Wrapper {
public:
    Wrapper(const BoxTextRoom& room, const TextWidth& width) : room_(room), width_(width) {}

    void Paragraph(std::string_view text)
    {
        std::string line;
        size_t i = 0;
        while (i < text.size()) {
            size_t end = text.find(' ', i);
            if (end == std::string_view::npos) end = text.size();
            const std::string_view word = text.substr(i, end - i);
            // Skips the blank; after the last word end equals the size, so i passes it and the
            // loop ends.
            i = end + 1;
            // Runs of blanks give empty words, which are skipped, so blanks collapse to one.
            if (word.empty()) continue;
            std::string joined = line.empty() ? std::string(word) : line + " " + std::string(word);
            if (Fits(joined)) {
                line = std::move(joined);
                continue;
            }
            // The full line goes first, so the pieces BreakWord pushes for a long word follow it
            // in order.
            if (!line.empty()) lines_.push_back(line);
            line = Fits(word) ? std::string(word) : BreakWord(word);
        }
        // Pushed even when empty, so an empty paragraph keeps its blank line.
        lines_.push_back(line);
    }

    std::string Result()
    {
        // A maxLines of 0 or below sets no limit.
        if (room_.maxLines > 0 && lines_.size() > size_t(room_.maxLines)) {
            lines_.resize(size_t(room_.maxLines));
            std::string& last = lines_.back();
            while (!last.empty() && !Fits(last + std::string(kEllipsis))) last.resize(LastCharStart(last));
            last += kEllipsis;
        }
        std::string out;
        for (size_t k = 0; k < lines_.size(); ++k) out += (k ? "\n" : "") + lines_[k];
        return out;
    }

private:
    bool Fits(std::string_view s) const { return width_(s) <= room_.width; }

    static size_t LastCharStart(const std::string& s)
    {
        // Callers pass a non-empty string; the index steps back over continuation bytes to the
        // lead byte.
        size_t i = s.size() - 1;
        while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
        return i;
    }

    // Lines of the word all but the last, which is returned to go on.
    std::string BreakWord(std::string_view word)
    {
        std::string piece;
        size_t breakAt = 0;  // bytes of piece up to its last break character
        for (size_t i = 0; i < word.size();) {
            const size_t n = CharLength(word, i);
            const std::string_view c = word.substr(i, n);
            i += n;
            if (!piece.empty() && !Fits(piece + std::string(c))) {
                // After the last break character when that keeps at least
                // half of the line filled, else between two characters.
                const size_t cut = breakAt * 2 >= piece.size() ? breakAt : piece.size();
                lines_.push_back(piece.substr(0, cut));
                piece.erase(0, cut);
                breakAt = 0;
                // What was left may still be too long with the character.
                if (!piece.empty() && !Fits(piece + std::string(c))) {
                    lines_.push_back(piece);
                    piece.clear();
                }
            }
            // When piece is empty the character is taken even if it alone is wider than a line, so
            // each line holds at least one character.
            piece += c;
            // A break character that starts the piece is no break point: cutting there would leave
            // an empty line.
            if (c.size() == 1 && kBreakAfter.find(c[0]) != std::string_view::npos && piece.size() > 1)
                breakAt = piece.size();
        }
        return piece;
    }

    // References to the caller's objects: the Wrapper lives only within WrapBoxText.
    const BoxTextRoom& room_;
    const TextWidth& width_;
    std::vector<std::string> lines_;
};
}  // namespace

std::string WrapBoxText(std::string_view text, const BoxTextRoom& room, const TextWidth& width)
{
    Wrapper wrapper(room, width);
    size_t from = 0;
    for (;;) {
        size_t end = text.find('\n', from);
        std::string_view paragraph = text.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from);
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
        wrapper.Paragraph(paragraph);
        if (end == std::string_view::npos) break;
        from = end + 1;
    }
    return wrapper.Result();
}

}  // namespace plat::os
