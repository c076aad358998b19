// A zlib inflate stream that ends itself, shared by the compressed picture readers.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstring>

#include "database/StreamUtils.h"

// Deflate cannot expand input by more than this factor (plus a little for the headers).
constexpr uint64_t MaxInflateRatio = 1032;

class TInflater {
  public:
    TInflater() {
        std::memset(&z_, 0, sizeof z_);
        if (inflateInit2(&z_, 15) != Z_OK) throw Exception("Zlib Error");
    }
    ~TInflater() { inflateEnd(&z_); }
    TInflater(const TInflater&) = delete;
    TInflater& operator=(const TInflater&) = delete;
    z_stream* operator->() { return &z_; }
    z_stream* get() { return &z_; }

  private:
    z_stream z_;
};
