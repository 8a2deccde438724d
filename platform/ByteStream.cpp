/*
 * Encodes fields into a growing buffer and decodes them from a borrowed byte range, copying the
 * host's own bytes unchanged. A writer with a sink passes its buffer on once chunk_ bytes have
 * gathered; the remainder after the last field goes out only through Flush. The reader's methods
 * call Need before they touch data_ or move pos_. The functions at the end carry a reason for the
 * user along with a ReadError.
 */
#include "platform/ByteStream.h"

#include <bit>
#include <cstring>
#include <utility>

#include "platform/ReadErrorReason.h"

static_assert(std::endian::native == std::endian::little,
              "the field encodings assume a little-endian host");

namespace {

/// Appends one field of N bytes: a copy of known size, not a general insert (a long body is
/// millions of them).
template <size_t N>
void Append(Bytes& buf, const void* v) {
    // Kept as an offset, since resize may move the buffer.
    const size_t at = buf.size();
    buf.resize(at + N);
    std::memcpy(buf.data() + at, v, N);
}

/// Reads one field of N bytes at pos.
template <class T>
T Field(const uint8_t* data, size_t& pos) {
    T v;
    // A field may start at any offset, so it is copied and not read through a cast pointer that
    // could be misaligned.
    std::memcpy(&v, data + pos, sizeof(T));
    pos += sizeof(T);
    return v;
}

}  // namespace

void ByteWriter::U16(uint16_t v) {
    Append<2>(buf_, &v);
    // Checked after the whole field is in, so a field is never split between two sink calls; the
    // buffer may pass chunk_ by a few bytes.
    if (sink_ && buf_.size() >= chunk_) Flush();
}
void ByteWriter::U32(uint32_t v) {
    Append<4>(buf_, &v);
    if (sink_ && buf_.size() >= chunk_) Flush();
}
void ByteWriter::I64(int64_t v) {
    Append<8>(buf_, &v);
    if (sink_ && buf_.size() >= chunk_) Flush();
}
void ByteWriter::F32(float v) {
    Append<4>(buf_, &v);
    if (sink_ && buf_.size() >= chunk_) Flush();
}
void ByteWriter::F64(double v) {
    Append<8>(buf_, &v);
    if (sink_ && buf_.size() >= chunk_) Flush();
}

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
    // Counted and cleared only after the sink returns: if it throws, the bytes stay in the buffer.
    flushed_ += buf_.size();
    buf_.clear();
}

void ByteWriter::PatchI32(size_t pos, int32_t v) {
    // pos counts from the first byte ever written. With 100 bytes flushed, pos 104 becomes buffer
    // offset 4; the check comes first because the unsigned subtraction would wrap.
    if (pos < flushed_) throw std::out_of_range("PatchI32 at bytes already handed on");
    pos -= flushed_;
    if (pos + 4 > buf_.size()) throw std::out_of_range("PatchI32 past the end");
    std::memcpy(buf_.data() + pos, &v, 4);
}

void ByteReader::Need(size_t n) const {
    // pos_ never exceeds size_, so the subtraction cannot wrap, whereas pos_ + n could for a huge
    // n.
    if (n > size_ - pos_) throw ExplainedReadError("read beyond end of file", kFileShorterText);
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
    Need(sizeof(uint16_t));
    return Field<uint16_t>(data_, pos_);
}

uint32_t ByteReader::U32() {
    Need(sizeof(uint32_t));
    return Field<uint32_t>(data_, pos_);
}

int64_t ByteReader::I64() {
    Need(sizeof(int64_t));
    return Field<int64_t>(data_, pos_);
}

float ByteReader::F32() {
    Need(sizeof(float));
    return Field<float>(data_, pos_);
}

double ByteReader::F64() {
    Need(sizeof(double));
    return Field<double>(data_, pos_);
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

const uint8_t* ByteReader::Take(size_t n) {
    Need(n);
    const uint8_t* p = data_ + pos_;
    pos_ += n;
    return p;
}

void ByteReader::Skip(size_t n) {
    Need(n);
    pos_ += n;
}

int32_t ByteReader::Count(size_t minItemSize) {
    const int32_t n = I32();
    if (n < 0)
        throw ExplainedReadError("negative count",
                                 "Неверное число записей: " + std::to_string(n) + ".");
    // The product is taken in 64 bits: 1000000000 items of 8 bytes would wrap in 32. A minItemSize
    // of 0 skips this check. The message's ending follows Russian plurals: 21 takes the singular,
    // 11 does not.
    if (minItemSize > 0 && static_cast<uint64_t>(n) * minItemSize > Remaining())
        throw ExplainedReadError("count runs past the end of the file",
                                 "Файл короче, чем его содержимое: в нём нет места для " +
                                     std::to_string(n) +
                                     (n % 10 == 1 && n % 100 != 11 ? " записи." : " записей."));
    return n;
}

ExplainedReadError::ExplainedReadError(const std::string& what, std::string reason)
    : ReadError(what), reason_(std::move(reason)) {}

std::string ReadErrorReason(const ReadError& e) {
    // A plain ReadError gives null here and so an empty reason, which WithReadErrorReason takes as
    // a sign to return the message unchanged.
    const auto* explained = dynamic_cast<const ExplainedReadError*>(&e);
    return explained ? explained->Reason() : std::string();
}

std::string WithReadErrorReason(const std::string& message, const ReadError& error) {
    const std::string reason = ReadErrorReason(error);
    return reason.empty() ? message : message + "\n" + reason;
}
