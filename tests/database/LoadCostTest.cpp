// What loading costs as files grow: time linear in the bytes, memory a fixed multiple of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>

#include "tests/support/DatabaseTestUtil.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

using namespace dbtest;

namespace {

size_t AllocatedBytes() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#endif
}

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A database whose table under chunk holds n empty records with the given ids.
Bytes EmptyRecords(int32_t chunk, int n, bool descending) {
    std::vector<std::pair<int32_t, Bytes>> items;
    items.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        items.push_back({descending ? n - i : i + 1, {0}});
    return DatabaseWith(chunk, ListOf(items));
}

TEST(LoadCost, DescendingIdsLoadInTimeLinearInTheirNumber) {
    // Four times the items may take about four times as long, never the sixteen of a quadratic load.
    constexpr int kSmall = 10000, kLarge = 4 * kSmall;
    const Bytes small = EmptyRecords(23, kSmall, true), large = EmptyRecords(23, kLarge, true);
    TOrvDataBase db;
    auto seconds = [&](const Bytes& bytes) {
        const double t0 = ThreadSeconds();
        LoadDatabase(db, bytes);
        return ThreadSeconds() - t0;
    };
    // Best of interleaved runs, so that both sizes see the same machine.
    double bestSmall = 1e9, bestLarge = 1e9;
    for (int run = 0; run < 3; ++run) {
        bestSmall = std::min(bestSmall, seconds(small));
        bestLarge = std::min(bestLarge, seconds(large));
    }
    ASSERT_EQ(DbSwitches->Count(), kLarge);
    EXPECT_EQ(DbSwitches->Items(0)->id, 1);
    EXPECT_EQ(DbSwitches->Items(kLarge - 1)->id, kLarge);
    EXPECT_LT(bestLarge / bestSmall, 8.0)
        << bestSmall << " s for " << kSmall << ", " << bestLarge << " s for " << kLarge;
}

// An empty record takes about 3 bytes of file. Most of the allowance goes to what every record holds
// inline (a hero's parameter curves alone are 1188 bytes); a default set of sub-records made per id
// would pass it many times over.
TEST(LoadCost, MemoryStaysAFixedMultipleOfTheFile) {
    struct Case {
        int32_t chunk;
        const char* table;
    };
    const Case cases[] = {
        {11, "heroes"},        {12, "skills"},         {13, "items"},
        {14, "monsters"},      {15, "monster groups"}, {16, "terrains"},
        {17, "attributes"},    {18, "conditions"},     {19, "animations"},
        {20, "tile sets"},     {23, "switches"},       {24, "variables"},
        {25, "common events"}, {30, "jobs"},           {32, "battle characters"},
    };
    constexpr int kRecords = 20000;
    for (const Case& c : cases) {
        const Bytes bytes = EmptyRecords(c.chunk, kRecords, false);
        TOrvDataBase db;
        const size_t before = AllocatedBytes();
        LoadDatabase(db, bytes);
        const double perFileByte =
            static_cast<double>(AllocatedBytes() - before) / static_cast<double>(bytes.size());
        EXPECT_LT(perFileByte, 640.0) << c.table << ": " << bytes.size() << " bytes of file";
    }
}

} // namespace
