#include "platform/ByteStream.h"

#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little,
              "the field encodings assume a little-endian host");

void ByteWriter::U16(uint16_t v) {
    Raw(&v, 2);
}
void ByteWriter::U32(uint32_t v) {
    Raw(&v, 4);
}
void ByteWriter::I64(int64_t v) {
    Raw(&v, 8);
}
void ByteWriter::F32(float v) {
    Raw(&v, 4);
}
void ByteWriter::F64(double v) {
    Raw(&v, 8);
}

void ByteWriter::Raw(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    buf_.insert(buf_.end(), p, p + n);
}

void ByteWriter::PatchI32(size_t pos, int32_t v) {
    if (pos + 4 > buf_.size()) throw std::out_of_range("PatchI32 past the end");
    std::memcpy(buf_.data() + pos, &v, 4);
}

void ByteReader::Need(size_t n) const {
    if (n > size_ - pos_) throw ReadError("read beyond end of file");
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

uint16_t ByteReader::U16() {
    uint16_t v;
    Raw(&v, 2);
    return v;
}

uint32_t ByteReader::U32() {
    uint32_t v;
    Raw(&v, 4);
    return v;
}

int64_t ByteReader::I64() {
    int64_t v;
    Raw(&v, 8);
    return v;
}

float ByteReader::F32() {
    float v;
    Raw(&v, 4);
    return v;
}

double ByteReader::F64() {
    double v;
    Raw(&v, 8);
    return v;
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
