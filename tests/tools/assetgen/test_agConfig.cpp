/*
 * Tests for the text-asset generator. DefaultSettings is checked against a small choice map and
 * the slider ranges, one changed line per case. The name-list reader and the opponents and lobbies
 * writers are checked on hand-made input. The last test reads the files the build actually
 * produced and checks that the defaults name existing files and keep speeds in range.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "agConfig.h"
#include "agtestutil.h"
#include "qz7kvdata.h"

namespace {

// Each choice key lists only one generated file, so any other value, such as "Red.jpg", must be
// rejected.
const ag::ChoiceFiles kChoices = {{"Video.Table", {"Green.jpg"}}, {"Video.Cardface", {"Basic.cards"}}};

// All five speed keys are present and the fixed ones lie inside their ranges (Bid 400, Play 250,
// Thinking 400), so only the deal, prompt or table passed in can make a case fail.
std::string Settings(const std::string& deal, const std::string& prompt, const std::string& table = "Green.jpg")
{
    return "// defaults\r\nSpeed.Bid=\"400\"\r\nSpeed.Deal=\"" + deal + "\"\r\nSpeed.Play=\"250\"\r\nSpeed.Prompt=\"" +
           prompt + "\"\r\nSpeed.Thinking=\"400\"\r\nVideo.Cardface=\"Basic.cards\"\r\nVideo.Table=\"" + table + "\"\r\n";
}

}  // namespace

TEST(AssetConfig, DefaultSettingsAreCheckedBeforeTheyAreCopied)
{
    EXPECT_NO_THROW(ag::DefaultSettings(Settings("250", "10"), kChoices));
    // Each case changes one thing from the passing call: 950 > 900, 99 < 100, prompt 0 < 1, and an
    // unquoted value.
    const std::string bad[] = {
        Settings("950", "10"),             // beyond the dealing slider
        Settings("99", "10"),              // below it
        Settings("250", "0"),              // the prompt would never show
        Settings("250", "10", "Red.jpg"),  // a table the build does not make
        Settings("250", "10") + "Audio.Volume=60\r\n",  // a line the game would drop
    };
    // Streaming the text names the failing case in the report.
    for (const std::string& text : bad) EXPECT_THROW(ag::DefaultSettings(text, kChoices), std::runtime_error) << text;
}

TEST(AssetConfig, NameListsComeOutInTheFormsTheRulesRead)
{
    // Both "\r\n" and "\n" endings work because Trim strips the '\r'; the comment line, the blank
    // line and the text after '#' all vanish.
    std::vector<std::string> names = ag::ReadNameList("# comment\r\nAnna\r\n\r\n  Bo  # trailing\nCai\n");
    ASSERT_EQ(names, (std::vector<std::string>{"Anna", "Bo", "Cai"}));
    std::vector<uint8_t> line = ag::OpponentsFile(names);
    EXPECT_EQ(std::string(line.begin(), line.end()), "Anna,Bo,Cai\r\n");
    // Anna twice leaves only two different names.
    EXPECT_THROW(ag::OpponentsFile({"Anna", "Bo", "Anna"}), std::runtime_error) << "three seats need three names";
    EXPECT_THROW(ag::OpponentsFile({"Anna", "Bo", "C,D"}), std::runtime_error);
    EXPECT_THROW(ag::LobbiesFile({"one", "two"}), std::runtime_error);
}

TEST(AssetConfig, GeneratedDefaultsNameGeneratedFilesAndKeepSpeedsInRange)
{
    std::vector<uint8_t> bytes = agtest::ReadRuntimeFile("Assets/Misc/Default.cfg");
    TQZKeyValue tree;
    tree.ReadLines(std::string(bytes.begin(), bytes.end()));
    EXPECT_FALSE(agtest::ReadRuntimeFile("Tables/" + tree.GetString("Video.Table")).empty());
    EXPECT_FALSE(agtest::ReadRuntimeFile("Cardbacks/" + tree.GetString("Video.Cardback")).empty());
    EXPECT_FALSE(agtest::ReadRuntimeFile("Cardsets/" + tree.GetString("Video.Cardface")).empty());
    EXPECT_FALSE(tree.GetString("Game.Username").empty());
    EXPECT_GE(tree.GetInt("Speed.Deal"), 100);
    EXPECT_LE(tree.GetInt("Speed.Deal"), 900);
    EXPECT_GT(tree.GetInt("Speed.Prompt"), 0);

    std::vector<uint8_t> opponents = agtest::ReadRuntimeFile("Assets/Config/Opponents.txt");
    std::string first(opponents.begin(), opponents.end());
    // Only the first line counts; two commas mean at least three names.
    first = first.substr(0, first.find('\r'));
    EXPECT_GE(std::count(first.begin(), first.end(), ','), 2);
    std::vector<uint8_t> lobbies = agtest::ReadRuntimeFile("Assets/Config/Lobbies.txt");
    // Three '\n' match the three CRLF lines LobbiesFile writes.
    EXPECT_EQ(std::count(lobbies.begin(), lobbies.end(), '\n'), 3);
}
