#include "osBoxText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using plat::os::BoxTextRoom;
using plat::os::WrapBoxText;

// A proportional face as a box draws it: capitals and wide letters wider;
// each byte of a character of several counts, as a face measures the pieces
// of a character cut apart.
int32_t Width(std::string_view s)
{
    int32_t w = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        w += c == 'W' || c == 'M' || c == 'm' || c == 'w' ? 11 : c >= 'A' && c <= 'Z' ? 8 : c < 0x80 ? 6 : c < 0xC0 ? 3 : 4;
    }
    return w;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1)
        lines.push_back(text.substr(from, end - from));
    lines.push_back(text.substr(from));
    return lines;
}

// The characters of a text without its blanks and breaks: what wrapping may
// not lose nor reorder.
std::string Ink(const std::string& text)
{
    std::string ink;
    for (char c : text)
        if (c != ' ' && c != '\n') ink += c;
    return ink;
}

bool ValidUtf8(const std::string& s)
{
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

// The longest texts the program shows, in rooms from a small window's to a
// wide screen's: every line fits, nothing is lost or reordered, a line is
// broken at a blank wherever the next word would have fitted, and a path is
// broken after its separators.
TEST(BoxTextTest, TheLongestTextsFitEveryRoomAndLoseNothing)
{
    const std::string folder = "/home/" + std::string(180, 'a') + "/.local/share/VantorelQar/";
    const std::string texts[] = {
        "Vantorel Qar could not save the saved game, the settings and the achievements and statistics in " + folder +
            ". The disk may be full or the folder not writable; what was saved before is kept.",
        "Load game version mismatch! Loading \"Version 1.95\", expected \"Version 1.90\"\n\nThe file is kept as " +
            folder + "Savedgame.txt.failed-to-load-2024-05-12-101500.",
        "Une partie sauvée dans « " + folder + "Savedgame.txt » n’a pas pu être chargée, àéîõü ÀÉÎÕÜ ñ.",
    };
    for (const std::string& text : texts) {
        for (int32_t room : {120, 300, 640, 1000, 2400}) {
            SCOPED_TRACE(std::to_string(room) + ": " + text.substr(0, 40));
            const std::string wrapped = WrapBoxText(text, {room, 0}, Width);
            EXPECT_EQ(Ink(text), Ink(wrapped));
            const std::vector<std::string> lines = Lines(wrapped);
            for (size_t i = 0; i < lines.size(); ++i) {
                EXPECT_LE(Width(lines[i]), room) << lines[i];
                EXPECT_TRUE(ValidUtf8(lines[i])) << lines[i];
                // Greedy: the word that follows in the text would not have
                // fitted behind it (a word wider than a line starts one).
                const size_t at = text.find(lines[i] + " ");
                if (!lines[i].empty() && at != std::string::npos && i + 1 < lines.size()) {
                    const size_t from = at + lines[i].size() + 1;
                    const std::string next = text.substr(from, text.find_first_of(" \n", from) - from);
                    if (Width(next) <= room) {
                        EXPECT_GT(Width(lines[i] + " " + next), room) << lines[i] << " | " << next;
                    }
                }
            }
            // The path's pieces end at its separators where there is room.
            for (size_t i = 0; room >= 300 && i + 1 < lines.size(); ++i)
                if (lines[i].find("aaaa/") != std::string::npos && lines[i].find(' ') == std::string::npos) {
                    EXPECT_EQ('/', lines[i].back()) << lines[i];
                }
        }
    }
}

TEST(BoxTextTest, BreaksGoAtBlanksThenAfterSeparatorsAndTheTextsOwnBreaksStay)
{
    const struct {
        std::string text;
        int32_t room;
        std::string wrapped;
    } cases[] = {
        {"one two three four", 50, "one two\nthree\nfour"},
        {"first\n\nsecond line here", 60, "first\n\nsecond\nline here"},
        {"at /usr/share/games/data/file.txt now", 90, "at\n/usr/share/\ngames/data/\nfile.txt now"},
        {"abcdefghij", 30, "abcde\nfghij"},             // no separator: between characters
        {"éééééé", 19, "éé\néé\néé"},                   // never inside a character
        {"wide", 3, "w\ni\nd\ne"},                       // narrower than a character: one a line
        {"trailing\r\nline ends", 100, "trailing\nline ends"},
        {"", 100, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.wrapped, WrapBoxText(c.text, {c.room, 0}, Width)) << c.text;
}

// A text taller than the room: as many lines as fit, the last saying that
// the rest is cut, and still no wider than the room.
TEST(BoxTextTest, TooManyLinesAreCutWithAnEllipsis)
{
    const std::string text = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda";
    const std::string wrapped = WrapBoxText(text, {40, 3}, Width);
    const std::vector<std::string> lines = Lines(wrapped);
    ASSERT_EQ(3u, lines.size()) << wrapped;
    EXPECT_EQ("alpha", lines[0]);
    EXPECT_EQ("beta", lines[1]);
    EXPECT_EQ("ga...", lines[2]);
    for (const std::string& line : lines) EXPECT_LE(Width(line), 40) << line;
    EXPECT_EQ(text, WrapBoxText(text, {1000, 3}, Width)) << "what fits is left alone";
}

// At the limit and beside it: a text of exactly as many lines as fit comes
// back whole; one line more is cut, its last line ending with "...".
TEST(BoxTextTest, ATextOfExactlyTheLinesThatFitComesBackWhole)
{
    const std::string text = "alpha beta gamma delta";  // four lines in a room of 40
    ASSERT_EQ(4u, Lines(WrapBoxText(text, {40, 0}, Width)).size());
    const struct {
        int32_t maxLines;
        bool whole;
    } cases[] = {{3, false}, {4, true}, {5, true}, {1, false}};
    for (const auto& c : cases) {
        const std::string wrapped = WrapBoxText(text, {40, c.maxLines}, Width);
        const std::vector<std::string> lines = Lines(wrapped);
        SCOPED_TRACE(c.maxLines);
        EXPECT_EQ(c.whole, wrapped == "alpha\nbeta\ngamma\ndelta") << wrapped;
        EXPECT_EQ(size_t(std::min(4, c.maxLines)), lines.size());
        EXPECT_EQ(!c.whole, lines.back().ends_with("...")) << wrapped;
    }
}

}  // namespace
