// The loaders' whole-file reader: regular files are read whole; a directory, a named pipe, a
// device, a missing file and a file over the caller's limit are refused at once, each with a
// message saying what was found.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "io/whole_file.h"
#include "support/test_files.h"

namespace player {
namespace {

namespace fs = std::filesystem;

TEST(WholeFileTest, RegularFilesAreReadWholeAndEverythingElseIsRefusedSayingWhatItIs) {
    test::TempDir dir;
    const std::vector<uint8_t> ten = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    test::writeFile(dir / "ten", ten);
    test::writeFile(dir / "empty", std::vector<uint8_t>{});
    fs::create_symlink(dir / "ten", dir / "link-to-ten");
    fs::create_directory(dir / "fold.3ds");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
    fs::create_symlink("/dev/zero", dir / "zero");

    struct Case {
        const char* name;
        fs::path path;
        uint64_t limit;
        std::optional<size_t> bytes;  // the size read, or nothing for a refusal
        std::optional<ReadFault> fault;
        std::string message;  // part of the refusal's text
    };
    const Case cases[] = {
        {"regular file", dir / "ten", 100, 10, {}, ""},
        {"exactly at the limit", dir / "ten", 10, 10, {}, ""},
        {"empty file", dir / "empty", 100, 0, {}, ""},
        {"symbolic link to a file", dir / "link-to-ten", 100, 10, {}, ""},
        {"over the limit", dir / "ten", 9, {}, ReadFault::TooLarge, "is 10 bytes, more than the 9 bytes a test file may have"},
        {"missing", dir / "none", 100, {}, ReadFault::CannotOpen, "cannot be opened: No such file or directory"},
        {"empty name", fs::path(), 100, {}, ReadFault::CannotOpen, "cannot be opened"},
        {"directory", dir / "fold.3ds", 100, {}, ReadFault::NotRegular, "is a directory, not a file"},
        {"named pipe without a writer", dir / "pipe", 100, {}, ReadFault::NotRegular, "is a named pipe (FIFO)"},
        {"endless device", dir / "zero", 100, {}, ReadFault::NotRegular, "is a character device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        ReadFault fault = ReadFault::ReadFailed;
        const auto started = std::chrono::steady_clock::now();
        const std::optional<FileBytes> read = readWholeFile(c.path, c.limit, "a test file", error, &fault);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << "nothing blocks";
        ASSERT_EQ(read.has_value(), c.bytes.has_value()) << error;
        if (read) {
            ASSERT_EQ(read->size(), *c.bytes);
            EXPECT_TRUE(std::equal(read->bytes().begin(), read->bytes().end(), ten.begin()));
        } else {
            EXPECT_EQ(fault, *c.fault);
            EXPECT_NE(error.find(c.message), std::string::npos) << error;
        }
    }
}

}  // namespace
}  // namespace player
