/*
 * Builds text assets. DefaultSettings parses the source into a key-value tree and checks it in
 * order: no dropped lines, choices naming generated files, then speeds present and in range. It
 * throws std::runtime_error at the first failure. ReadNameList turns a one-name-a-line source into
 * trimmed names, which OpponentsFile joins into one CRLF line and LobbiesFile writes as three CRLF
 * lines.
 */
#include "agConfig.h"

#include <algorithm>
#include <stdexcept>

#include "qz7kvdata.h"

namespace ag {

namespace {

std::string Trim(const std::string& s)
{
    // On an all-whitespace string a is npos and the empty string is returned; otherwise b is found
    // too, and b - a + 1 is the kept length.
    size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// The ranges of the options screen's sliders, in milliseconds.
struct SpeedRange {
    const char* key;
    int32_t low, high;
};
// Prompt and Bid only need to be at least 1, which rejects a delay of 0.
constexpr SpeedRange kSpeeds[] = {
    {"Speed.Deal", 100, 900}, {"Speed.Play", 100, 400}, {"Speed.Thinking", 50, 800}, {"Speed.Prompt", 1, 100000},
    {"Speed.Bid", 1, 100000}};

}  // namespace

std::vector<uint8_t> DefaultSettings(const std::string& sourceText, const ChoiceFiles& choices)
{
    TQZKeyValue tree;
    // Every line is one the game reads: none of them is lost on the way.
    if (const std::vector<int32_t> dropped = tree.ReadLines(sourceText); !dropped.empty())
        throw std::runtime_error("Default.cfg: line " + std::to_string(dropped[0]) + " is no key=\"value\" line");
    // The value must match a listed file name exactly, case included.
    for (const auto& [key, files] : choices) {
        std::string value = tree.GetString(key);
        if (std::find(files.begin(), files.end(), value) == files.end())
            throw std::runtime_error("Default.cfg: " + key + " names \"" + value + "\", which is not generated");
    }
    for (const SpeedRange& s : kSpeeds) {
        // Presence is checked before GetInt so that a missing key fails with its own message.
        if (!tree.HasPath(s.key)) throw std::runtime_error(std::string("Default.cfg lacks ") + s.key);
        int32_t v = tree.GetInt(s.key);
        // Speed.Deal=950 gives "Speed.Deal = 950 lies outside 100..900".
        if (v < s.low || v > s.high)
            throw std::runtime_error(std::string("Default.cfg: ") + s.key + " = " + std::to_string(v) +
                                     " lies outside " + std::to_string(s.low) + ".." + std::to_string(s.high));
    }
    // The source text itself is returned, not the tree re-written, so its comments and CRLF
    // endings stay.
    return Bytes(sourceText);
}

std::vector<std::string> ReadNameList(const std::string& sourceText)
{
    std::vector<std::string> names;
    size_t start = 0;
    // The <= reads a last line that has no '\n'; a text ending in '\n' gives one empty line at the
    // end, which is skipped.
    while (start <= sourceText.size()) {
        size_t end = sourceText.find('\n', start);
        if (end == std::string::npos) end = sourceText.size();
        std::string line = sourceText.substr(start, end - start);
        size_t hash = line.find('#');
        // Everything from the first '#' is dropped, so a name cannot hold '#'.
        if (hash != std::string::npos) line.erase(hash);
        line = Trim(line);
        if (!line.empty()) names.push_back(line);
        start = end + 1;
    }
    return names;
}

std::vector<uint8_t> OpponentsFile(const std::vector<std::string>& names)
{
    // Three computer seats need three different names.
    std::vector<std::string> unique = names;
    // Distinct names are counted on a sorted copy, while the output keeps the given order;
    // {Anna,Bo,Anna} has 2 and throws, but {Anna,Bo,Cai,Anna} passes with both Annas written.
    std::sort(unique.begin(), unique.end());
    if (std::unique(unique.begin(), unique.end()) - unique.begin() < 3)
        throw std::runtime_error("the opponent list needs at least three different names");
    std::string line;
    for (const std::string& n : names) {
        // The comma separates names, so one inside a name would split it.
        if (n.find(',') != std::string::npos) throw std::runtime_error("an opponent name holds a comma: " + n);
        line += (line.empty() ? "" : ",") + n;
    }
    return Bytes(line + "\r\n");
}

std::vector<uint8_t> LobbiesFile(const std::vector<std::string>& texts)
{
    if (texts.size() != 3) throw std::runtime_error("the lobby list needs exactly three lines");
    return Bytes(texts[0] + "\r\n" + texts[1] + "\r\n" + texts[2] + "\r\n");
}

}  // namespace ag
