#include <gtest/gtest.h>
#include "database/Catalog.h"
TEST(Catalog, Builds) { SUCCEED(); }
