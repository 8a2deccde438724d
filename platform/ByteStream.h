#pragma once
// Little-endian field encodings of the own binary files, over a byte buffer.
//
// Integers are two's complement little-endian, reals IEEE 754 binary64 little-endian, Booleans
// one byte (any non-zero byte reads as true). A reader never allocates more than the bytes that
// are left: a length or count that runs past the end is a ReadError.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

using Bytes = std::vector<uint8_t>;

/// A read past the end of the data, or a length or count that the data cannot hold.
class ReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Why a file could not be written, as far as the user can do something about it.
enum class WriteFailure {
    Other,             ///< nothing the user can mend: the message says what happened
    NoPermission,      ///< this user may not write into the folder
    ReadOnlyFile,      ///< the file is marked read-only
    ReadOnlyDisk,      ///< the disk (file system) is mounted read-only
    DiskFull,          ///< no room left on the disk for the file
    Locked,            ///< the file is locked against changes
    NoFolder,          ///< the folder does not exist
    FolderInTheWay,    ///< a folder of the file's name stands where the file goes
    TemporaryRemoved,  ///< the temporary file was removed before it took the file's place
};

/// A file that could not be written (the previous file stays as it was).
class WriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    WriteError(const std::string& what, WriteFailure reason)
        : std::runtime_error(what), Reason(reason) {}
    WriteFailure Reason = WriteFailure::Other;
};

/// Appends encoded fields to a growing byte buffer. A writer made with a sink hands its
/// bytes on to the sink whenever a chunk has gathered (and on Flush) instead of keeping them
/// all, so that a long file streams through a small buffer.
class ByteWriter {
public:
    using Sink = std::function<void(const uint8_t* data, size_t n)>;

    ByteWriter() = default;
    explicit ByteWriter(Sink sink, size_t chunk = size_t(1) << 20);

    void U8(uint8_t v) {
        buf_.push_back(v);
        if (sink_ && buf_.size() >= chunk_) Flush();
    }
    void I8(int8_t v) { U8(static_cast<uint8_t>(v)); }
    void Bool(bool v) { U8(v ? 1 : 0); }
    void U16(uint16_t v);
    void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
    void U32(uint32_t v);
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void I64(int64_t v);
    void F32(float v);
    void F64(double v);
    void Raw(const void* data, size_t n);
    void Raw(std::string_view s) { Raw(s.data(), s.size()); }
    void Raw(const Bytes& b) { Raw(b.data(), b.size()); }
    void Zeros(size_t n) {
        buf_.insert(buf_.end(), n, 0);
        if (sink_ && buf_.size() >= chunk_) Flush();
    }

    /// Makes room for n bytes in all, so that a long body is not copied as it grows.
    void Reserve(size_t n) { buf_.reserve(n); }

    /// Bytes written so far (with a sink, those handed on included).
    size_t Size() const { return flushed_ + buf_.size(); }
    /// The bytes not yet handed on (all of them without a sink).
    const Bytes& Data() const { return buf_; }
    Bytes Take() { return std::move(buf_); }
    /// Hands the gathered bytes on to the sink (nothing without one).
    void Flush();

    /// Overwrites 4 bytes at a position already written (for counts known afterwards); not
    /// at a position already handed on.
    void PatchI32(size_t pos, int32_t v);

private:
    Bytes buf_;
    Sink sink_;
    size_t chunk_ = 0;
    size_t flushed_ = 0;  // bytes handed on
};

/// Reads encoded fields from a byte range; throws ReadError past the end.
class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    explicit ByteReader(const Bytes& b) : ByteReader(b.data(), b.size()) {}
    explicit ByteReader(std::string_view s)
        : ByteReader(reinterpret_cast<const uint8_t*>(s.data()), s.size()) {}

    uint8_t U8();
    int8_t I8() { return static_cast<int8_t>(U8()); }
    bool Bool() { return U8() != 0; }
    uint16_t U16();
    int16_t I16() { return static_cast<int16_t>(U16()); }
    uint32_t U32();
    int32_t I32() { return static_cast<int32_t>(U32()); }
    int64_t I64();
    float F32();
    double F64();
    void Raw(void* out, size_t n);
    std::string RawString(size_t n);
    Bytes RawBytes(size_t n);
    /// The next n bytes where they lie (valid as long as the bytes read), stepped over: a long
    /// field read in place instead of copied first.
    const uint8_t* Take(size_t n);
    void Skip(size_t n);

    /// Reads an item count and checks that `itemSize` bytes per item are still there.
    /// A negative count is a ReadError.
    int32_t Count(size_t minItemSize);

    size_t Position() const { return pos_; }
    size_t Remaining() const { return size_ - pos_; }
    bool AtEnd() const { return pos_ >= size_; }

    /// Throws ReadError unless n more bytes are there.
    void Need(size_t n) const;

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};
