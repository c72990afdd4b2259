// Sections, in order: keys and paths; values and changes (typed access,
// bytes, finding children); ownership; path="value" lines and files; the
// JSON-like text (layout, round trips, malformed and nested input, files).
#include "qz7kvdata.h"

#include "testutil.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Used as an onChange target: each call records the changed node's full path and new value as
// "path=value", such as "Video.Mode=2".
struct ChangeLog {
    std::vector<std::string> seen;
    void Changed(TQZKeyValue* node) { seen.push_back(node->GetPath() + "=" + node->Value()); }
};

// ---------------------------------------------------------------- keys and paths
TEST(KeyValueKeys, NormaliseKey)
{
    // Each dot-separated part gets an upper-case first letter and the rest in lower case;
    // bracketed parts and empty parts are kept, so "a..b" becomes "A..B".
    const std::pair<const char*, const char*> cases[] = {
        {"checkUpdateURL", "Checkupdateurl"},
        {"video.effects.TRUMPPLAY", "Video.Effects.Trumpplay"},
        {"[3]", "[3]"},
        {"a..b", "A..B"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(NormaliseKey(in), out) << in;
}

TEST(KeyValueKeys, SplitPath)
{
    // SplitPath gives the first part in normal form and the rest as written. A dot after the first
    // part is dropped, a following bracket is kept, and a leading index is a part of its own:
    // "[0].name" gives "[0]" and "name".
    struct Case {
        const char *path, *first, *rest;
    };
    const Case cases[] = {
        {"", "", ""},
        {"list[0].name", "List", "[0].name"},
        {"[0].name", "[0]", "name"},
        {"[0][1]", "[0]", "[1]"},
        {"[oPen", "[oPen", ""},  // no close: taken whole, as written
        {"audio.volume", "Audio", "volume"},
        {"volume", "Volume", ""},
        {".x", "", "x"},
    };
    for (const auto& c : cases) {
        std::string first;
        std::string_view rest;
        SplitPath(c.path, first, rest);
        EXPECT_EQ(first, c.first) << c.path;
        EXPECT_EQ(rest, c.rest) << c.path;
    }
}

TEST(KeyValueTree, PathsIgnoreCaseAndCreateNodes)
{
    TQZKeyValue root;
    // Each missing level is created and named in normal form, whatever case the path used.
    TQZKeyValue* volume = root.SetPath("audio.VOLUME", "80");
    EXPECT_EQ(volume->Name(), "Volume");
    EXPECT_EQ(volume->GetPath(), "Audio.Volume");
    EXPECT_EQ(root.GetValue("Audio.Volume"), "80");
    EXPECT_EQ(root.FindNode("AUDIO.volume", false), volume);
    // Depth counts from the root at 0: Audio is 1, Volume is 2.
    EXPECT_EQ(volume->Depth(), 2);
    EXPECT_TRUE(root.HasPath("audio"));
    // The empty path names the root itself.
    EXPECT_TRUE(root.HasPath(""));
    EXPECT_FALSE(root.HasPath("Audio.Pan"));
    EXPECT_EQ(root.FindNode("Audio.Pan", false), nullptr);
    // Unlike FindNode with false, GetNode creates the node with an empty value; Audio now has
    // Volume and Pan.
    TQZKeyValue* pan = root.GetNode("Audio.Pan");
    ASSERT_NE(pan, nullptr);
    EXPECT_EQ(pan->Value(), "");
    EXPECT_EQ(root.FindChild("audio")->ChildCount(), 2);

    // A named root carries its name at the front of paths.
    TQZKeyValue named("scene");
    EXPECT_EQ(named.SetPath("a.b", "1")->GetPath(), "Scene.A.B");
}

TEST(KeyValueTree, ArraysByPut)
{
    TQZKeyValue root;
    // "[..]" appends a new element on each call and makes Players an array.
    TQZKeyValue* first = root.Put("Players[..]", "North");
    TQZKeyValue* second = root.Put("Players[..]", "South");
    TQZKeyValue* players = root.FindChild("players");
    ASSERT_NE(players, nullptr);
    EXPECT_TRUE(players->IsArray());
    EXPECT_EQ(players->ChildCount(), 2);
    EXPECT_TRUE(second->IsArrayElement());
    // The element keeps "[..]" as its name, while its key and path show its position, 0 for the
    // first.
    EXPECT_EQ(first->Name(), "[..]");
    EXPECT_EQ(first->GetKey(), "[0]");
    EXPECT_EQ(second->GetPath(), "Players[1]");
    EXPECT_EQ(root.GetValue("Players[1]"), "South");
    EXPECT_EQ(root.FindNode("players[01]"), nullptr);  // not how an index is written
    EXPECT_EQ(root.FindNode("players[2]"), nullptr);

    // An index into an element that exists creates children under it.
    root.SetPath("Players[0].Seat", "1");
    EXPECT_EQ(root.GetValue("players[0].seat"), "1");
    EXPECT_EQ(root.FindNode("players[0].seat")->GetPath(), "Players[0].Seat");
}

TEST(KeyValueTree, ManyChildrenKeepFirstMatchAndFollowRemovals)
{
    TQZKeyValue root;
    for (int i = 0; i < 40; ++i) root.SetPath("Key" + std::to_string(i), std::to_string(i));
    // A second node of an existing name: lookups still find the first.
    TQZKeyValue* twin = TQZKeyValue::Create("key7", "twin", &root);
    EXPECT_EQ(root.GetValue("KEY7"), "7");
    EXPECT_EQ(root.GetValue("key39"), "39");
    // DeletePath frees only the first match, after which the twin is what the name finds and the
    // count is back to 40.
    ASSERT_TRUE(root.DeletePath("key7"));
    EXPECT_EQ(root.FindChild("key7"), twin);
    EXPECT_EQ(root.ChildCount(), 40);
    // GetChild counts from 0 here: index 7 held Key7, so Key8 has moved into it. Indices 40 and -1
    // are out of range and give null.
    EXPECT_EQ(root.GetChild(7)->Name(), "Key8");
    EXPECT_EQ(root.GetChild(40), nullptr);
    EXPECT_EQ(root.GetChild(-1), nullptr);
}

// ---------------------------------------------------------------- values and changes
TEST(KeyValueTree, SetValueMarksAncestorsAndCallsNearestHandler)
{
    TQZKeyValue root;
    // Created empty by GetNode before Video.Mode exists under it.
    TQZKeyValue* video = root.GetNode("Video");
    TQZKeyValue* mode = root.SetPath("Video.Mode", "1");
    mode->SetModified(false);
    EXPECT_FALSE(video->modified);
    ChangeLog rootLog, videoLog;
    root.onChange = MakeMethod<&ChangeLog::Changed>(&rootLog);
    video->onChange = MakeMethod<&ChangeLog::Changed>(&videoLog);

    // Setting a value marks the node and every ancestor modified. Only the nearest onChange,
    // searching upward from the node, is called: Video's, so the root's handler stays silent.
    mode->SetValue("2");
    EXPECT_TRUE(mode->modified);
    EXPECT_TRUE(video->modified);
    EXPECT_TRUE(root.modified);
    EXPECT_EQ(videoLog.seen, std::vector<std::string>{"Video.Mode=2"});
    EXPECT_TRUE(rootLog.seen.empty());

    // Audio has no handler of its own, so the root's handler receives this change.
    root.SetPath("Audio.Volume", "5");
    EXPECT_EQ(rootLog.seen, std::vector<std::string>{"Audio.Volume=5"});

    // The same text again is no change at all.
    root.SetModified(false);
    mode->SetValue("2");
    EXPECT_FALSE(root.modified);
    EXPECT_EQ(videoLog.seen.size(), 1u);
}

TEST(KeyValueTree, OverwriteFalseFillsOnlyEmptyValues)
{
    TQZKeyValue root;
    root.SetPath("A", "user");
    root.SetPath("B", "");
    // Turning overwrite off reaches the existing children as well; from then on, SetPath only
    // fills values that are empty.
    root.SetOverwrite(false);
    EXPECT_FALSE(root.FindChild("a")->overwrite);
    // A keeps "user"; B was empty and takes the default.
    root.SetPath("A", "default");
    root.SetPath("B", "default");
    root.SetPath("C", "default");  // a new node takes its parent's flag
    EXPECT_EQ(root.GetValue("A"), "user");
    EXPECT_EQ(root.GetValue("B"), "default");
    EXPECT_EQ(root.GetValue("C"), "default");
    EXPECT_FALSE(root.FindChild("C")->overwrite);
}

TEST(KeyValueTree, TypedAccessors)
{
    TQZKeyValue root;
    struct IntCase {
        const char* text;
        int32_t value;
    };
    // The whole text must be a number: "12a" gives 0, as do empty text and a missing path.
    for (const IntCase& c : {IntCase{"12", 12}, IntCase{"-7", -7}, IntCase{"12a", 0}, IntCase{"", 0}}) {
        root.SetPath("N", c.text);
        EXPECT_EQ(root.GetInt("N"), c.value) << c.text;
    }
    EXPECT_EQ(root.GetInt("Missing"), 0);

    struct BoolCase {
        const char* text;
        bool def, value;
    };
    // "true", "False" and "t" are recognised; text that is not recognised, such as "Yes", gives
    // back the default passed in.
    for (const BoolCase& c : {BoolCase{"true", false, true}, BoolCase{"False", true, false},
                              BoolCase{"t", false, true}, BoolCase{"Yes", true, true}, BoolCase{"Yes", false, false}}) {
        root.SetPath("B", c.text);
        EXPECT_EQ(root.GetBool("B", c.def), c.value) << c.text;
    }
    EXPECT_TRUE(root.GetBool("Missing", true));

    // Setters store text: booleans as true or false, integers in decimal, and points as [x,y] with
    // no blanks.
    root.SetBool("Flag", true);
    root.SetInt("Count", -42);
    root.SetPoint("Pos", {12, -3});
    EXPECT_EQ(root.GetValue("Flag"), "true");
    EXPECT_EQ(root.GetValue("Count"), "-42");
    EXPECT_EQ(root.GetValue("Pos"), "[12,-3]");
    EXPECT_EQ(root.GetPoint("Pos"), (TQZPoint{12, -3}));
    EXPECT_EQ(root.GetPoint("Missing"), (TQZPoint{0, 0}));

    // Getters never create what they do not find.
    EXPECT_FALSE(root.HasPath("Missing"));
    // Even a path two levels under a missing node creates nothing.
    EXPECT_EQ(root.GetString("Missing.Deeper"), "");
    EXPECT_FALSE(root.HasPath("Missing"));
}

TEST(KeyValueTree, Bytes)
{
    TQZKeyValue root;
    TQZMemory memory(2);
    memory.SetByte(0, 0x0A);
    memory.SetByte(1, 0xFF);
    // Bytes are written as 0x followed by two upper-case hex digits per byte: 0x0A, 0xFF gives
    // "0x0AFF".
    root.SetBytes("Blob", memory);
    EXPECT_EQ(root.GetValue("Blob"), "0x0AFF");
    auto back = root.GetBytes("Blob");
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->Size(), 2);
    EXPECT_EQ(back->GetByte(0), 0x0A);
    EXPECT_EQ(back->GetByte(1), 0xFF);

    struct Case {
        const char* text;
        std::vector<uint8_t> bytes;  // empty: no memory at all
    };
    // Text without a lower-case 0x prefix, or with fewer than two digits after it, gives no
    // memory; a pair that is not hex reads as 0, as in "0xzz01".
    const Case cases[] = {
        {"0x1", {}},          {"0X0A", {}},   {"", {}},   {"ab12", {}},
        {"0xzz01", {0, 1}},   {"0xff0", {0xFF}},  // a half byte at the end is dropped
    };
    for (const Case& c : cases) {
        root.SetPath("Blob", c.text);
        auto m = root.GetBytes("Blob");
        if (c.bytes.empty()) {
            EXPECT_EQ(m, nullptr) << c.text;
            continue;
        }
        ASSERT_NE(m, nullptr) << c.text;
        EXPECT_EQ(std::vector<uint8_t>(m->Data(), m->Data() + m->Size()), c.bytes) << c.text;
    }
    EXPECT_EQ(root.GetBytes("Missing"), nullptr);
}

TEST(KeyValueTree, FindChildWhere)
{
    // Three objects whose IDs differ only in case; the third has a comma inside a quoted title.
    auto pages = TQZKeyValue::CreateFromText(
        R"([ {"ID": "intro", "Page": 1}, {"ID": "Intro", "Page": 2}, {"ID": "intro", "Page": 2, "Title": "a, b"} ])");
    struct Case {
        const char* criteria;
        bool caseSensitive;
        int expected;  // index of the child, -1 none
    };
    // Keys match regardless of case even when values must match exactly. With case ignored,
    // "Intro" at index 1 wins because it comes first. Unquoted values and blanks after commas are
    // accepted, a quoted value may hold a comma, and empty criteria match the first child.
    const Case cases[] = {
        {R"(ID="intro",Page=2)", true, 2},
        {R"(ID="intro",Page=2)", false, 1},
        {"id=intro, page=1", true, 0},
        {R"(Title="a, b")", true, 2},
        {"ID=outro", false, -1},
        {"", true, 0},
    };
    for (const Case& c : cases) {
        TQZKeyValue* found = pages->FindChildWhere(c.criteria, c.caseSensitive);
        EXPECT_EQ(found, c.expected < 0 ? nullptr : pages->GetChild(c.expected)) << c.criteria;
    }
}

// ---------------------------------------------------------------- ownership
TEST(KeyValueTree, FreeingUnlinksAndClearFreesSubtree)
{
    TQZKeyValue root;
    root.SetPath("A.B.C", "1");
    root.SetPath("A.D", "2");
    TQZKeyValue* a = root.FindChild("A");

    // RemoveChild hands the node back with its parent cleared, so its path is now just its own
    // name.
    std::unique_ptr<TQZKeyValue> b = a->RemoveChild(a->FindChild("B"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Parent(), nullptr);
    EXPECT_EQ(b->GetPath(), "B");
    EXPECT_EQ(a->ChildCount(), 1);
    EXPECT_EQ(a->RemoveChild(b.get()), nullptr);  // no longer a child

    // Back under another parent, then freed through its path.
    TQZKeyValue* moved = root.AddChild(std::move(b));
    EXPECT_EQ(moved->GetPath(), "B");
    EXPECT_EQ(root.GetValue("B.C"), "1");
    root.SetModified(false);
    // Deleting by path marks the parent modified. A second delete finds nothing, and the empty
    // path, the root, cannot be deleted.
    EXPECT_TRUE(root.DeletePath("b"));
    EXPECT_TRUE(root.modified);
    EXPECT_FALSE(root.DeletePath("b"));
    EXPECT_FALSE(root.DeletePath(""));
    EXPECT_EQ(root.ChildCount(), 1);

    root.SetModified(true);
    // Clear frees A's subtree and gives back the list's storage, but A itself stays in the tree.
    a->Clear();
    EXPECT_EQ(a->ChildCount(), 0);
    EXPECT_TRUE(a->Children().empty());
    EXPECT_EQ(a->Children().capacity(), 0u);  // the list itself is given back
    EXPECT_FALSE(root.modified);
    EXPECT_FALSE(root.HasPath("A.D"));
    EXPECT_TRUE(root.HasPath("A"));
}

// Records its name as it is freed, and whether it still had a parent then.
class TTracedNode : public TQZKeyValue {
public:
    // The destructor logs before TQZKeyValue's own destructor runs, so Parent() shows whether the
    // node was still linked when its freeing began.
    TTracedNode(std::string_view name, std::vector<std::string>& log) : TQZKeyValue(name), log_(log) {}
    ~TTracedNode() override { log_.push_back(Name() + (Parent() ? " linked" : "")); }

private:
    std::vector<std::string>& log_;
};

TEST(KeyValueTree, ChildrenAreFreedLastFirstAndAFreedChildLeavesItsParent)
{
    std::vector<std::string> log;
    TQZKeyValue root;
    TQZKeyValue* list = root.GetNode("List");
    for (const char* name : {"A", "B", "C", "D"}) list->AddChild(std::make_unique<TTracedNode>(name, log));

    // Freed while still a child: the parent's list closes over the gap.
    std::unique_ptr<TQZKeyValue>(list->FindChild("B")).reset();
    EXPECT_EQ(log, (std::vector<std::string>{"B linked"}));
    ASSERT_EQ(list->ChildCount(), 3);
    EXPECT_EQ(list->GetChild(1)->Name(), "C");
    EXPECT_EQ(list->GetChild(3), nullptr);

    // Freed with the parent: last first, each already unlinked.
    log.clear();
    // Clearing the root frees List, which frees its children from last to first, each one unlinked
    // before it is freed.
    root.Clear();
    EXPECT_EQ(log, (std::vector<std::string>{"D", "C", "A"}));
    EXPECT_EQ(root.ChildCount(), 0);
}

// ---------------------------------------------------------------- path="value" lines
TEST(KeyValueLines, ReadsOnlyWellFormedLines)
{
    vqtest::TempDir dir;
    // The lines reader takes a key, =, and one quoted value. Blanks around the key, the = and the
    // value are trimmed, and CR, LF or CRLF end a line. Lines without quotes, with a third quote,
    // with no = or no key, and comments are skipped.
    vqtest::WriteFile(dir.File("Default.cfg"),
                      "// comment=\"no\"\r\n"
                      "  audio.volume  =  \"80\"  \r\n"
                      "Video.Mode=\"2\"\n"
                      "NoQuotes=5\r"
                      "Three=\"a\"b\"\r\n"
                      "NoEquals \"x\"\r\n"
                      "=\"nokey\"\r\n"
                      "Name=\"with = and blanks \"\r\n"
                      "List[0].Name=\"first\"\r\n"
                      "x\r\n");
    TQZKeyValue root;
    ASSERT_TRUE(root.LoadFromFile(dir.File("Default.cfg"), KVFORM_LINES, true));
    EXPECT_EQ(root.GetValue("Audio.Volume"), "80");
    EXPECT_EQ(root.GetValue("Video.Mode"), "2");
    EXPECT_EQ(root.GetValue("Name"), "with = and blanks ");
    EXPECT_EQ(root.GetValue("List[0].Name"), "first");
    for (const char* absent : {"// comment", "Comment", "NoQuotes", "Three", "NoEquals"})
        EXPECT_FALSE(root.HasPath(absent)) << absent;
    EXPECT_EQ(root.GetValue(""), "");
    // Four children: Audio, Video, Name and List.
    EXPECT_EQ(root.ChildCount(), 4);

    // A path deeper than any reader follows is skipped, not built.
    std::string deep;
    // MAX_PARSE_DEPTH + 1 copies of "k." and a last k make a path two levels past the limit.
    for (int i = 0; i <= TQZKeyValue::MAX_PARSE_DEPTH; ++i) deep += "k.";
    root.ReadLines(deep + "k=\"1\"\nShallow=\"2\"");
    EXPECT_FALSE(root.HasPath("K"));
    EXPECT_EQ(root.GetValue("Shallow"), "2");
}

// One grammar for every key/value file: a line is taken whole or named as
// dropped; blank lines and notes are neither. The bounds stand beside the
// values just past them.
TEST(KeyValueLines, EachLineIsTakenWholeOrReportedDropped)
{
    // Each bound is paired with the first value past it. A name of MAX_LINE_KEY_NAME characters is
    // taken and one a character longer is not. levels8 has MAX_LINE_KEY_LEVELS parts, and adding
    // an index makes one more part, so an index counts as a level.
    const std::string name64(MAX_LINE_KEY_NAME, 'n'), name65(MAX_LINE_KEY_NAME + 1, 'n');
    std::string levels8 = "a", levels9;
    for (int32_t i = 1; i < MAX_LINE_KEY_LEVELS; ++i) levels8 += ".a";
    levels9 = levels8 + "[0]";
    const struct {
        std::string line;
        const char* key;  // nullptr: dropped
        const char* value;
    } quoted[] = {
        {"  audio.volume  =  \"80\"  ", "audio.volume", "80"},
        {"Name=\"with = and blanks \"", "Name", "with = and blanks "},
        {"Empty=\"\"", "Empty", ""},
        {"List[0].Name=\"first\"", "List[0].Name", "first"},
        {"[3]=\"element of a root array\"", "[3]", "element of a root array"},
        {"Grid[10][0]=\"x\"", "Grid[10][0]", "x"},
        {"Under_score-dash.9=\"v\"", "Under_score-dash.9", "v"},
        {name64 + "=\"v\"", name64.c_str(), "v"},
        {levels8 + "=\"v\"", levels8.c_str(), "v"},
        {name65 + "=\"v\"", nullptr, nullptr},
        {levels9 + "=\"v\"", nullptr, nullptr},
        {"a=x\"v\"y", nullptr, nullptr},  // text outside the quotes
        {"a=\"v\" // note", nullptr, nullptr},
        {"Key with blanks=\"v\"", nullptr, nullptr},
        {"k\x07y=\"v\"", nullptr, nullptr},
        {"a..b=\"v\"", nullptr, nullptr},
        {".a=\"v\"", nullptr, nullptr},
        {"a.=\"v\"", nullptr, nullptr},
        {"List[01]=\"v\"", nullptr, nullptr},
        {"List[0]Name=\"v\"", nullptr, nullptr},
        {"List[x]=\"v\"", nullptr, nullptr},
        {"List[0=\"v\"", nullptr, nullptr},
        {"NoQuotes=5", nullptr, nullptr},
        {"Three=\"a\"b\"", nullptr, nullptr},
        {"Open=\"v", nullptr, nullptr},
        {"NoEquals \"x\"", nullptr, nullptr},
        {"=\"nokey\"", nullptr, nullptr},
        {"x", nullptr, nullptr},
    };
    for (const auto& c : quoted) {
        SCOPED_TRACE(c.line);
        // Each line is placed third, after a note and a blank line, with a good line fourth.
        // Numbers count from 1 over every line, so a kept line reports 3 and Last always reports
        // 4. A bad line appears in dropped as 3, while the note and the blank line are in neither
        // list.
        const TKeyValueLines read = ReadKeyValueLines("// note\r\n\r\n" + c.line + "\r\nLast=\"1\"", TLineValue::Quoted);
        ASSERT_EQ(read.taken.size(), c.key ? 2u : 1u);
        EXPECT_EQ(read.dropped, c.key ? std::vector<int32_t>{} : std::vector<int32_t>{3});
        if (c.key) {
            EXPECT_EQ(read.taken[0].number, 3);
            EXPECT_EQ(read.taken[0].key, c.key);
            EXPECT_EQ(read.taken[0].value, c.value);
        }
        EXPECT_EQ(read.taken.back().number, 4);
    }

    // Bare values are the rest of the line; the key is the same grammar.
    const TKeyValueLines bare = ReadKeyValueLines("games_won = 12 \nempty=\nbad key=1\rx=\"q\"", TLineValue::Bare);
    ASSERT_EQ(bare.taken.size(), 3u);
    EXPECT_EQ(bare.taken[0].key, "games_won");
    EXPECT_EQ(bare.taken[0].value, "12");
    EXPECT_EQ(bare.taken[1].value, "");
    EXPECT_EQ(bare.taken[2].number, 4);
    EXPECT_EQ(bare.taken[2].value, "\"q\"");
    EXPECT_EQ(bare.dropped, std::vector<int32_t>{3});

    // Any line end counts one line; a byte order mark is no text.
    const TKeyValueLines ends = ReadKeyValueLines("\xEF\xBB\xBF" "a=\"1\"\r\rjunk\n\r\nb=\"2\"\rjunk", TLineValue::Quoted);
    ASSERT_EQ(ends.taken.size(), 2u);
    EXPECT_EQ(ends.taken[0].key, "a");
    EXPECT_EQ(ends.taken[1].number, 5);
    EXPECT_EQ(ends.dropped, (std::vector<int32_t>{3, 6}));

    TQZKeyValue root;
    EXPECT_EQ(root.ReadLines("A=\"1\"\r\nB = x\"2\"\r\n// C=\"3\"\r\nD.E=\"4\""), std::vector<int32_t>{2});
    EXPECT_EQ(root.GetValue("A"), "1");
    EXPECT_FALSE(root.HasPath("B"));
    EXPECT_EQ(root.GetValue("D.E"), "4");
}

// What the lines writer writes reads back whole, with nothing dropped, into
// a tree that writes the same text again: the nodes of settings, points,
// byte blocks and arrays. A node whose path no line can carry is left out.
TEST(KeyValueLines, WhatTheWriterWritesReadsBackWhole)
{
    TQZKeyValue root;
    root.SetPath("Audio.Volume", "60");
    root.SetPath("Video.Effects.TrumpPlay", "true");
    // A value holding quotes and a line break, which the writer must still fit on one line.
    root.SetPath("Game.Username", "Ann \"the\" Player\r\n2");
    root.SetPath("Game.Lastversion", "Version 1.90");
    root.SetPoint("Admin.Console.Position", {-3, 40});
    TQZMemory bytes(3);
    root.SetBytes("Window.Position", bytes);
    root.SetPath("Tutorials.Whatsnew", "2");
    root.SetPath("Tutorials.Tour-2_b", "1");
    root.SetPath("Blank.Value", "  padded  ");
    root.Put("List[..]", "a");
    root.Put("List[..]", "");
    root.SetPath("List[1].Name", "b");
    std::string deep = "D1";
    for (int32_t i = 2; i <= MAX_LINE_KEY_LEVELS; ++i) deep += ".D" + std::to_string(i);
    // A path of exactly MAX_LINE_KEY_LEVELS parts, the most a line may carry.
    root.SetPath(deep, "deepest line");
    // No line carries these: each is left out, not written unreadable.
    root.SetPath("Tutorials.My tour", "3");
    root.SetPath(deep + ".Beyond", "9");
    root.SetPath(std::string(MAX_LINE_KEY_NAME + 1, 'k'), "long");
    root.SetPath("Caf\xC3\xA9", "accent");

    const std::string text = root.LinesText();
    // "kkkk" would match the over-long key, and "Caf" the one with an accented letter.
    for (const char* left : {"My tour", "Beyond", "kkkk", "Caf"}) EXPECT_EQ(text.find(left), std::string::npos) << left;
    TQZKeyValue back;
    // Nothing is dropped on reading, and the tree that was read writes the same text, so every
    // written line is one the reader takes.
    EXPECT_EQ(back.ReadLines(text), std::vector<int32_t>{});
    EXPECT_EQ(back.LinesText(), text);
    EXPECT_EQ(back.GetValue("Tutorials.Tour-2_b"), "1");
    EXPECT_EQ(back.GetValue(deep), "deepest line");
    EXPECT_EQ(back.GetValue("Blank.Value"), "  padded  ");
    EXPECT_EQ(back.GetPoint("Admin.Console.Position").x, -3);
    EXPECT_EQ(back.GetValue("List[1].Name"), "b");
}

TEST(KeyValueLines, DefaultsAfterUserValuesFillOnlyGaps)
{
    vqtest::TempDir dir;
    vqtest::WriteFile(dir.File("Settings.txt"), "Audio.Volume=\"30\"\r\nAudio.Muted=\"\"\r\n");
    vqtest::WriteFile(dir.File("Default.cfg"), "Audio.Volume=\"80\"\r\nAudio.Muted=\"false\"\r\nVideo.Mode=\"1\"\r\n");
    TQZKeyValue root;
    // Settings first with overwrite, then defaults without it: Volume keeps 30, Muted was empty
    // and takes false, and Video.Mode is new.
    ASSERT_TRUE(root.LoadFromFile(dir.File("Settings.txt"), KVFORM_LINES, true));
    ASSERT_TRUE(root.LoadFromFile(dir.File("Default.cfg"), KVFORM_LINES, false));
    EXPECT_EQ(root.GetValue("Audio.Volume"), "30");
    EXPECT_EQ(root.GetValue("Audio.Muted"), "false");
    EXPECT_EQ(root.GetValue("Video.Mode"), "1");
    EXPECT_TRUE(root.overwrite);  // the tree's own flag comes back
    // The children get the flag back as well.
    EXPECT_TRUE(root.FindChild("Audio")->overwrite);

    // A missing file fails and the values read earlier stay.
    EXPECT_FALSE(root.LoadFromFile(dir.File("Missing.txt"), KVFORM_LINES, true));
    EXPECT_EQ(root.GetValue("Audio.Volume"), "30");
}

TEST(KeyValueLines, WritesPreOrderInNormalForm)
{
    // The expected text shows parents written before their children, names in normal form and CRLF
    // after each line. A node with children and an empty value, such as Audio or List[1], gets no
    // line of its own, while the empty leaf Group.Child does. The array List is written with the
    // value "[..]".
    TQZKeyValue root;
    root.SetPath("audio.VOLUME", "80");
    root.SetPath("Video.Effects.trumpPlay", "true");
    root.Put("List[..]", "a");
    root.Put("List[..]", "");
    root.SetPath("List[1].Name", "b");
    root.SetPath("Group", "kept");
    root.SetPath("Group.Child", "");
    root.SetPath("Odd", "say \"hi\"\r\nBad=\"1\"");  // cannot be said in a line as it is
    root.SetPath("Eq=ual", "x");                     // would read back as another key

    vqtest::TempDir dir;
    ASSERT_TRUE(root.SaveToFile(dir.File("Settings.txt"), KVFORM_LINES));
    // Eq=ual is left out entirely. Odd's quotes become apostrophes and its CR LF two blanks, so no
    // line reads back as Bad.
    EXPECT_EQ(vqtest::ReadFile(dir.File("Settings.txt")),
              "Audio.Volume=\"80\"\r\n"
              "Video.Effects.Trumpplay=\"true\"\r\n"
              "List=\"[..]\"\r\n"
              "List[0]=\"a\"\r\n"
              "List[1].Name=\"b\"\r\n"
              "Group=\"kept\"\r\n"
              "Group.Child=\"\"\r\n"
              "Odd=\"say 'hi'  Bad='1'\"\r\n");
    // A successful save clears modified.
    EXPECT_FALSE(root.modified);

    TQZKeyValue back;
    ASSERT_TRUE(back.LoadFromFile(dir.File("Settings.txt"), KVFORM_LINES, true));
    EXPECT_EQ(back.GetValue("List[1].Name"), "b");
    EXPECT_EQ(back.GetValue("List[0]"), "a");
    EXPECT_EQ(back.GetValue("Group"), "kept");
    EXPECT_FALSE(back.HasPath("Bad"));
}

TEST(KeyValueFiles, FailedSaveIsReportedAndKeepsOldFile)
{
    vqtest::TempDir dir;
    TQZKeyValue root;
    root.SetPath("A", "1");
    // A missing folder fails and leaves modified set.
    EXPECT_FALSE(root.SaveToFile(dir.File("no/such/folder/x.txt"), KVFORM_JSON));
    EXPECT_TRUE(root.modified);

    // A folder in the way: the rename fails and nothing is left behind.
    std::filesystem::create_directory(dir.File("Busy"));
    EXPECT_FALSE(root.SaveToFile(dir.File("Busy"), KVFORM_LINES));
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("Busy")));

    vqtest::WriteFile(dir.File("Keep.txt"), "A=\"old\"\r\n");
    // An unknown form, 7, fails and leaves the old file as it was.
    EXPECT_FALSE(root.SaveToFile(dir.File("Keep.txt"), 7));  // no such form
    EXPECT_EQ(vqtest::ReadFile(dir.File("Keep.txt")), "A=\"old\"\r\n");
    ASSERT_TRUE(root.SaveToFile(dir.File("Keep.txt"), KVFORM_LINES));
    EXPECT_EQ(vqtest::ReadFile(dir.File("Keep.txt")), "A=\"1\"\r\n");
    EXPECT_FALSE(root.modified);

    // Only Keep.txt is a regular file, so the failed saves left no temporary file behind.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) files += entry.is_regular_file();
    EXPECT_EQ(files, 1);
}

// ---------------------------------------------------------------- JSON-like text
TEST(KeyValueJson, WriterLayout)
{
    TQZKeyValue root("scene");
    root.SetPath("Title", "Hi \"there\"");
    root.SetPath("Count", "007");
    root.SetPath("Version", "1.2.3");
    root.SetPath("Ratio", "-0.5");
    root.SetPath("On", "TRUE");
    root.SetPath("Pad", " 5");
    root.SetPath("Empty", "");
    root.Put("List[..]", "1");
    root.AddArrayElement("List", "")->SetPath("Name", "x");
    root.SetPath("Group", "gv");
    root.SetPath("Group.A", "b");

    // A named root opens with "__ancestor" and its normal-form name. A node with both a value and
    // children opens with "__value". Neither line is indented. Values that read as numbers or
    // booleans ("007", "-0.5", "TRUE") go unquoted, "1.2.3" and " 5" are quoted, and empty is
    // null. Arrays stay on one line until an element is an object, and members are indented two
    // blanks per level.
    EXPECT_EQ(root.ToText(false),
              "{\r\n"
              "\"__ancestor\": \"Scene\",\r\n"
              "  \"Title\": \"Hi \\\"there\\\"\",\r\n"
              "  \"Count\": 007,\r\n"
              "  \"Version\": \"1.2.3\",\r\n"
              "  \"Ratio\": -0.5,\r\n"
              "  \"On\": TRUE,\r\n"
              "  \"Pad\": \" 5\",\r\n"
              "  \"Empty\": null,\r\n"
              "  \"List\": [ 1,{\r\n"
              "      \"Name\": \"x\"\r\n"
              "    } ],\r\n"
              "  \"Group\": {\r\n"
              "\"__value\": \"gv\",\r\n"
              "    \"A\": \"b\"\r\n"
              "  }\r\n"
              "}");
    // Compact: blanks for line ends, closing braces still indented.
    EXPECT_EQ(root.FindChild("Group")->ToText(true), "\"Group\": { \"__value\": \"gv\", \"A\": \"b\"   }");
}

TEST(KeyValueJson, RoundTripKeepsValuesNamesAndShape)
{
    TQZKeyValue root("Scene");
    // Values that could be taken for syntax: quotes, backslashes, brackets, commas and colons, the
    // word null, a number with a leading zero, and empty text. Each must come back exactly.
    const char* values[] = {"say \"hi\"", "  blanks  kept ", "back\\slash\\", "}{ ][ ,:", "null", "007", ""};
    for (int i = 0; i < 7; ++i) root.SetPath("V" + std::to_string(i), values[i]);
    root.Put("Deep.List[..]", "a]");
    root.AddArrayElement("Deep.List", "")->SetPath("Name", "[x");
    root.SetPath("Deep", "own value");
    // A child named __ancestor below the top must stay a child.
    root.SetPath("Deep.__ancestor", "a child, not a name");

    for (bool compact : {false, true}) {
        TQZKeyValue back;
        EXPECT_TRUE(back.ParseText(root.ToText(compact)));
        EXPECT_EQ(back.Name(), "Scene");
        for (int i = 0; i < 7; ++i) EXPECT_EQ(back.GetValue("V" + std::to_string(i)), values[i]) << i;
        EXPECT_EQ(back.GetValue("Deep"), "own value");
        EXPECT_EQ(back.GetValue("Deep.__ancestor"), "a child, not a name");
        EXPECT_EQ(back.FindNode("Deep")->Name(), "Deep");
        EXPECT_EQ(back.GetValue("Deep.List[0]"), "a]");
        EXPECT_EQ(back.GetValue("Deep.List[1].Name"), "[x");
        EXPECT_TRUE(back.FindNode("deep.list")->IsArray());
        // Both forms parse to a tree that writes the same indented text.
        EXPECT_EQ(back.ToText(false), root.ToText(false));
    }
}

TEST(KeyValueJson, QuotedBracesDoNotEndContainers)
{
    // The contract text of a saved game holds an unmatched brace.
    const char* text = R"({
  "state": {
    "contract": "6 Spades }",
    "handswon": "{3,2}",
    "tricks": { "trick": { "[1]": "[AS, ]KH" } },
    "status": 5
  },
  "game_version": "Version 1.90"
})";
    TQZKeyValue root;
    EXPECT_TRUE(root.ParseText(text));
    EXPECT_EQ(root.GetValue("State.Contract"), "6 Spades }");
    EXPECT_EQ(root.GetValue("State.Handswon"), "{3,2}");
    EXPECT_EQ(root.GetValue("State.Tricks.Trick.[1]"), "[AS, ]KH");
    EXPECT_EQ(root.GetInt("State.Status"), 5);
    EXPECT_EQ(root.GetValue("Game_version"), "Version 1.90");
}

TEST(KeyValueJson, ReaderForms)
{
    TQZKeyValue root;
    // Forms beyond strict JSON: a dotted key makes a path, null gives a node with an empty value,
    // words and keys may go unquoted, and an empty key sets the node's own value.
    EXPECT_TRUE(root.ParseText(R"({ "a.b": 1, "n": null, "t": true, "list": [ , x, ], "nested": [ [1,2], [] ],
                                   "esc": "q\"\\", unquoted key: 3, "": "own",
                                   "g": { "__value": { "x": 1 }, "__ancestor": [ 2 ], "__value": "gv" },
                                   "a..c": { "d": 4 } })"));
    EXPECT_EQ(root.GetValue("A.B"), "1");
    EXPECT_TRUE(root.HasPath("N"));
    EXPECT_EQ(root.GetValue("N"), "");
    EXPECT_EQ(root.GetValue("T"), "true");
    // Two elements, with x second.
    ASSERT_EQ(root.FindChild("List")->ChildCount(), 2);
    EXPECT_EQ(root.GetValue("List[1]"), "x");
    EXPECT_EQ(root.GetValue("Nested[0][1]"), "2");
    EXPECT_TRUE(root.FindNode("Nested[1]")->IsArray());
    EXPECT_EQ(root.GetValue("Esc"), "q\"\\");
    EXPECT_EQ(root.GetValue("Unquotedkey"), "3");  // blanks outside strings go
    EXPECT_EQ(root.Value(), "own");
    // The reserved words before a container, or "__ancestor" below the top,
    // are keys of children.
    EXPECT_EQ(root.GetValue("G.__value.X"), "1");
    EXPECT_EQ(root.GetValue("G.__ancestor[0]"), "2");
    EXPECT_EQ(root.GetValue("G"), "gv");
    // "a..c" makes a path with an empty part, read back as A..C.
    EXPECT_EQ(root.GetValue("A..C.D"), "4");

    // Arrays in arrays are written without keys and read back.
    TQZKeyValue back;
    ASSERT_TRUE(back.ParseText(root.ToText(true)));
    EXPECT_EQ(back.GetValue("Nested[0][1]"), "2");
    EXPECT_EQ(back.FindNode("Nested")->ChildCount(), 2);
    EXPECT_EQ(back.GetValue("G.__value.X"), "1");
    EXPECT_EQ(back.GetValue("G.__ancestor[0]"), "2");
    // A child with an empty name is written with its empty key, so the text
    // still reads whole; the key names its parent, which takes its children.
    EXPECT_EQ(back.GetValue("A.C.D"), "4");
}

TEST(KeyValueJson, MalformedTextGivesPartialTree)
{
    struct Case {
        const char* text;
        const char* present;  // a path that parsed before the fault
        const char* absent;   // a path that did not
    };
    // Each text fails where the case says. The part before the fault is kept and the part after it
    // is not.
    const Case cases[] = {
        {R"({"a": 1, "b": "open)", "A", "B.X"},
        {R"({"a": 1, "b": {"c": 2)", "B.C", "D"},
        {R"({"a": 1, "b" 2})", "A", "B"},
        {R"({"a": 1, "b":)", "A", "C"},
        {R"({"a": [1, 2)", "A[1]", "A[2]"},
        {R"({"a": 1, "b": 2 "c": 3})", "B", "C"},
        {R"({"a": 1, "b": "x\)", "A", "C"},
        {R"({"a": 1, , "b": 2})", "A", "B"},
        {R"({"a": 1} trailing)", "A", "Trailing"},
    };
    for (const Case& c : cases) {
        TQZKeyValue root;
        EXPECT_FALSE(root.ParseText(c.text)) << c.text;
        EXPECT_TRUE(root.HasPath(c.present)) << c.text;
        EXPECT_FALSE(root.HasPath(c.absent)) << c.text;
    }
    for (const char* text : {"", "{", "[", "\"", "{\"", "]", "}", ":", "{:}", "[,", "\\"}) {
        TQZKeyValue root;
        (void)root.ParseText(text);  // must neither crash nor hang; the tree stays small
        EXPECT_LE(root.ChildCount(), 1) << text;
    }
}

TEST(KeyValueJson, NestingStopsAtLimit)
{
    // Exactly MAX_PARSE_DEPTH nested objects parse, and the deepest chain is that long; deeper
    // input fails, with the tree cut at the limit rather than grown further.
    const int limit = TQZKeyValue::MAX_PARSE_DEPTH;
    auto nested = [](int levels) {
        std::string text;
        for (int i = 0; i < levels; ++i) text += "{\"k\":";
        text += "1";
        for (int i = 0; i < levels; ++i) text += "}";
        return text;
    };
    auto deepest = [](const TQZKeyValue& root) {
        int depth = 0;
        // Follows first children only, counting links down from the root.
        for (const TQZKeyValue* n = &root; n->ChildCount() > 0; n = n->GetChild(0)) ++depth;
        return depth;
    };
    TQZKeyValue ok;
    EXPECT_TRUE(ok.ParseText(nested(limit)));
    EXPECT_EQ(deepest(ok), limit);

    TQZKeyValue deep;
    EXPECT_FALSE(deep.ParseText(nested(100000)));
    EXPECT_EQ(deepest(deep), limit);

    TQZKeyValue arrays;
    // 100000 open brackets, none closed, stop at the same limit.
    EXPECT_FALSE(arrays.ParseText(std::string(100000, '[')));
    EXPECT_EQ(deepest(arrays), limit);

    // A dotted key counts every level it would create.
    std::string longKey(2 * limit, '.');
    TQZKeyValue dotted;
    EXPECT_FALSE(dotted.ParseText("{\"a\": 1, \"" + longKey + "\": 2}"));
    // Only a is kept; the dotted key is refused whole.
    EXPECT_EQ(dotted.ChildCount(), 1);

    // Unkeyed members do not nest the tree but still count.
    std::string same;
    for (int i = 0; i < 100000; ++i) same += "{\"\":";
    TQZKeyValue flat;
    EXPECT_FALSE(flat.ParseText(same));
}

TEST(KeyValueJson, BytesAreCompactAndReadBack)
{
    TQZKeyValue session("samegameQar");
    session.SetPath("State.Prompt", "Your  turn, North");
    session.SetPath("State.Contract", "6 Spades }");
    session.SetPath("Name", "ends with \\");
    session.SetPath("Other", "a b");
    session.Put("State.Players[..]", "x y");
    // SaveToBytes writes the compact text with no blanks between tokens; blanks inside strings
    // stay, and the backslash is escaped.
    std::vector<uint8_t> bytes = session.SaveToBytes();
    std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text,
              R"({"__ancestor":"Samegameqar","State":{"Prompt":"Your  turn, North","Contract":"6 Spades }",)"
              R"("Players":["x y"]},"Name":"ends with \\","Other":"a b"})");

    TQZKeyValue received("savegameQar");
    // Loading takes the name from "__ancestor", replacing the receiver's own name.
    EXPECT_TRUE(received.LoadFromBytes(bytes));
    EXPECT_EQ(received.Name(), "Samegameqar");
    EXPECT_EQ(received.GetValue("State.Prompt"), "Your  turn, North");
    EXPECT_EQ(received.GetValue("Name"), "ends with \\");
    EXPECT_EQ(received.GetValue("Other"), "a b");
    EXPECT_EQ(received.GetValue("State.Players[0]"), "x y");

    TQZKeyValue empty;
    // No bytes at all load as success, with an empty tree.
    EXPECT_TRUE(empty.LoadFromBytes({}));
    EXPECT_EQ(empty.ChildCount(), 0);
}

TEST(KeyValueJson, FilesAndOverwrite)
{
    vqtest::TempDir dir;
    TQZKeyValue root;
    root.SetPath("Text", "line one\nline two");
    root.SetPath("Keep", "mine");
    ASSERT_TRUE(root.SaveToFile(dir.File("Savedgame.txt"), KVFORM_JSON));
    // The JSON file holds exactly the indented text.
    EXPECT_EQ(vqtest::ReadFile(dir.File("Savedgame.txt")), root.ToText(false));

    TQZKeyValue back;
    back.SetPath("Keep", "already");
    // Without overwrite, Keep stays "already"; the newline inside Text survives the file.
    ASSERT_TRUE(back.LoadFromFile(dir.File("Savedgame.txt"), KVFORM_JSON, false));
    EXPECT_EQ(back.GetValue("Text"), "line one\nline two");
    EXPECT_EQ(back.GetValue("Keep"), "already");
    EXPECT_TRUE(back.overwrite);

    EXPECT_FALSE(back.LoadFromFile(dir.File("Nothing.json"), KVFORM_JSON, true));

    // A byte order mark in front of either form is passed over.
    vqtest::WriteFile(dir.File("Marked.json"), "\xEF\xBB\xBF{\"Mark\": 1}");
    vqtest::WriteFile(dir.File("Marked.txt"), "\xEF\xBB\xBFLine=\"2\"\r\n");
    // The second load adds to the first without clearing it, so both values are present.
    TQZKeyValue marked;
    ASSERT_TRUE(marked.LoadFromFile(dir.File("Marked.json"), KVFORM_JSON, true));
    ASSERT_TRUE(marked.LoadFromFile(dir.File("Marked.txt"), KVFORM_LINES, true));
    EXPECT_EQ(marked.GetInt("Mark"), 1);
    EXPECT_EQ(marked.GetInt("Line"), 2);
    // CreateFromText on the same file's text gives the original values.
    auto fromText = TQZKeyValue::CreateFromText(vqtest::ReadFile(dir.File("Savedgame.txt")));
    EXPECT_EQ(fromText->GetValue("Keep"), "mine");
}

TEST(KeyValueJson, LeafAndArrayRootsReadBack)
{
    TQZKeyValue leaf("Named", "value with \"quote\"");
    TQZKeyValue leafBack;
    // A leaf root written alone reads back with its value, quotes included.
    EXPECT_TRUE(leafBack.ParseText(leaf.ToText(false)));
    EXPECT_EQ(leafBack.Value(), "value with \"quote\"");

    auto list = TQZKeyValue::CreateFromText("[ 1, 2, 3 ]");
    // An array root with plain elements is written on one line.
    EXPECT_EQ(list->ToText(false), "[ 1,2,3 ]");
    // A child leaf written alone carries its key.
    EXPECT_EQ(leaf.SetPath("Sub", "7")->ToText(false), "\"Sub\": 7");
}

}  // namespace

TEST(KeyValueTree, FloatsAreStoredAsTrimmedText)
{
    TQZKeyValue root;
    // Floats are stored as their shortest text: 1.5 as "1.5", and 2.0 as "2", with no point or
    // trailing zeros.
    root.SetFloat("Scale", 1.5f);
    root.SetFloat("Whole", 2.0f);
    EXPECT_EQ("1.5", root.GetValue("Scale"));
    EXPECT_EQ("2", root.GetValue("Whole"));
}
