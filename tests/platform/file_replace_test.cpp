// SPDX-License-Identifier: GPL-3.0-or-later
// A file written whole or not at all, on a real small disk: filled to below and above the 16 KiB a
// buffered file device holds back until its close (where a short last write used to go unnoticed),
// over an old file and under a new name; a read-only disk, a vanished folder, a folder in the way, a
// link; no descriptor left open; and the reasons the user reads.

#include "file_replace.h"
#include "german_locale.h"
#include "small_disk.h"
#include "texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tamrel;
namespace texts = tamrel::testing::texts;
using namespace tamrel::testing;
namespace fs = std::filesystem;

namespace {

std::string someBytes(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    std::generate(bytes.begin(), bytes.end(), [&] { return static_cast<char>(random()); });
    return bytes;
}

std::vector<std::string> entriesOf(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A disk with a folder of pictures on it, the filler that takes its space outside that folder.
struct PictureDisk {
    explicit PictureDisk(std::size_t bytes = 256 * 1024) : disk(bytes)
    {
        if (disk.mounted())
            fs::create_directory(folder());
    }
    std::string folder() const { return disk.path() + "/Bilder"; }
    std::string file(const char* name) const { return folder() + "/" + name; }
    SmallDisk disk;
};

#define SKIP_WITHOUT_DISK(d)                                                                                 \
    do {                                                                                                     \
        if (!(d).disk.mounted()) {                                                                           \
            GTEST_SKIP() << (d).disk.whyNot();                                                               \
        }                                                                                                    \
    } while (false)

constexpr std::size_t kKiB = 1024;

struct FullDiskCase {
    const char* name;
    std::size_t freeSpace;
    std::size_t newSize;
    bool overOld;
};

const FullDiskCase kFullDiskCases[] = {
    // Smaller than the buffer: the whole file would have been written only at the close.
    {"4 KiB free, a 12 KB file under a new name", 4 * kKiB, 12'000, false},
    {"8 KiB free, a 12 KB file over an old one", 8 * kKiB, 12'000, true},
    {"8 KiB free, a 16 KB file under a new name", 8 * kKiB, 16'000, false},
    // Larger than the buffer: the disk fills while the bytes are still being written.
    {"20 KiB free, a 40 KB file under a new name", 20 * kKiB, 40'000, false},
    {"28 KiB free, a 40 KB file over an old one", 28 * kKiB, 40'000, true},
};

} // namespace

TEST(FileReplace, aFullDiskChangesNothingAndSaysSo)
{
    for (const FullDiskCase& c : kFullDiskCases) {
        SCOPED_TRACE(c.name);
        PictureDisk d;
        SKIP_WITHOUT_DISK(d);
        const std::string path = d.file("Versuch.png");
        const std::string old = someBytes(c.newSize, 1);
        if (c.overOld)
            writeWholeFile(path, old);
        ASSERT_TRUE(d.disk.leaveFree(c.freeSpace));
        const auto before = entriesOf(d.folder());

        EXPECT_EQ(replaceFileWhole(path, someBytes(c.newSize, 2)), ENOSPC);

        EXPECT_EQ(entriesOf(d.folder()), before);
        if (c.overOld) {
            EXPECT_EQ(readWholeFile(path), old);
        }
        // Nothing of the attempt takes space any more.
        EXPECT_EQ(d.disk.freeBytes(), c.freeSpace);
    }
}

TEST(FileReplace, withRoomTheFileHoldsAllItsBytes)
{
    const struct {
        const char* name;
        std::size_t freeSpace;
        std::size_t newSize;
        bool overOld;
    } cases[] = {
        {"a small file under a new name", 16 * kKiB, 12'000, false},
        {"a file larger than the buffer, over an old one", 100 * kKiB, 40'000, true},
        {"a file of exactly the free space", 12 * kKiB, 12 * kKiB, false},
        {"an empty file over an old one", 4 * kKiB, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PictureDisk d;
        SKIP_WITHOUT_DISK(d);
        const std::string path = d.file("Versuch.png");
        if (c.overOld) {
            writeWholeFile(path, someBytes(30'000, 1));
            ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
        }
        ASSERT_TRUE(d.disk.leaveFree(c.freeSpace));
        const std::string bytes = someBytes(c.newSize, 2);

        const mode_t umaskBefore = ::umask(002);
        const int written = replaceFileWhole(path, bytes);
        ::umask(umaskBefore);
        ASSERT_EQ(written, 0);

        EXPECT_EQ(readWholeFile(path), bytes);
        EXPECT_EQ(entriesOf(d.folder()), std::vector<std::string>{"Versuch.png"});
        // A new picture gets what any new file gets there (the user's umask); an old one keeps its own.
        struct stat file {};
        ASSERT_EQ(::stat(path.c_str(), &file), 0);
        EXPECT_EQ(file.st_mode & 07777, c.overOld ? 0600U : 0664U);
    }
}

// A picture the user has write-protected is not replaced, although its folder would let anyone
// replace it; tried as an ordinary user (root may write anything), in a child process of its own.
TEST(FileReplace, aWriteProtectedFileStays)
{
    PictureDisk d;
    SKIP_WITHOUT_DISK(d);
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to become another user";
    const std::string path = d.file("Versuch.png");
    writeWholeFile(path, "protected");
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    ASSERT_EQ(::chmod(d.folder().c_str(), 0777), 0);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const bool nobody = ::setgid(65534) == 0 && ::setuid(65534) == 0;
        ::_exit(nobody ? replaceFileWhole(path, "new bytes") : 255);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));

    EXPECT_EQ(WEXITSTATUS(status), EACCES);
    EXPECT_EQ(readWholeFile(path), "protected");
    EXPECT_EQ(entriesOf(d.folder()), std::vector<std::string>{"Versuch.png"});
}

TEST(FileReplace, theDiskFillingBetweenTwoSaves)
{
    PictureDisk d;
    SKIP_WITHOUT_DISK(d);
    const std::string first = someBytes(12'000, 1);
    ASSERT_EQ(replaceFileWhole(d.file("Ub1.png"), first), 0);
    ASSERT_TRUE(d.disk.leaveFree(8 * kKiB));

    EXPECT_EQ(replaceFileWhole(d.file("Ub2.png"), someBytes(12'000, 2)), ENOSPC);
    EXPECT_EQ(replaceFileWhole(d.file("Ub1.png"), someBytes(12'000, 3)), ENOSPC);

    EXPECT_EQ(entriesOf(d.folder()), std::vector<std::string>{"Ub1.png"});
    EXPECT_EQ(readWholeFile(d.file("Ub1.png")), first);
}

TEST(FileReplace, aFolderThatTakesNothingLeavesTheOldFile)
{
    const struct {
        const char* name;
        int error;
    } cases[] = {
        {"read-only disk", EROFS},
        {"folder gone", ENOENT},
        {"a folder in the file's place", EISDIR},
        {"a plain file in the folder's place", ENOTDIR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PictureDisk d;
        SKIP_WITHOUT_DISK(d);
        std::string path = d.file("Versuch.png");
        const std::string old = someBytes(5'000, 1);
        writeWholeFile(path, old);
        const std::string bytes = someBytes(12'000, 2);
        switch (c.error) {
        case EROFS:
            ASSERT_TRUE(d.disk.makeReadOnly());
            break;
        case ENOENT:
            fs::remove_all(d.folder());
            break;
        case EISDIR:
            path = d.file("Ordner.png");
            fs::create_directory(path);
            break;
        case ENOTDIR:
            path = d.file("Versuch.png") + "/Bild.png";
            break;
        }
        const bool folderThere = fs::exists(d.folder());
        const auto before = folderThere ? entriesOf(d.folder()) : std::vector<std::string>{};

        EXPECT_EQ(replaceFileWhole(path, bytes), c.error);

        EXPECT_EQ(fs::exists(d.folder()), folderThere);
        if (folderThere) {
            EXPECT_EQ(entriesOf(d.folder()), before);
            EXPECT_EQ(readWholeFile(d.file("Versuch.png")), old);
        }
    }
}

TEST(FileReplace, aLinkKeepsPointingAtTheReplacedFileAndPermissionsStay)
{
    PictureDisk d;
    SKIP_WITHOUT_DISK(d);
    const std::string target = d.file("Bild.png");
    writeWholeFile(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    fs::create_symlink("Bild.png", d.file("Verweis.png"));
    const std::string bytes = someBytes(20'000, 2);

    ASSERT_EQ(replaceFileWhole(d.file("Verweis.png"), bytes), 0);

    EXPECT_TRUE(fs::is_symlink(d.file("Verweis.png")));
    EXPECT_EQ(readWholeFile(target), bytes);
    struct stat written {};
    ASSERT_EQ(::stat(target.c_str(), &written), 0);
    EXPECT_EQ(written.st_mode & 07777, 0640U);
    EXPECT_EQ(entriesOf(d.folder()), (std::vector<std::string>{"Bild.png", "Verweis.png"}));
}

TEST(FileReplace, aFullDiskOrQuotaInTheProgramsWords)
{
    for (const int error : {ENOSPC, EDQUOT})
        EXPECT_EQ(writeFailureReason(error), texts::notice::kDiskFull) << error;
}

// A German system's own words: a German locale made for this test, as a German installation has it.
TEST(FileReplace, otherFailuresInTheSystemsGermanWords)
{
    const GermanLocale german;
    std::string readOnly;
    std::string missing;
    german.whileFound([&] {
        readOnly = writeFailureReason(EROFS);
        missing = writeFailureReason(ENOENT);
    });
    if (!german.available())
        GTEST_SKIP() << "no German locale can be made here (localedef and the locales package's de_DE)";

    EXPECT_EQ(readOnly, "Das Dateisystem ist nur lesbar");
    EXPECT_EQ(missing, "Datei oder Verzeichnis nicht gefunden");
}

// A system without a German locale: the words of the locale the program runs in (here the tests' C
// locale). An empty LOCPATH folder hides every installed locale from the lookup.
TEST(FileReplace, withoutAGermanLocaleTheUsersOwnWords)
{
    char folder[] = "/tmp/tamrel-locale-XXXXXX";
    ASSERT_TRUE(::mkdtemp(folder));
    const char* before = std::getenv("LOCPATH");
    const std::string keep = before ? before : "";
    ::setenv("LOCPATH", folder, 1);
    const std::string readOnly = writeFailureReason(EROFS);
    if (before)
        ::setenv("LOCPATH", keep.c_str(), 1);
    else
        ::unsetenv("LOCPATH");
    fs::remove_all(folder);

    EXPECT_EQ(readOnly, std::strerror(EROFS));
}

// The program saves many pictures in one session: no way through a save, taken or failed, may keep
// a descriptor open.
TEST(FileReplace, noSaveLeavesADescriptorOpen)
{
    const auto openDescriptors = [] {
        return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{});
    };
    char made[] = "/tmp/tamrel-descriptors-XXXXXX";
    ASSERT_TRUE(::mkdtemp(made));
    const std::string folder = made;
    writeWholeFile(folder + "/Alt.png", "old");
    fs::create_directory(folder + "/Ordner.png");
    const struct {
        const char* name;
        std::string path;
        int result;
    } cases[] = {
        {"a new file", folder + "/Neu.png", 0},
        {"over an old file", folder + "/Alt.png", 0},
        {"a folder in the file's place", folder + "/Ordner.png", EISDIR},
        {"a folder that is gone", folder + "/weg/Bild.png", ENOENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = openDescriptors();
        EXPECT_EQ(replaceFileWhole(c.path, someBytes(3'000, 3)), c.result);
        EXPECT_EQ(openDescriptors(), before);
    }
    fs::remove_all(folder);
}
