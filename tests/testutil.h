// Shared test helpers: a temporary folder removed afterwards, and a scoped
// environment variable.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace vqtest {

class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vqtest.XXXXXX").string();
        if (char* p = ::mkdtemp(pattern.data())) path_ = p;
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // The folder with a trailing '/'.
    std::string Path() const { return path_ + "/"; }
    std::string File(const std::string& name) const { return Path() + name; }

private:
    std::string path_;
};

class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name)
    {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

using Bytes = std::vector<uint8_t>;

// A little-endian 32-bit value at a byte offset, the buffer grown as needed.
inline void PutLE32(Bytes& b, size_t at, uint32_t v)
{
    if (b.size() < at + 4) b.resize(at + 4);
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

inline uint32_t GetLE32(const Bytes& b, size_t at)
{
    uint32_t v = 0;
    for (int i = 0; i < 4 && at + size_t(i) < b.size(); ++i) v |= uint32_t(b[at + size_t(i)]) << (8 * i);
    return v;
}

inline void PutFloatLE(Bytes& b, size_t at, float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    PutLE32(b, at, v);
}

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream f(path, std::ios::binary);
    f << bytes;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Something other than the file the program expects at the path: "folder"
// (holding a file "inside"), "pipe", or "huge" (the bytes, then a sparse
// tail to 100 MiB that costs no disk).
inline bool MakeStrangeFile(const std::string& path, const std::string& kind, const std::string& bytes = "")
{
    std::filesystem::remove_all(path);
    if (kind == "folder") {
        std::filesystem::create_directories(path);
        WriteFile(path + "/inside", "mine");
        return true;
    }
    if (kind == "pipe") return ::mkfifo(path.c_str(), 0644) == 0;
    WriteFile(path, bytes);
    std::filesystem::resize_file(path, 100 << 20);
    return true;
}

// The first entry beside the path named "<its name>." and more: where the
// program kept it aside. Empty when there is none.
inline std::string KeptBeside(const std::string& path)
{
    const std::filesystem::path p(path);
    for (const auto& e : std::filesystem::directory_iterator(p.parent_path()))
        if (e.path().filename().string().rfind(p.filename().string() + ".", 0) == 0) return e.path();
    return std::string();
}

}  // namespace vqtest
