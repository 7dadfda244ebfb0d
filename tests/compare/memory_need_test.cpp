// The memory a comparison needs is told before any voxel is fitted, in the user's terms.

#include "compare/memory_need.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace compare {
namespace {

TEST(MemoryNeed, NamesWhatIsHeldAndHowMuch) {
    const std::vector<MemoryNeed> needs = comparisonNeeds(307200, 191175, 600, false, true);
    ASSERT_EQ(needs.size(), 2u);
    EXPECT_EQ(describe(needs[0]), "the five statistic volumes: 5.9 MB for 307200 voxels");
    EXPECT_EQ(describe(needs[1]),
              "the kept residuals of model 2: 443.4 MB for 191175 voxels x 600 volumes");
    // The message opens with the comparison's prefix and joins each need's description with "; ".
    EXPECT_EQ(
        outOfMemoryMessage(needs),
        "Not enough memory for the comparison, which holds besides the run the five "
        "statistic volumes: 5.9 MB for 307200 voxels; the kept residuals of model 2: 443.4 MB "
        "for 191175 voxels x 600 volumes");
}

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer through __SANITIZE_ADDRESS__ and Clang through
// __has_feature(address_sanitizer); either defines the flag the next test checks.
#define TANDREL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TANDREL_ADDRESS_SANITIZER 1
#endif
#endif

TEST(MemoryNeed, ANeedBeyondTheMachineFailsAtOnceNamingIt) {
#if defined(TANDREL_ADDRESS_SANITIZER)
    GTEST_SKIP() << "AddressSanitizer reports an allocation this large instead of failing it";
#else
    // The fields read as name, bytes, voxels and volumes: 2^60 bytes divided by 2^30 bytes per GB
    // gives the 1073741824.0 GB in the message.
    const MemoryNeed huge{"the kept residuals of model 1", std::uint64_t{1} << 60, 1 << 30, 1000};
    try {
        // The check must throw a std::runtime_error naming the need; returning normally reaches
        // FAIL.
        checkMemoryNeeds({huge});
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(),
                     "Not enough memory for the kept residuals of model 1: 1073741824.0 GB for "
                     "1073741824 voxels x 1000 volumes");
    }
#endif
}

}  // namespace
}  // namespace compare
