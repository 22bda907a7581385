// Finding asset files through the search folders.
#include "engine/core/Resources.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace engine;

namespace {

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/lantilo-resources-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        std::filesystem::create_directories(root / "first");
        std::filesystem::create_directories(root / "second");
    }
    void TearDown() override {
        Resources::shared().setSearchPaths({});
        std::filesystem::remove_all(root);
    }
    std::string write(const std::string& folder, const std::string& name) const {
        const std::filesystem::path path = root / folder / name;
        std::ofstream(path) << "x";
        return path.string();
    }
    std::string folder(const char* name) const { return (root / name).string(); }

    std::filesystem::path root;
};

TEST_F(ResourcesTest, TheFirstFolderHoldingAFileWinsAndAFoundFileIsRemembered) {
    Resources& res = Resources::shared();
    const std::string inSecond = write("second", "tile.png");
    res.setSearchPaths({folder("first"), folder("second")});
    EXPECT_EQ(res.fullPath("tile.png"), inSecond);
    EXPECT_EQ(res.fullPath(""), "");

    // Found once, it stays found where it was, even when an earlier folder gains the name...
    const std::string inFirst = write("first", "tile.png");
    EXPECT_EQ(res.fullPath("tile.png"), inSecond);
    // ...until the folders are set again.
    res.setSearchPaths({folder("first"), folder("second")});
    EXPECT_EQ(res.fullPath("tile.png"), inFirst);

    // A name not found is looked for again: a file that appears later is found.
    EXPECT_EQ(res.fullPath("later.png"), "");
    const std::string later = write("second", "later.png");
    EXPECT_EQ(res.fullPath("later.png"), later);

    // A full path is taken as it is, when it names a file.
    EXPECT_EQ(res.fullPath(inFirst), inFirst);
    EXPECT_EQ(res.fullPath(folder("first") + "/none.png"), "");
    EXPECT_EQ(res.fullPath(folder("first")), "");  // a folder is not a file
}

}  // namespace
