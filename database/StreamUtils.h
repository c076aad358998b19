// Byte streams, read errors and the packed integer and string forms of the data files.
#pragma once

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

// The general exception of the program; its message comes from the string table.
class Exception : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class EReadError : public Exception {
  public:
    EReadError() : Exception("Stream read error") {}
    using Exception::Exception;
};

class EWriteError : public Exception {
  public:
    using Exception::Exception;
};

class EFOpenError : public Exception {
  public:
    using Exception::Exception;
};

// A stream over bytes held in memory. Reading is not virtual: the readers of the data files decode
// straight from the bytes, with every length checked against what is left.
class TStream {
  public:
    virtual ~TStream() = default;
    // Reads up to count bytes; returns how many were read.
    size_t Read(void* buffer, size_t count) {
        const size_t n = count < Remaining() ? count : static_cast<size_t>(Remaining());
        if (n > 0) std::memcpy(buffer, data_ + pos_, n);
        pos_ += n;
        return n;
    }
    virtual void Write(const void* buffer, size_t count) = 0;
    // Moves the bytes from at up to the position on by n, growing the stream as writing them there
    // would; the position follows them.
    virtual void MoveOn(uint64_t at, size_t n) = 0;
    uint64_t Position() const { return pos_; }
    void SetPosition(uint64_t pos) { pos_ = pos; }
    uint64_t Size() const { return size_; }

    uint64_t Remaining() const { return pos_ < size_ ? size_ - pos_ : 0; }
    // Reads exactly count bytes or raises EReadError.
    void ReadBuffer(void* buffer, size_t count) {
        if (count > Remaining()) throw EReadError();
        if (count > 0) std::memcpy(buffer, data_ + pos_, count);
        pos_ += count;
    }
    uint8_t ReadByte() {
        if (pos_ >= size_) throw EReadError();
        return data_[pos_++];
    }
    void WriteByte(uint8_t b) { Write(&b, 1); }
    // The next Remaining() bytes, for reading in place; advance with Skip.
    const uint8_t* Cursor() const { return data_ + pos_; }
    // Moves on by n of the Remaining() bytes.
    void Skip(size_t n) { pos_ += n; }

  protected:
    // Set by the subclass whenever its bytes move or change size.
    void SetBytes(const uint8_t* data, uint64_t size) {
        data_ = data;
        size_ = size;
    }

  private:
    const uint8_t* data_ = nullptr;
    uint64_t size_ = 0;
    uint64_t pos_ = 0;
};

class TMemoryStream : public TStream {
  public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<uint8_t> bytes) : data_(std::move(bytes)) { Sync(); }
    TMemoryStream(const TMemoryStream&) = delete;
    TMemoryStream& operator=(const TMemoryStream&) = delete;

    void Write(const void* buffer, size_t count) override;
    void MoveOn(uint64_t at, size_t n) override;

    void Clear() {
        data_.clear();
        Sync();
        SetPosition(0);
    }
    const uint8_t* Data() const { return data_.data(); }
    const std::vector<uint8_t>& Bytes() const { return data_; }
    std::vector<uint8_t> TakeBytes() {
        std::vector<uint8_t> bytes = std::move(data_);
        data_.clear();
        Sync();
        SetPosition(0);
        return bytes;
    }
    // Copies the rest of source from its position on.
    void CopyFrom(TStream& source);
    void LoadFromFile(const std::string& path);
    // Written to a temporary file beside the target and renamed over it.
    void SaveToFile(const std::string& path) const;

  private:
    std::vector<uint8_t> data_;
    void Sync() { SetBytes(data_.data(), data_.size()); }
};

// Reads bytes that it does not own; they must outlive it.
class TReadStream : public TStream {
  public:
    TReadStream(const uint8_t* data, size_t size) { SetBytes(data, size); }
    void Write(const void*, size_t) override { throw EWriteError("Stream write error"); }
    void MoveOn(uint64_t, size_t) override { throw EWriteError("Stream write error"); }
};

// A file opened for reading, held whole in memory; the open error names the file.
class TFileStream : public TMemoryStream {
  public:
    explicit TFileStream(const std::string& path) { LoadFromFile(path); }
};

// Reads a whole file; raises EFOpenError naming the file when it cannot be read.
std::vector<uint8_t> ReadFileBytes(const std::string& path);
// Writes through a temporary file in the same folder, created anew (never through a link),
// flushed and renamed over the target.
void WriteFileBytes(const std::string& path, const uint8_t* data, size_t size);
// The temporary file that WriteFileBytes uses for path.
std::string WriteTemporaryName(const std::string& path);
// Removes the temporary file that a write to path interrupted by a kill has left.
void RemoveWriteLeftover(const std::string& path);

int32_t ReadLongPackedInt(TStream& s);
// Most packed integers of a file are one or two bytes. Always inline, so that every reader's copy is
// built as that reader is.
[[gnu::always_inline]] inline int32_t ReadPackedInt(TStream& s) {
    const uint64_t left = s.Remaining();
    const uint8_t* p = s.Cursor();
    if (left > 0 && p[0] < 0x80) {
        s.Skip(1);
        return p[0];
    }
    if (left > 1 && p[1] < 0x80) {
        s.Skip(2);
        return static_cast<int32_t>((p[0] & 0x7Fu) << 7 | p[1]);
    }
    return ReadLongPackedInt(s);
}
std::string ReadPackedString(TStream& s);
// withCount puts one byte with the number of value bytes first (an integer chunk's length).
void WritePackedInt(TStream& s, int32_t value, bool withCount = false);
void WritePackedString(TStream& s, const std::string& str);
// Number of bytes the packed form of value takes.
int PackedIntSize(int32_t value);
// Writes what body writes with its length before it, as a packed integer: the bytes go straight to
// s, and move on only when the length takes more than one byte.
template <class Body> void WriteWithLength(TStream& s, Body&& body) {
    const uint64_t lengthAt = s.Position();
    s.WriteByte(0);
    body();
    const uint64_t end = s.Position();
    const int32_t length = static_cast<int32_t>(end - lengthAt - 1);
    const int extra = PackedIntSize(length) - 1;
    if (extra > 0) s.MoveOn(lengthAt + 1, static_cast<size_t>(extra));
    s.SetPosition(lengthAt);
    WritePackedInt(s, length);
    s.SetPosition(end + static_cast<uint64_t>(extra));
}
