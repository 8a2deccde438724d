#include "platform/ByteStream.h"

#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little,
              "the field encodings assume a little-endian host");

ByteWriter::ByteWriter(Sink sink, size_t chunk) : sink_(std::move(sink)), chunk_(chunk) {
    buf_.reserve(chunk_);
}

void ByteWriter::Raw(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    buf_.insert(buf_.end(), p, p + n);
    if (sink_ && buf_.size() >= chunk_) Flush();
}

void ByteWriter::Flush() {
    if (!sink_ || buf_.empty()) return;
    sink_(buf_.data(), buf_.size());
    flushed_ += buf_.size();
    buf_.clear();
}

void ByteWriter::PatchI32(size_t pos, int32_t v) {
    if (pos < flushed_) throw std::out_of_range("PatchI32 at bytes already handed on");
    pos -= flushed_;
    if (pos + 4 > buf_.size()) throw std::out_of_range("PatchI32 past the end");
    std::memcpy(buf_.data() + pos, &v, 4);
}

void ByteReader::Overrun() {
    throw ReadError("read beyond end of file");
}

void ByteReader::Raw(void* out, size_t n) {
    Need(n);
    if (n) std::memcpy(out, data_ + pos_, n);
    pos_ += n;
}

uint8_t ByteReader::U8() {
    Need(1);
    return data_[pos_++];
}

std::string ByteReader::RawString(size_t n) {
    Need(n);
    std::string s(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return s;
}

Bytes ByteReader::RawBytes(size_t n) {
    Need(n);
    Bytes b(data_ + pos_, data_ + pos_ + n);
    pos_ += n;
    return b;
}

void ByteReader::Skip(size_t n) {
    Need(n);
    pos_ += n;
}

int32_t ByteReader::Count(size_t minItemSize) {
    const int32_t n = I32();
    if (n < 0) throw ReadError("negative count");
    if (minItemSize > 0 && static_cast<uint64_t>(n) * minItemSize > Remaining())
        throw ReadError("count runs past the end of the file");
    return n;
}
