// Asset lookup: exact names, letter-case fallback, and names that try to leave the data directory.
#include "io/asset_path.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/test_files.h"

namespace player {
namespace {

namespace fs = std::filesystem;

void touch(const fs::path& path) { test::writeFile(path, std::vector<uint8_t>{1}); }

TEST(AssetPath, BaseNameTakesTheLastComponentAfterEitherSeparator) {
    EXPECT_EQ(assetBaseName("brick.jpg"), "brick.jpg");
    EXPECT_EQ(assetBaseName("C:\\MAPS\\brick.jpg"), "brick.jpg");
    EXPECT_EQ(assetBaseName("../../x.jpg"), "x.jpg");
    EXPECT_EQ(assetBaseName("maps/sub\\y.jpg"), "y.jpg");
    EXPECT_EQ(assetBaseName("dir/"), "");
}

struct LookupCase {
    const char* name;
    std::vector<const char*> files;  // regular files in the data directory
    const char* expected;            // file name inside the data directory; "" for an empty path
};

class AssetLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(AssetLookup, ResolvesInsideTheDataDirectory) {
    const LookupCase& c = GetParam();
    test::TempDir dir;
    for (const char* file : c.files) touch(dir / file);
    const fs::path resolved = resolveAsset(dir.path(), c.name);
    if (c.expected[0] == '\0') {
        EXPECT_TRUE(resolved.empty()) << resolved;
    } else {
        EXPECT_EQ(resolved, dir.path() / c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AssetLookup,
    ::testing::Values(
        LookupCase{"brick.jpg", {"brick.jpg"}, "brick.jpg"},
        // Scene files name maps in upper case; the files on disk are lower or mixed case.
        LookupCase{"BRICK.JPG", {"brick.jpg"}, "brick.jpg"},
        LookupCase{"brick.jpg", {"BRICK.JPG"}, "BRICK.JPG"},
        LookupCase{"DkShine.Jpg", {"other.jpg", "dkshine.jpg"}, "dkshine.jpg"},
        // An exact match wins over case variants; among variants the smallest name, byte-wise.
        LookupCase{"Brick.jpg", {"BRICK.jpg", "Brick.jpg"}, "Brick.jpg"},
        LookupCase{"brick.JPG", {"Brick.jpg", "BRICK.jpg"}, "BRICK.jpg"},
        // Nothing matches: the would-be path, which does not open.
        LookupCase{"missing.jpg", {"brick.jpg"}, "missing.jpg"},
        // Directory parts are dropped whatever the separator.
        LookupCase{"C:\\MAPS\\brick.jpg", {"brick.jpg"}, "brick.jpg"},
        LookupCase{"/etc/passwd", {}, "passwd"},
        LookupCase{"maps/BRICK.JPG", {"brick.jpg"}, "brick.jpg"},
        // No file component at all.
        LookupCase{"", {"brick.jpg"}, ""}, LookupCase{".", {}, ""}, LookupCase{"..", {}, ""},
        LookupCase{"a/..", {}, ""}, LookupCase{"C:\\MAPS\\", {}, ""}));

TEST(AssetPath, ParentReferencesNeverReachFilesOutsideTheDataDirectory) {
    test::TempDir root;
    const fs::path data = root / "show";
    fs::create_directory(data);
    touch(root / "x.jpg");  // beside the data directory, where "../x.jpg" would point

    for (const char* name : {"../x.jpg", "../../x.jpg", "..\\x.jpg", "show/../../x.jpg"}) {
        const fs::path resolved = resolveAsset(data, name);
        EXPECT_EQ(resolved, data / "x.jpg") << name;
        EXPECT_FALSE(fs::exists(resolved)) << name;
    }
}

TEST(AssetPath, DirectoriesAreNotFiles) {
    test::TempDir dir;
    fs::create_directory(dir / "maps");
    EXPECT_EQ(resolveAsset(dir.path(), "MAPS"), dir.path() / "MAPS");
    EXPECT_FALSE(fs::exists(resolveAsset(dir.path(), "MAPS")));
}

TEST(AssetPath, MissingDataDirectoryGivesTheWouldBePath) {
    test::TempDir dir;
    EXPECT_EQ(resolveAsset(dir / "absent", "brick.jpg"), dir / "absent" / "brick.jpg");
}

}  // namespace
}  // namespace player
