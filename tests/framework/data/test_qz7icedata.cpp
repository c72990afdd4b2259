/*
 * Checks TQZIceData, a tree of nodes that each hold an id, an optional name, a data block and
 * children, against archive bytes built by hand. As the Ice helper writes them, a node is four
 * little-endian 32-bit words (flags carrying the magic, id, unpacked data size, child count). When
 * the name flag is set, a name length and the name follow. Then comes the data: raw, or a 4-byte
 * stream length and a zlib stream when the compressed flag is set. Then each child follows in
 * turn. The global operator new is replaced so that one test can bound what a load asks for at
 * once. The other tests cover round trips, when the writer compresses, child ids, name search,
 * stream reading, refusal of damaged input with the node left as it was, the nesting limit and
 * files.
 */
#include "qz7icedata.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <zlib.h>

// The largest single request made of operator new since the last reset: the
// peak a load costs is bounded by what it asks for at once. And how many
// requests of a mebibyte or more were made: data inflated in place takes one.
namespace {
// A test sets this to zero just before the load it measures; Allocate only ever raises it, so
// afterwards it holds the largest single request made since then.
std::atomic<size_t> largestAllocation{0};
// A test sets this to zero only after building its own input, so buffers made for that input are
// not counted.
std::atomic<int> largeAllocations{0};

// Shared by both replaced forms of operator new; like operator new, it must throw std::bad_alloc
// on failure and never return null.
void* Allocate(size_t n)
{
    size_t seen = largestAllocation.load();
    // On failure, compare_exchange_weak reloads seen with the current peak, so the loop ends once
    // the stored value is at least n, even when another thread raises it at the same time.
    while (n > seen && !largestAllocation.compare_exchange_weak(seen, n)) {
    }
    if (n >= (size_t(1) << 20)) ++largeAllocations;
    // A request for zero bytes is passed to malloc as one byte, so a successful zero-size new
    // still yields a distinct non-null pointer.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

// Replacing the global forms sends every allocation in the test program through Allocate,
// including those made inside TQZIceData.
void* operator new(size_t n) { return Allocate(n); }
void* operator new[](size_t n) { return Allocate(n); }
// Every delete form, sized or not, must hand the pointer to free, because Allocate got it from
// malloc; the size arguments are not needed.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace {

// The first header word is the magic with flag bits ORed in; these three are the plain, named and
// compressed forms that the hand-made archives use.
constexpr uint32_t kMagic = QZICE_MAGIC;
constexpr uint32_t kNamed = QZICE_MAGIC | QZICE_FLAG_NAME;
constexpr uint32_t kPacked = QZICE_MAGIC | QZICE_FLAG_COMPRESSED;

// Hand-made archive bytes.
struct Ice {
    std::string bytes;
    Ice& U32(uint32_t v)
    {
        // Least significant byte first: 0x01020304 becomes the bytes 04 03 02 01.
        for (int i = 0; i < 4; ++i) bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
        return *this;
    }
    Ice& Raw(const std::string& s)
    {
        bytes += s;
        return *this;
    }
    Ice& Head(uint32_t flags, uint32_t id, uint32_t size, uint32_t count)
    {
        return U32(flags).U32(id).U32(size).U32(count);
    }
};

// One-shot zlib at the default level: compressBound sizes the buffer for the worst case, compress2
// sets n to the length written, and the resize keeps just that. Tests compare the writer's stream
// with this, byte for byte.
std::string Zlib(const std::string& data)
{
    uLongf n = compressBound(static_cast<uLong>(data.size()));
    std::string out(n, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(data.data()),
              static_cast<uLong>(data.size()), Z_DEFAULT_COMPRESSION);
    out.resize(n);
    return out;
}

// A fixed seed gives the same bytes on every call, so a value can be rebuilt later for comparison;
// bytes like these barely compress.
std::string RandomBytes(size_t n, uint32_t seed)
{
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(gen() & 0xFF);
    return s;
}

// words[(i * 7 + i / 3) % 7] reduces to words[(i / 3) % 7], because i * 7 is a multiple of 7. Each
// word therefore comes three times in a row, "trump trump trump bid bid bid ...", which compresses
// well. The final resize cuts the last word so the size is exactly n.
std::string TextLike(size_t n)
{
    static const char* words[] = {"trump ", "bid ", "seven ", "hearts ", "kitty ", "joker ", "misere "};
    std::string s;
    for (size_t i = 0; s.size() < n; ++i) s += words[(i * 7 + i / 3) % 7];
    s.resize(n);
    return s;
}

std::string DataOf(const TQZIceData& node)
{
    return node.Data().AsString();
}

bool Load(TQZIceData& node, const std::string& bytes)
{
    return node.LoadFromBytes(bytes.data(), static_cast<int64_t>(bytes.size()));
}

// A failed save is flagged through EXPECT_TRUE, but whatever is in out is still returned, so the
// test goes on.
std::string Save(TQZIceData& node)
{
    std::vector<uint8_t> out;
    EXPECT_TRUE(node.SaveToBytes(out));
    return std::string(out.begin(), out.end());
}

// Returns the new child, so callers can name it or add nodes below it.
TQZIceData* AddText(TQZIceData& parent, uint32_t id, const std::string& text)
{
    return parent.AddChildBuffer(id, text.data(), static_cast<int32_t>(text.size()));
}

// ---------------------------------------------------------------- round trip
TEST(TQZIceDataTest, TreeRoundTripsThroughAFile)
{
    // The tree mixes a plain child, a compressed child that itself holds a child of random bytes,
    // and a child with no data, so each kind of node passes through the file.
    vqtest::TempDir dir;
    TQZIceData root;
    root.SetName("Textures");
    AddText(root, 1, "raw bytes")->SetName("first");
    TQZIceData* packed = AddText(root, 7, TextLike(5000));
    packed->SetCompressed(true);
    packed->SetName("packed");
    AddText(*packed, 3, RandomBytes(300, 1))->SetName("Backdrop.json");
    AddText(root, 2, "");
    ASSERT_TRUE(root.SaveToFile(dir.File("a.ice")));

    auto back = TQZIceData::CreateFromFile(dir.File("a.ice"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Name(), "Textures");
    ASSERT_EQ(back->ChildCount(), 3);
    // Child positions given to IdAt and GetChild start at 1 and follow the order of adding, not
    // the ids.
    EXPECT_EQ(back->IdAt(1), 1u);
    EXPECT_EQ(back->IdAt(2), 7u);
    EXPECT_EQ(back->IdAt(3), 2u);
    EXPECT_EQ(DataOf(*back->GetChild(1)), "raw bytes");
    TQZIceData* p = back->GetChildById(7);
    EXPECT_EQ(p->Parent(), back.get());
    EXPECT_TRUE(p->IsCompressed());
    // The header keeps the unpacked size, 5000, even though the node was written compressed.
    EXPECT_EQ(p->Header().dataSize, 5000);
    EXPECT_EQ(DataOf(*p), TextLike(5000));
    EXPECT_EQ(DataOf(*p->GetChild(1)), RandomBytes(300, 1));
    // FindByName reaches the grandchild, so its search goes below the direct children.
    EXPECT_EQ(back->FindByName("Backdrop.json"), p->GetChild(1));
    EXPECT_EQ(back->GetChildById(2)->Data().Size(), 0);
    // Written again, the same bytes come out.
    EXPECT_EQ(Save(*back), Save(root));
}

TEST(TQZIceDataTest, NodeLayoutIsLittleEndianWithOptionalNameAndData)
{
    TQZIceData root;
    root.SetId(0x01020304);
    ASSERT_EQ(QZRES_OK, root.Data().AssignBytes("xyz", 3));
    // With no name flag, the 16-byte header (magic, id, size 3, no children) is followed straight
    // by the three data bytes.
    EXPECT_EQ(Save(root), Ice().Head(kMagic, 0x01020304, 3, 0).Raw("xyz").bytes);

    root.SetName("nm");
    // With a name, the name length (2) and the name sit between the header and the data.
    EXPECT_EQ(Save(root), Ice().Head(kNamed, 0x01020304, 3, 0).U32(2).Raw("nm").Raw("xyz").bytes);

    // An empty name writes no name field and clears the flag.
    root.SetName("");
    AddText(root, 5, "c");
    // The child's header follows the parent's data directly, and the parent's child count is now
    // 1.
    EXPECT_EQ(Save(root), Ice().Head(kMagic, 0x01020304, 3, 1).Raw("xyz").Head(kMagic, 5, 1, 0).Raw("c").bytes);
}

// ---------------------------------------------------------------- compression
TEST(TQZIceDataTest, WriterCompressesOnlyWhenItPays)
{
    // ask is what SetCompressed is given, and packed is what the writer is expected to choose;
    // after saving, IsCompressed reports that choice.
    struct Case { const char* what; std::string data; bool ask; bool packed; };
    const Case cases[] = {
        {"31 bytes are never compressed", std::string(31, 'a'), true, false},
        {"32 zero bytes save too little", std::string(32, '\0'), true, false},
        {"compressible text", TextLike(1000), true, true},
        {"random bytes do not shrink", RandomBytes(1000, 2), true, false},
        {"not asked", TextLike(1000), false, false},
    };
    for (const Case& c : cases) {
        TQZIceData node;
        ASSERT_EQ(QZRES_OK, node.Data().AssignBytes(c.data.data(), static_cast<int32_t>(c.data.size())));
        node.SetCompressed(c.ask);
        std::string bytes = Save(node);
        EXPECT_EQ(node.IsCompressed(), c.packed) << c.what;
        std::string z = Zlib(c.data);
        // A packed node stores a 4-byte stream length and then the stream, while its header still
        // gives the unpacked size.
        std::string stored = c.packed ? Ice().U32(static_cast<uint32_t>(z.size())).Raw(z).bytes : c.data;
        uint32_t flags = c.packed ? kPacked : kMagic;
        EXPECT_EQ(bytes, Ice().Head(flags, 0, static_cast<uint32_t>(c.data.size()), 0).Raw(stored).bytes) << c.what;
        TQZIceData back;
        // Every case, packed or not, must read back to the original data.
        ASSERT_TRUE(Load(back, bytes)) << c.what;
        EXPECT_EQ(DataOf(back), c.data) << c.what;
    }
}

TEST(TQZIceDataTest, CompressionIsKeptOnlyWhenItSavesMoreThan32Bytes)
{
    // Random bytes followed by zeros: each added zero grows the data by one
    // byte and the stream by far less, so every saving is met on the way.
    std::string head = RandomBytes(200, 3);
    int checked = 0;
    for (int zeros = 0; zeros < 200; ++zeros) {
        std::string data = head + std::string(static_cast<size_t>(zeros), '\0');
        // The saving weighs only the stream against the data; the 4-byte length field is not
        // counted.
        int64_t saving = static_cast<int64_t>(data.size()) - static_cast<int64_t>(Zlib(data).size());
        if (saving != 32 && saving != 33) continue;
        TQZIceData node;
        ASSERT_EQ(QZRES_OK, node.Data().AssignBytes(data.data(), static_cast<int32_t>(data.size())));
        node.SetCompressed(true);
        std::string bytes = Save(node);
        // A saving of 33 bytes is kept; a saving of 32 is not.
        EXPECT_EQ(node.IsCompressed(), saving == 33) << "saving " << saving;
        // Packed: header 16 + length 4 + a stream 33 bytes shorter than the data, so 220 data
        // bytes give 16 + 4 + 187 = 207. Unpacked: 16 + the data.
        EXPECT_EQ(bytes.size(), saving == 33 ? 16 + 4 + data.size() - 33 : 16 + data.size());
        ++checked;
    }
    // At least two of the 200 sizes must land on a boundary saving, so the loop cannot pass
    // without checking anything.
    EXPECT_GE(checked, 2);
}

TEST(TQZIceDataTest, StoredStreamEqualsChunkedDeflation)
{
    // Files from elsewhere deflate 16384 bytes at a time; one pass must give
    // the very same bytes.
    std::string data = TextLike(100000) + RandomBytes(50000, 4) + TextLike(70000);
    // Zero-initialised, so zalloc, zfree and opaque are null and deflateInit uses zlib's own
    // allocator.
    z_stream zs{};
    ASSERT_EQ(deflateInit(&zs, Z_DEFAULT_COMPRESSION), Z_OK);
    std::string chunked;
    unsigned char out[16384];
    // Feeds 16384 input bytes per round, with Z_FINISH only on the last piece; 220000 bytes make
    // 14 pieces. The inner loop keeps draining while deflate fills the whole output buffer,
    // because a full buffer can mean more output is waiting.
    for (size_t at = 0; at < data.size() || zs.avail_in > 0;) {
        size_t n = std::min<size_t>(16384, data.size() - at);
        zs.next_in = reinterpret_cast<Bytef*>(data.data() + at);
        zs.avail_in = static_cast<uInt>(n);
        at += n;
        int flush = at == data.size() ? Z_FINISH : Z_NO_FLUSH;
        do {
            zs.next_out = out;
            zs.avail_out = sizeof out;
            deflate(&zs, flush);
            chunked.append(reinterpret_cast<char*>(out), sizeof out - zs.avail_out);
        } while (zs.avail_out == 0);
        if (flush == Z_FINISH) break;
    }
    deflateEnd(&zs);

    TQZIceData node;
    ASSERT_EQ(QZRES_OK, node.Data().AssignBytes(data.data(), static_cast<int32_t>(data.size())));
    node.SetCompressed(true);
    std::string bytes = Save(node);
    // Skipping the 16-byte header and the 4-byte stream length leaves only the stream.
    EXPECT_EQ(bytes.substr(20), chunked);
}

TEST(TQZIceDataTest, HighlyCompressedDataStillLoads)
{
    // Zeros deflate close to the format's limit ratio: must not be taken for a lie.
    std::string zeros(8 << 20, '\0');
    TQZIceData node;
    ASSERT_EQ(QZRES_OK, node.Data().AssignBytes(zeros.data(), static_cast<int32_t>(zeros.size())));
    node.SetCompressed(true);
    std::string bytes = Save(node);
    // 8 MiB of zeros at deflate's best ratio of about 1032 to 1 is roughly 8 KiB of stream, under
    // the 10000-byte bound.
    EXPECT_LT(bytes.size(), 10000u);
    TQZIceData back;
    ASSERT_TRUE(Load(back, bytes));
    EXPECT_EQ(back.Data().Size(), 8 << 20);
}

// ---------------------------------------------------------------- children
TEST(TQZIceDataTest, NextFreeIdIsTheSmallestUnusedFromOne)
{
    // The next free id is the smallest value from 1 upward that is not in use. The order ids were
    // added in does not matter, and id 0 blocks nothing, so {0, 1} gives 2.
    struct Case { std::vector<uint32_t> ids; uint32_t next; };
    const Case cases[] = {{{}, 1}, {{1, 2, 4}, 3}, {{4, 2, 1}, 3}, {{2, 3}, 1}, {{1, 2, 3}, 4}, {{0, 1}, 2}};
    for (const Case& c : cases) {
        TQZIceData node;
        for (uint32_t id : c.ids) AddText(node, id, "x");
        EXPECT_EQ(node.NextFreeId(), c.next);
    }
}

// Sets the caller's flag from its destructor, so a test can see when the tree frees it; the
// override requires TQZIceData's destructor to be virtual.
struct TrackedNode : TQZIceData {
    explicit TrackedNode(bool& freed) : freed_(freed) {}
    ~TrackedNode() override { freed_ = true; }
    bool& freed_;
};

TEST(TQZIceDataTest, AddingATakenIdFreesTheOldChildAndAppendsTheNewOne)
{
    TQZIceData root;
    bool freed = false;
    root.AddChild(1, std::make_unique<TrackedNode>(freed));
    AddText(root, 2, "two");
    // Id 1 is taken, so the old child is freed and the new one goes to the end; the order becomes
    // id 2, then id 1.
    TQZIceData* fresh = AddText(root, 1, "new one");
    EXPECT_TRUE(freed);
    ASSERT_EQ(root.ChildCount(), 2);
    EXPECT_EQ(root.GetChild(1)->GetId(), 2u);
    EXPECT_EQ(root.GetChild(2), fresh);
    EXPECT_EQ(fresh->Parent(), &root);
    // IndexOfId gives the 1-based position, or 0 for an id that is absent.
    EXPECT_EQ(root.IndexOfId(1), 2);
    EXPECT_EQ(root.IndexOfId(9), 0);

    freed = false;
    root.AddChild(3, std::make_unique<TrackedNode>(freed));
    EXPECT_TRUE(root.DeleteChild(3));
    EXPECT_TRUE(freed);
    // A second delete of the same id finds nothing and reports false.
    EXPECT_FALSE(root.DeleteChild(3));
    EXPECT_FALSE(root.HasChild(3));
}

TEST(TQZIceDataTest, ReadDataCopiesAtMostTheDataSize)
{
    TQZIceData root;
    ASSERT_EQ(QZRES_OK, root.Data().AssignBytes("own", 3));
    TQZMemory memory;
    ASSERT_EQ(QZRES_OK, memory.AssignBytes("child data", 10));
    root.AddChildMemory(4, memory);
    char buf[32] = {};
    // Only the 5 bytes asked for are copied, although the child holds 10.
    EXPECT_EQ(root.ReadData(4, buf, 5), QZRES_OK);
    EXPECT_EQ(std::string(buf, 5), "child");
    // A 32-byte buffer gets only the child's 10 bytes.
    EXPECT_EQ(root.ReadData(4, buf, 32), QZRES_OK);
    EXPECT_EQ(std::string(buf, 10), "child data");
    // Id 0 reads the node's own data rather than a child's.
    EXPECT_EQ(root.ReadData(0, buf, 32), QZRES_OK);
    EXPECT_EQ(std::string(buf, 3), "own");
    // An unknown id and a null buffer both fail.
    EXPECT_NE(root.ReadData(9, buf, 32), QZRES_OK);
    EXPECT_NE(root.ReadData(4, nullptr, 32), QZRES_OK);
}

TEST(TQZIceDataTest, NamesAreFoundExactlyAndDepthFirst)
{
    TQZIceData root;
    TQZIceData* a = AddText(root, 1, "");
    a->SetName("a");
    AddText(*a, 1, "")->SetName("deep");
    AddText(root, 2, "")->SetName("deep");
    AddText(root, 3, "")->SetName("Deep");
    // IdOfName gives 2, the direct child's id, while FindByName returns the deeper node under a,
    // which comes first depth-first. Names must match case exactly, and 0 means not found.
    EXPECT_EQ(root.IdOfName("deep"), 2u);
    EXPECT_EQ(root.IdOfName("Deep"), 3u);
    EXPECT_EQ(root.IdOfName("DEEP"), 0u);
    EXPECT_EQ(root.FindByName("deep"), a->GetChild(1));
    // The empty name matches the unnamed root itself before any child.
    EXPECT_EQ(root.FindByName(""), &root);
    EXPECT_EQ(root.FindByName("none"), nullptr);
}

TEST(TQZIceDataTest, ResetEmptiesTheNode)
{
    TQZIceData root;
    root.SetName("n");
    root.SetId(5);
    root.SetCompressed(true);
    AddText(root, 1, "c");
    ASSERT_EQ(QZRES_OK, root.Data().AssignBytes("data", 4));
    // The position is moved off 0 so that the reset can be seen to rewind it.
    root.DataStream()->SetPosition(3);
    root.Reset();
    // Reset drops the compressed flag and leaves only the magic.
    EXPECT_EQ(root.Header().flags, kMagic);
    EXPECT_EQ(root.GetId(), 0u);
    EXPECT_EQ(root.Name(), "");
    EXPECT_EQ(root.ChildCount(), 0);
    EXPECT_EQ(root.Data().Size(), 0);
    EXPECT_EQ(root.DataStream()->Position(), 0);
}

// ---------------------------------------------------------------- reading
TEST(TQZIceDataTest, LaterChildWithTheSameIdReplacesTheEarlierOne)
{
    // Three child records, the third reusing id 1.
    std::string bytes = Ice()
                            .Head(kMagic, 0, 0, 3)
                            .Head(kMagic, 1, 1, 0).Raw("a")
                            .Head(kMagic, 2, 1, 0).Raw("b")
                            .Head(kMagic, 1, 1, 0).Raw("c")
                            .bytes;
    TQZIceData root;
    ASSERT_TRUE(Load(root, bytes));
    // The later id 1 replaces the earlier one and goes to the end, so two children remain, b then
    // c, while the header read in still says 3.
    ASSERT_EQ(root.ChildCount(), 2);
    EXPECT_EQ(DataOf(*root.GetChild(1)), "b");
    EXPECT_EQ(DataOf(*root.GetChild(2)), "c");
    EXPECT_EQ(root.Header().childCount, 3);
}

// A stream that is neither of the framework's memory streams.
class PlainStream : public TQZStream {
public:
    explicit PlainStream(std::string bytes) : bytes_(std::move(bytes)) {}
    int64_t Read(void* destination, int64_t count) override
    {
        // Never reads past the end: at the end, or for a count of zero or less, it returns 0 and
        // leaves the position alone.
        int64_t n = std::min<int64_t>(count, Remaining());
        if (n <= 0) return 0;
        std::memcpy(destination, bytes_.data() + position_, static_cast<size_t>(n));
        position_ += n;
        return n;
    }
    int64_t Write(const void*, int64_t) override { return 0; }
    int64_t Size() const override { return static_cast<int64_t>(bytes_.size()); }
    void SetSize(int64_t) override {}

private:
    std::string bytes_;
};

TEST(TQZIceDataTest, NodesAreReadOneAfterAnotherFromAStream)
{
    // First node: 16-byte header plus 2 data bytes, 18 in all. Second node: named, so header,
    // 4-byte length and "n" add 21 more, 39 in all.
    std::string bytes = Ice().Head(kMagic, 1, 2, 0).Raw("ab").Head(kNamed, 2, 0, 0).U32(1).Raw("n").bytes;
    TQZBytesStream memoryStream(bytes.data(), bytes.size());
    PlainStream plainStream(bytes);
    for (TQZStream* stream : {static_cast<TQZStream*>(&memoryStream), static_cast<TQZStream*>(&plainStream)}) {
        TQZIceData node;
        // Each ReadNode consumes exactly one node and leaves the stream at the start of the next.
        ASSERT_TRUE(node.ReadNode(*stream));
        EXPECT_EQ(DataOf(node), "ab");
        EXPECT_EQ(stream->Position(), 18);
        ASSERT_TRUE(node.ReadNode(*stream));
        EXPECT_EQ(node.GetId(), 2u);
        EXPECT_EQ(node.Name(), "n");
        EXPECT_EQ(node.Data().Size(), 0);
        EXPECT_EQ(stream->Position(), static_cast<int64_t>(bytes.size()));
        // At the end nothing is read and nothing moves.
        EXPECT_FALSE(node.ReadNode(*stream));
        EXPECT_EQ(node.Name(), "n");
        EXPECT_EQ(stream->Position(), static_cast<int64_t>(bytes.size()));
    }
}

TEST(TQZIceDataTest, ANodeCanBeReadFromTheDataItIsAboutToReplace)
{
    TQZIceData inner;
    inner.SetName("inner");
    AddText(inner, 3, TextLike(100));
    std::string archive = Save(inner);

    TQZIceData root;
    AddText(root, 1, archive);
    // The first read draws on the stream of a child that the result replaces; the second draws on
    // the node's own data. The saved tree equals the archive, so the replacement lost nothing.
    ASSERT_TRUE(root.ReadNode(*root.GetChild(1)->DataStream()));
    EXPECT_EQ(root.Name(), "inner");
    ASSERT_EQ(root.ChildCount(), 1);
    EXPECT_EQ(DataOf(*root.GetChild(1)), TextLike(100));

    ASSERT_EQ(QZRES_OK, root.Data().AssignBytes(archive.data(), static_cast<int32_t>(archive.size())));
    ASSERT_TRUE(root.ReadNode(*root.DataStream()));
    EXPECT_EQ(Save(root), archive);
}

// levels nodes, each with one child, then a leaf: a chain levels links deep below the top node,
// all with id 1 and no data.
std::string Nested(int levels)
{
    Ice ice;
    for (int i = 0; i < levels; ++i) ice.Head(kMagic, 1, 0, 1);
    return ice.Head(kMagic, 1, 0, 0).bytes;
}

TEST(TQZIceDataTest, DamagedArchivesFailAndLeaveTheNodeAsItWas)
{
    std::string text = TextLike(2000);
    std::string z = Zlib(text);
    std::string corrupt = z;
    corrupt[z.size() / 2] = static_cast<char>(corrupt[z.size() / 2] ^ 0x55);
    corrupt[z.size() / 2 + 1] = static_cast<char>(corrupt[z.size() / 2 + 1] ^ 0x55);
    // Just below the largest signed 32-bit value, so it is positive when read signed but far more
    // than any case supplies. Sizes with the top bit set, such as 0xFFFFFFFF, are the ones the
    // cases call negative.
    const uint32_t big = 0x7FFFFFF0;
    struct Case { const char* what; std::string bytes; };
    const Case cases[] = {
        {"15 bytes", Ice().Head(kMagic, 0, 0, 0).bytes.substr(0, 15)},
        {"wrong magic", Ice().Head(0xED1D, 0, 0, 0).bytes},
        {"magic bytes swapped", Ice().Head(0x1CED, 0, 0, 0).bytes},
        {"name longer than the file", Ice().Head(kNamed, 0, 0, 0).U32(5).Raw("abcd").bytes},
        {"negative name length", Ice().Head(kNamed, 0, 0, 0).U32(0xFFFFFFFF).Raw("abcd").bytes},
        {"data longer than the file", Ice().Head(kMagic, 0, 5, 0).Raw("abcd").bytes},
        {"negative data size", Ice().Head(kMagic, 0, 0xFFFFFFFF, 0).bytes},
        {"huge raw data size", Ice().Head(kMagic, 0, big, 0).Raw("abcd").bytes},
        {"packed length past the end", Ice().Head(kPacked, 0, 2000, 0).U32(uint32_t(z.size() + 1)).Raw(z).bytes},
        {"packed length negative", Ice().Head(kPacked, 0, 2000, 0).U32(0x80000000).Raw(z).bytes},
        {"inflated size beyond any deflate ratio", Ice().Head(kPacked, 0, big, 0).U32(uint32_t(z.size())).Raw(z).bytes},
        {"stream ends before the data size", Ice().Head(kPacked, 0, 2001, 0).U32(uint32_t(z.size())).Raw(z).bytes},
        {"corrupt stream", Ice().Head(kPacked, 0, 2000, 0).U32(uint32_t(corrupt.size())).Raw(corrupt).bytes},
        {"truncated stream", Ice().Head(kPacked, 0, 2000, 0).U32(uint32_t(z.size() / 2)).Raw(z.substr(0, z.size() / 2)).bytes},
        {"more children than bytes", Ice().Head(kMagic, 0, 0, 2).Head(kMagic, 1, 0, 0).Raw(std::string(15, 'x')).bytes},
        {"huge child count", Ice().Head(kMagic, 0, 0, big).Head(kMagic, 1, 0, 0).bytes},
        {"negative child count", Ice().Head(kMagic, 0, 0, 0xFFFFFFFF).bytes},
        {"child with a wrong header", Ice().Head(kMagic, 0, 0, 2).Head(kMagic, 1, 0, 0).Head(0, 2, 0, 0).bytes},
        {"grandchild cut short", Ice().Head(kMagic, 0, 0, 1).Head(kMagic, 1, 0, 1).Head(kMagic, 1, 8, 0).Raw("1234").bytes},
        {"nested too deep", Nested(QZICE_MAX_DEPTH + 1)},
    };
    // Each case starts from a node with a name, data and a child, and a failed load must leave all
    // three as they were.
    for (const Case& c : cases) {
        TQZIceData node;
        node.SetName("kept");
        ASSERT_EQ(QZRES_OK, node.Data().AssignBytes("old", 3));
        AddText(node, 4, "child");
        EXPECT_FALSE(Load(node, c.bytes)) << c.what;
        EXPECT_EQ(node.Name(), "kept") << c.what;
        EXPECT_EQ(DataOf(node), "old") << c.what;
        ASSERT_EQ(node.ChildCount(), 1) << c.what;
        EXPECT_EQ(DataOf(*node.GetChild(1)), "child") << c.what;

        // The same bytes read through a stream must fail too and put the position back at 0.
        TQZBytesStream stream(c.bytes.data(), c.bytes.size());
        stream.SetPosition(0);
        EXPECT_FALSE(node.ReadNode(stream)) << c.what;
        EXPECT_EQ(stream.Position(), 0) << c.what;
        EXPECT_EQ(node.Name(), "kept") << c.what;
    }
}

TEST(TQZIceDataTest, DeepestAllowedNestingLoadsAndOneMoreIsNotWritten)
{
    TQZIceData root;
    // QZICE_MAX_DEPTH levels below the top node are allowed; following child 1 that many times
    // reaches the leaf.
    ASSERT_TRUE(Load(root, Nested(QZICE_MAX_DEPTH)));
    TQZIceData* leaf = &root;
    for (int i = 0; i < QZICE_MAX_DEPTH; ++i) leaf = leaf->GetChild(1);
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(Save(root), Nested(QZICE_MAX_DEPTH));

    // One more level below the leaf is past the limit, and the writer refuses it.
    AddText(*leaf, 1, "too deep");
    std::vector<uint8_t> out;
    EXPECT_FALSE(root.SaveToBytes(out));
}

TEST(TQZIceDataTest, InflationStopsOnceTheDataSizeHasArrived)
{
    std::string text = TextLike(2000);
    std::string z = Zlib(text);
    TQZIceData node;
    // The header claims 1500 of the stream's 2000 bytes. Inflation stops there and the load
    // succeeds with the first 1500, unlike a claim of more than the stream yields.
    ASSERT_TRUE(Load(node, Ice().Head(kPacked, 0, 1500, 0).U32(uint32_t(z.size())).Raw(z).bytes));
    EXPECT_EQ(DataOf(node), text.substr(0, 1500));
}

// A header may claim up to 1032 times its compressed bytes (deflate's best
// ratio): a claim past that is refused before anything of its size is asked
// for, and one within it costs no more than the claim (its pages only as the
// data fills them). Data that is there inflates in place: one buffer of its
// size, never a growing one copied on the way.
TEST(TQZIceDataTest, AClaimedSizeIsBoundedAndRealDataInflatesInPlace)
{
    std::string junk = RandomBytes(64 * 1024, 5);
    // About 1 MiB of text deflates to little. The 60 KiB of random bytes after it make the packed
    // size large enough that a 60 MiB claim stays within 1032 times it, yet the stream still runs
    // out near 1 MiB.
    std::string real = Zlib(TextLike(1 << 20)) + RandomBytes(60 * 1024, 6);  // 1 MiB, then junk
    constexpr uint32_t kMiB = 1 << 20;
    // mostAllocated is the largest single request allowed during a failing load: 256 KiB for the
    // claim past the ratio, where nothing of the claimed size may be asked for, and the claim
    // itself otherwise.
    struct Case {
        const char* what;
        std::string packed;
        uint32_t claimed;
        size_t mostAllocated;
    } cases[] = {
        {"64 KiB of junk claiming past the ratio", junk, 1032 * 64 * 1024 + 1, 256 * 1024},
        {"64 KiB of junk claiming 64 MiB", junk, 64 * kMiB, 64 * kMiB},
        {"a stream of 1 MiB claiming 60 MiB", real, 60 * kMiB, 60 * kMiB},
    };
    for (const Case& c : cases) {
        std::string bytes = Ice().Head(kPacked, 0, c.claimed, 0).U32(uint32_t(c.packed.size())).Raw(c.packed).bytes;
        TQZIceData node;
        largestAllocation = 0;
        // The first claim is over the ratio; the junk does not inflate to its claim; and the real
        // stream ends near 1 MiB, short of 60 MiB.
        EXPECT_FALSE(Load(node, bytes)) << c.what;
        EXPECT_LE(largestAllocation.load(), c.mostAllocated) << c.what;
    }
    // 3 MiB + 17 bytes is not a size a growing buffer would happen to reach, so the checks below
    // show the buffer was made at exactly the claimed size.
    std::string text = TextLike(3 * kMiB + 17), z = Zlib(text);
    std::string bytes = Ice().Head(kPacked, 0, uint32_t(text.size()), 0).U32(uint32_t(z.size())).Raw(z).bytes;
    TQZIceData node;
    largeAllocations = 0;
    largestAllocation = 0;
    ASSERT_TRUE(node.LoadFromBytes(bytes.data(), int64_t(bytes.size())));
    EXPECT_EQ(1, largeAllocations.load()) << "one buffer, filled in place";
    EXPECT_EQ(text.size(), largestAllocation.load());
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing two 3 MiB strings.
    EXPECT_TRUE(DataOf(node) == text);
}

// ---------------------------------------------------------------- files
TEST(TQZIceDataTest, FilesThatAreMissingShortOrForeignDoNotLoad)
{
    vqtest::TempDir dir;
    // Fifteen bytes is one short of a node header; the foreign file does not start with the magic;
    // the empty file holds nothing.
    vqtest::WriteFile(dir.File("short.ice"), Ice().Head(kMagic, 0, 0, 0).bytes.substr(0, 15));
    vqtest::WriteFile(dir.File("foreign.ice"), "PK\x03\x04 not an archive at all");
    vqtest::WriteFile(dir.File("empty.ice"), "");
    for (const char* name : {"missing.ice", "short.ice", "foreign.ice", "empty.ice"}) {
        // Each of the four fails both ways: CreateFromFile gives null and LoadFromFile gives
        // false.
        EXPECT_EQ(TQZIceData::CreateFromFile(dir.File(name)), nullptr) << name;
        TQZIceData node;
        EXPECT_FALSE(node.LoadFromFile(dir.File(name))) << name;
    }
}

TEST(TQZIceDataTest, FailedSaveReportsFalseAndKeepsTheOldFile)
{
    vqtest::TempDir dir;
    TQZIceData root;
    AddText(root, 1, "first");
    ASSERT_TRUE(root.SaveToFile(dir.File("a.ice")));
    std::string before = vqtest::ReadFile(dir.File("a.ice"));

    // A folder that does not exist makes the save fail.
    EXPECT_FALSE(root.SaveToFile(dir.File("no such folder/a.ice")));

    TQZIceData* leaf = &root;
    // Runs QZICE_MAX_DEPTH + 1 times, one level past what the writer takes.
    for (int i = 0; i <= QZICE_MAX_DEPTH; ++i) leaf = AddText(*leaf, 1, "x");
    EXPECT_FALSE(root.SaveToFile(dir.File("a.ice")));
    // The refused save left the earlier file byte for byte.
    EXPECT_EQ(vqtest::ReadFile(dir.File("a.ice")), before);
}

}  // namespace
