/*
 * Grows and copies the in-memory streams, moves whole files between disk and memory, and codes the
 * packed integers and strings of the data files. The growing methods change data_ first, then call
 * Sync so that the base class reads from the buffer's new place, and set the position last. Packed
 * values hold 7 bits a byte, highest group first, with the top bit set on each byte but the last.
 */
#include "database/StreamUtils.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Files.h"

// Overwrites from the position on and extends the stream where needed; a position past the end
// leaves a zero-filled gap.
void TMemoryStream::Write(const void* buffer, size_t count) {
    if (count == 0) return;
    const uint64_t pos = Position();
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    if (pos == data_.size()) {
        data_.insert(data_.end(), bytes, bytes + count);
        Sync();
    } else {
        if (pos + count > data_.size()) {
            data_.resize(pos + count);
            Sync();
        }
        std::memcpy(data_.data() + pos, bytes, count);
    }
    SetPosition(pos + count);
}

void TMemoryStream::MoveOn(uint64_t at, size_t n) {
    const uint64_t pos = Position();
    if (pos + n > data_.size()) {
        data_.resize(pos + n);
        Sync();
    }
    // With at 1, position 4 and n 1, bytes 1 to 3 land on 2 to 4. The ranges may overlap, which
    // memmove allows.
    std::memmove(data_.data() + at + n, data_.data() + at, pos - at);
    SetPosition(pos + n);
}

void TMemoryStream::CopyFrom(TStream& source) {
    const uint64_t n = source.Remaining();
    // The source may be this stream: its bytes move when the buffer grows.
    std::vector<uint8_t> tmp(source.Cursor(), source.Cursor() + n);
    source.Skip(n);
    Write(tmp.data(), tmp.size());
}

void TMemoryStream::LoadFromFile(const std::string& path) {
    data_ = ReadFileBytes(path);
    Sync();
    SetPosition(0);
}

void TMemoryStream::SaveToFile(const std::string& path) const {
    WriteFileBytes(path, data_.data(), data_.size());
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    const int fd = Files::OpenRegularFile(path);
    std::FILE* f = fd < 0 ? nullptr : fdopen(fd, "rb");
    // Once fdopen succeeds, the FILE owns the descriptor and fclose closes it; until then it is
    // closed by hand.
    if (fd >= 0 && !f) close(fd);
    if (!f) throw EFOpenError("Cannot open file \"" + path + "\". " + std::strerror(errno));
    std::vector<uint8_t> bytes;
    // Room for the size the file has now, so that reading it does not move what it has read.
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        bytes.reserve(static_cast<size_t>(st.st_size));
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        bytes.insert(bytes.end(), buf, buf + n);
    // fread gives 0 at the end and on an error alike, so the error flag is read before fclose ends
    // the stream.
    bool failed = std::ferror(f);
    std::fclose(f);
    if (failed) throw EReadError();
    return bytes;
}

std::string WriteTemporaryName(const std::string& path) {
    return path + ".tmp";
}

void RemoveWriteLeftover(const std::string& path) {
    // unlink, not remove: a folder in its place is left for the write to fail on.
    unlink(WriteTemporaryName(path).c_str());
}

void WriteFileBytes(const std::string& path, const uint8_t* data, size_t size) {
    std::string tmp = WriteTemporaryName(path);
    // A leftover of an interrupted write, or a link planted there, is replaced and never followed.
    RemoveWriteLeftover(path);
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) throw EFOpenError("Cannot create file \"" + path + "\". " + std::strerror(errno));
    bool ok = true;
    while (ok && size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        // write may take only part of the bytes; 0 counts as a failure so that the loop ends.
        ok = n > 0;
        if (ok) {
            data += n;
            size -= static_cast<size_t>(n);
        }
    }
    // Flushed before the rename, so that the target's name does not pass to a file whose contents
    // are still unwritten.
    ok = ok && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    // The rename is tried only when every step before it went well; otherwise the target keeps its
    // old contents.
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        unlink(tmp.c_str());
        throw EWriteError("Stream write error");
    }
}

// The bytes 0x81 0x48 give 1 * 128 + 72 = 200. Bits beyond 32 are shifted out at the top. If the
// bytes run out before a last one, the position stays where it was.
int32_t ReadLongPackedInt(TStream& s) {
    const uint8_t* p = s.Cursor();
    const uint64_t left = s.Remaining();
    uint32_t v = 0;
    for (uint64_t i = 0; i < left; ++i) {
        const uint8_t b = p[i];
        v = (v << 7) | (b & 0x7F);
        if (!(b & 0x80)) {
            s.Skip(i + 1);
            return static_cast<int32_t>(v);
        }
    }
    throw EReadError();
}

std::string ReadPackedString(TStream& s) {
    uint32_t len = static_cast<uint32_t>(ReadPackedInt(s));
    if (len > s.Remaining()) throw EReadError();
    std::string str(reinterpret_cast<const char*>(s.Cursor()), len);
    s.Skip(len);
    return str;
}

// 127 takes 1 byte, 128 takes 2, and a negative value, counted as unsigned, takes 5.
int PackedIntSize(int32_t value) {
    uint32_t v = static_cast<uint32_t>(value);
    int n = 1;
    while (v >>= 7)
        ++n;
    return n;
}

void WritePackedInt(TStream& s, int32_t value, bool withCount) {
    uint32_t v = static_cast<uint32_t>(value);
    int n = PackedIntSize(value);
    // Room for the count byte and at most 5 value bytes. 200 gives 0x81 0x48, with a 2 before them
    // when withCount is set.
    uint8_t buf[6];
    int k = 0;
    if (withCount) buf[k++] = static_cast<uint8_t>(n);
    for (int i = n - 1; i >= 0; --i) {
        uint8_t b = (v >> (7 * i)) & 0x7F;
        if (i > 0) b |= 0x80;
        buf[k++] = b;
    }
    s.Write(buf, k);
}

void WritePackedString(TStream& s, const std::string& str) {
    WritePackedInt(s, static_cast<int32_t>(str.size()));
    s.Write(str.data(), str.size());
}
