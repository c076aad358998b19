// Byte streams, read errors and the packed integer and string forms of the data files.
#pragma once

#include <cstdint>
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

class TStream {
  public:
    virtual ~TStream() = default;
    // Reads up to count bytes; returns how many were read.
    virtual size_t Read(void* buffer, size_t count) = 0;
    virtual void Write(const void* buffer, size_t count) = 0;
    virtual uint64_t Position() const = 0;
    virtual void SetPosition(uint64_t pos) = 0;
    virtual uint64_t Size() const = 0;

    uint64_t Remaining() const {
        uint64_t p = Position(), s = Size();
        return p < s ? s - p : 0;
    }
    // Reads exactly count bytes or raises EReadError.
    void ReadBuffer(void* buffer, size_t count);
    uint8_t ReadByte();
    void WriteByte(uint8_t b) { Write(&b, 1); }
};

class TMemoryStream : public TStream {
  public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<uint8_t> bytes) : data_(std::move(bytes)) {}

    size_t Read(void* buffer, size_t count) override;
    void Write(const void* buffer, size_t count) override;
    uint64_t Position() const override { return pos_; }
    void SetPosition(uint64_t pos) override { pos_ = pos; }
    uint64_t Size() const override { return data_.size(); }

    void Clear() {
        data_.clear();
        pos_ = 0;
    }
    const uint8_t* Data() const { return data_.data(); }
    const std::vector<uint8_t>& Bytes() const { return data_; }
    std::vector<uint8_t> TakeBytes() {
        pos_ = 0;
        return std::move(data_);
    }
    // Copies the rest of source from its position on.
    void CopyFrom(TStream& source);
    void LoadFromFile(const std::string& path);
    // Written to a temporary file beside the target and renamed over it.
    void SaveToFile(const std::string& path) const;

  private:
    std::vector<uint8_t> data_;
    uint64_t pos_ = 0;
};

// A file opened for reading, held whole in memory; the open error names the file.
class TFileStream : public TMemoryStream {
  public:
    explicit TFileStream(const std::string& path) { LoadFromFile(path); }
};

// Reads a whole file; raises EFOpenError naming the file when it cannot be read.
std::vector<uint8_t> ReadFileBytes(const std::string& path);
// Writes through a temporary file in the same folder, flushed and renamed over the target.
void WriteFileBytes(const std::string& path, const uint8_t* data, size_t size);

int32_t ReadPackedInt(TStream& s);
std::string ReadPackedString(TStream& s);
// withCount puts one byte with the number of value bytes first (an integer chunk's length).
void WritePackedInt(TStream& s, int32_t value, bool withCount = false);
void WritePackedString(TStream& s, const std::string& str);
// Number of bytes the packed form of value takes.
int PackedIntSize(int32_t value);
