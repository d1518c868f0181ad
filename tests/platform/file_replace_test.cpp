// SPDX-License-Identifier: GPL-3.0-or-later
// A file written whole or not at all, on a real small disk: filled to below and above the 16 KiB a
// buffered file device holds back until its close (where a short last write used to go unnoticed),
// over an old file and under a new name; a read-only disk, a vanished folder, a folder in the way;
// links, pipes, devices and sockets under the name; a save killed while it writes, with and without
// unnamed files; no descriptor left open; and the reasons the user reads.

#include "file_replace.h"
#include "german_locale.h"
#include "small_disk.h"
#include "texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <vector>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <ucontext.h>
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

// Runs use() with every installed locale hidden from the C library's lookup (LOCPATH set to an
// empty folder), as on a system that has none installed.
template <typename Use>
void withoutAnyLocale(Use use)
{
    char folder[] = "/tmp/tamrel-locale-XXXXXX";
    ASSERT_TRUE(::mkdtemp(folder));
    const char* before = std::getenv("LOCPATH");
    const std::string keep = before ? before : "";
    ::setenv("LOCPATH", folder, 1);
    use();
    if (before)
        ::setenv("LOCPATH", keep.c_str(), 1);
    else
        ::unsetenv("LOCPATH");
    fs::remove_all(folder);
}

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

namespace {

// Everything on the disk, each entry with what it is: a file with its bytes, a link with where it
// points, a folder, a pipe, a device, a socket.
// What a file holds, short enough to read in a failure: its size and a hash of its bytes.
std::string fileDescription(const std::string& bytes)
{
    return "file of " + std::to_string(bytes.size()) + " bytes, hash " + std::to_string(std::hash<std::string>{}(bytes));
}

void describeFolder(const fs::path& folder, const fs::path& top, std::map<std::string, std::string>* contents)
{
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().lexically_relative(top).string();
        if (name.starts_with(".filler"))
            continue;
        std::string& what = (*contents)[name];
        switch (entry.symlink_status().type()) {
        case fs::file_type::symlink:
            what = "link to " + fs::read_symlink(entry.path()).string();
            break;
        case fs::file_type::regular:
            what = fileDescription(readWholeFile(entry.path().string()));
            break;
        case fs::file_type::directory:
            what = "folder";
            describeFolder(entry.path(), top, contents);
            break;
        case fs::file_type::fifo:
            what = "pipe";
            break;
        case fs::file_type::character:
        case fs::file_type::block:
            what = "device";
            break;
        case fs::file_type::socket:
            what = "socket";
            break;
        default:
            what = "other";
        }
    }
}

// Everything on the disk, each entry with what it is: a file with its bytes, a link with where it
// points, a folder with what it holds, a pipe, a device, a socket.
std::map<std::string, std::string> contentsOf(const SmallDisk& disk)
{
    std::map<std::string, std::string> contents;
    describeFolder(disk.path(), disk.path(), &contents);
    return contents;
}

bool makeSocket(const std::string& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return bound;
}

// Runs body() in a child process and waits for it; its exit status, or -1 for a child that a signal
// ended (signal, when given, then tells which).
int inChild(const std::function<int()>& body, int* signal = nullptr)
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(body());
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return -2;
    if (WIFSIGNALED(status) && signal)
        *signal = WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// For the rest of this process, files may grow to limit bytes only: the kernel kills a save that
// writes more (SIGXFSZ) in the middle of its writing, as a save dies with a killed program. No core
// dump is written for it.
void dieBeyond(std::size_t limit)
{
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
    ::prctl(PR_SET_DUMPABLE, 0);
    const rlimit size{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &size);
}

// For the rest of this process, the system call number gets the filter's answer instead of the
// kernel's (see below); with a mask, only where the low half of its argument-th argument has one of
// the mask's bits. False where the filter cannot be set up here. Filters add up: each call gets the
// answer of the first filter that takes it.
bool filterSystemCall(long number, unsigned answer, int argument = -1, unsigned mask = 0)
{
#if defined(__x86_64__)
    constexpr unsigned kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    constexpr unsigned kArch = AUDIT_ARCH_AARCH64;
#else
    return false;
#endif
#if defined(__x86_64__) || defined(__aarch64__)
    // Both are little-endian: the low half of an argument comes first.
    std::vector<sock_filter> filter{
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(number), 0,
                 static_cast<std::uint8_t>(argument >= 0 ? 3 : 1)),
    };
    if (argument >= 0) {
        filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS,
                                  static_cast<unsigned>(offsetof(seccomp_data, args) + 8 * argument)));
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, mask, 0, 1));
    }
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, answer));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
#endif
}

// The call fails with error, as a disk or a network drive makes it fail.
bool failSystemCall(long number, int error, int argument = -1, unsigned mask = 0)
{
    return filterSystemCall(number, SECCOMP_RET_ERRNO | static_cast<unsigned>(error), argument, mask);
}

// For the rest of this process, every folder refuses unnamed files (open with O_TMPFILE fails with
// EOPNOTSUPP), as a FAT stick's folders do. False where the filter cannot be set up here.
bool refuseUnnamedFiles()
{
    // The O_TMPFILE bit of openat()'s flags, beside O_DIRECTORY.
    return failSystemCall(__NR_openat, EOPNOTSUPP, 2, O_TMPFILE & ~O_DIRECTORY);
}

std::vector<std::string> hiddenTemporariesIn(const std::string& folder)
{
    std::vector<std::string> names = entriesOf(folder);
    std::erase_if(names, [](const std::string& name) {
        return !(name.starts_with(".tamrel-") && name.ends_with(".tmp") && name.size() == 20
                 && name.find_first_not_of("0123456789abcdef", 8) == 16);
    });
    return names;
}

// Bild.png in the folder as the first of links links in a row, the last of them pointing to Neu.png,
// which is not there.
bool makeLinkChain(const std::string& folder, int links)
{
    for (int n = 0; n < links; ++n) {
        const std::string from = n == 0 ? "Bild.png" : "Glied" + std::to_string(n) + ".png";
        const std::string to = n + 1 == links ? "Neu.png" : "Glied" + std::to_string(n + 1) + ".png";
        if (::symlink(to.c_str(), (folder + "/" + from).c_str()) != 0)
            return false;
    }
    return true;
}

void makeOlder(const std::string& path, std::chrono::seconds by)
{
    fs::last_write_time(path, fs::last_write_time(path) - by);
}

} // namespace

// A picture the user has write-protected is not replaced, although its folder would let anyone
// replace it; tried as an ordinary user (root may write anything), in a child process of its own.
// A write-protected pipe is a pipe first: that is what the user is told.
TEST(FileReplace, aWriteProtectedFileStays)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to become another user";
    const struct {
        const char* name;
        std::function<bool(const std::string& path)> make;
        int result;
    } cases[] = {
        {"a file", [](const std::string& path) { writeWholeFile(path, "protected"); return true; }, EACCES},
        {"a named pipe", [](const std::string& path) { return ::mkfifo(path.c_str(), 0444) == 0; }, kNameIsAPipe},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PictureDisk d;
        SKIP_WITHOUT_DISK(d);
        const std::string path = d.file("Versuch.png");
        ASSERT_TRUE(c.make(path));
        ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
        ASSERT_EQ(::chmod(d.folder().c_str(), 0777), 0);
        const auto before = contentsOf(d.disk);

        // An exit status holds 8 bits only: the child says whether the save answered as expected.
        const int answered = inChild([&] {
            const bool nobody = ::setgid(65534) == 0 && ::setuid(65534) == 0;
            return nobody ? (replaceFileWhole(path, "new bytes") == c.result ? 0 : 1) : 255;
        });

        EXPECT_EQ(answered, 0) << "expected " << c.result;
        EXPECT_EQ(contentsOf(d.disk), before);
    }
}

// What stands under the chosen name decides what a save does: a file is replaced (the tests above),
// a link leads to the file it points to, made when it is not there yet, and the link stays; a
// folder, a pipe, a device or a socket stays as it is, and so does everything else on the disk.
TEST(FileReplace, whatStandsUnderTheName)
{
    const struct {
        const char* name;
        std::function<bool(const std::string& folder)> make; // makes Bild.png in the folder
        int result;
        const char* written; // the file, relative to the disk, that holds the bytes afterwards
    } cases[] = {
        {"a named pipe", [](const std::string& f) { return ::mkfifo((f + "/Bild.png").c_str(), 0644) == 0; },
         kNameIsAPipe, nullptr},
        {"a device",
         [](const std::string& f) { return ::mknod((f + "/Bild.png").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; },
         kNameIsADevice, nullptr},
        {"a socket", [](const std::string& f) { return makeSocket(f + "/Bild.png"); }, kNameIsASocket, nullptr},
        {"a link to a named pipe",
         [](const std::string& f) {
             return ::mkfifo((f + "/Rohr").c_str(), 0644) == 0 && ::symlink("Rohr", (f + "/Bild.png").c_str()) == 0;
         },
         kNameIsAPipe, nullptr},
        {"a link to a folder",
         [](const std::string& f) {
             return ::mkdir((f + "/Ordner").c_str(), 0755) == 0 && ::symlink("Ordner", (f + "/Bild.png").c_str()) == 0;
         },
         EISDIR, nullptr},
        {"a link that points nowhere",
         [](const std::string& f) { return ::symlink("Neu.png", (f + "/Bild.png").c_str()) == 0; }, 0,
         "Bilder/Neu.png"},
        {"a link into another folder that points nowhere",
         [](const std::string& f) {
             return ::mkdir((f + "/../Anderswo").c_str(), 0755) == 0
                    && ::symlink("../Anderswo/Neu.png", (f + "/Bild.png").c_str()) == 0;
         },
         0, "Anderswo/Neu.png"},
        {"a chain of links whose last points nowhere",
         [](const std::string& f) {
             return ::symlink("Mitte.png", (f + "/Bild.png").c_str()) == 0
                    && ::symlink("Neu.png", (f + "/Mitte.png").c_str()) == 0;
         },
         0, "Bilder/Neu.png"},
        // The kernel follows 40 links in a row when it opens a name, and no more.
        {"a chain of 40 links", [](const std::string& f) { return makeLinkChain(f, 40); }, 0, "Bilder/Neu.png"},
        {"a chain of 41 links", [](const std::string& f) { return makeLinkChain(f, 41); }, ELOOP, nullptr},
        {"a link by its full name to a file",
         [](const std::string& f) {
             writeWholeFile(f + "/Alt.png", "old");
             return ::symlink((f + "/Alt.png").c_str(), (f + "/Bild.png").c_str()) == 0;
         },
         0, "Bilder/Alt.png"},
        {"a link into a folder that is not there",
         [](const std::string& f) { return ::symlink("weg/Neu.png", (f + "/Bild.png").c_str()) == 0; }, ENOENT,
         nullptr},
        {"two links pointing at each other",
         [](const std::string& f) {
             return ::symlink("Zwei.png", (f + "/Bild.png").c_str()) == 0
                    && ::symlink("Bild.png", (f + "/Zwei.png").c_str()) == 0;
         },
         ELOOP, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PictureDisk d;
        SKIP_WITHOUT_DISK(d);
        ASSERT_TRUE(c.make(d.folder()));
        auto expected = contentsOf(d.disk);
        const std::string bytes = someBytes(3'000, 4);
        if (c.written)
            expected[c.written] = fileDescription(bytes);

        EXPECT_EQ(replaceFileWhole(d.file("Bild.png"), bytes), c.result);

        EXPECT_EQ(contentsOf(d.disk), expected);
    }
}

// A save killed while it writes (here by the kernel, at a file size limit) leaves the folder as it
// was: the bytes so far had no name there, and their space is free again.
TEST(FileReplace, aSaveKilledWhileWritingLeavesNothing)
{
    for (const bool overOld : {false, true}) {
        SCOPED_TRACE(overOld ? "over an old file" : "under a new name");
        PictureDisk d;
        SKIP_WITHOUT_DISK(d);
        if (overOld)
            writeWholeFile(d.file("Versuch.png"), someBytes(5'000, 1));
        const auto before = contentsOf(d.disk);
        const std::size_t free = d.disk.freeBytes();

        int signal = 0;
        EXPECT_EQ(inChild(
                      [&] {
                          dieBeyond(8 * kKiB);
                          return replaceFileWhole(d.file("Versuch.png"), someBytes(40'000, 2));
                      },
                      &signal),
                  -1);
        EXPECT_EQ(signal, SIGXFSZ);

        EXPECT_EQ(contentsOf(d.disk), before);
        EXPECT_EQ(d.disk.freeBytes(), free);
    }
}

// Where a folder has no unnamed files (a FAT stick), a save goes through a hidden file that has a
// name; a killed save leaves that file behind. The next save into the folder removes it once it is
// older than a minute; a younger one (perhaps another save going on) stays, and so does a user's
// file that only looks alike.
TEST(FileReplace, withoutUnnamedFilesAKilledSavesLeftoverGoesAtALaterSave)
{
    PictureDisk d;
    SKIP_WITHOUT_DISK(d);
    const std::string old = someBytes(5'000, 1);
    writeWholeFile(d.file("Versuch.png"), old);
    const auto saveRefusingUnnamedFiles = [&](const std::string& path, const std::string& bytes) {
        return inChild([&] { return refuseUnnamedFiles() ? replaceFileWhole(path, bytes) : 255; });
    };
    if (inChild([] { return refuseUnnamedFiles() ? 0 : 1; }) != 0)
        GTEST_SKIP() << "the system call filter that refuses unnamed files cannot be set up here";

    const std::string bytes = someBytes(20'000, 2);
    const mode_t umaskBefore = ::umask(002);
    ASSERT_EQ(saveRefusingUnnamedFiles(d.file("Ub1.png"), bytes), 0);
    ::umask(umaskBefore);
    EXPECT_EQ(readWholeFile(d.file("Ub1.png")), bytes);
    EXPECT_EQ(entriesOf(d.folder()), (std::vector<std::string>{"Ub1.png", "Versuch.png"}));
    // The hidden file is new, so the picture has what a new file gets there (the user's umask).
    struct stat made {};
    ASSERT_EQ(::stat(d.file("Ub1.png").c_str(), &made), 0);
    EXPECT_EQ(made.st_mode & 07777, 0664U);
    // A folder that is not there says so.
    EXPECT_EQ(saveRefusingUnnamedFiles(d.folder() + "/weg/Ub1.png", bytes), ENOENT);

    EXPECT_EQ(inChild([&] {
                  dieBeyond(8 * kKiB);
                  return refuseUnnamedFiles() ? replaceFileWhole(d.file("Versuch.png"), someBytes(40'000, 3)) : 255;
              }),
              -1);
    const std::vector<std::string> left = hiddenTemporariesIn(d.folder());
    ASSERT_EQ(left.size(), 1U);
    EXPECT_EQ(readWholeFile(d.file("Versuch.png")), old);
    // The user's own files, old ones too, among them some that come close to a leftover's name:
    // other letters, digits too many, another beginning.
    const std::vector<std::string> own{".tamrel-0123456789.tmp", ".tamrel-notizen1.tmp", "Notizen.txt",
                                       "_tamrel-01234567.tmp"};
    for (const std::string& name : own) {
        writeWholeFile(d.file(name.c_str()), "the user's own");
        makeOlder(d.file(name.c_str()), std::chrono::minutes(5));
    }

    // Still young: the next save leaves it.
    ASSERT_EQ(saveRefusingUnnamedFiles(d.file("Ub2.png"), bytes), 0);
    EXPECT_EQ(hiddenTemporariesIn(d.folder()), left);

    makeOlder(d.file(left[0].c_str()), std::chrono::seconds(61));
    ASSERT_EQ(saveRefusingUnnamedFiles(d.file("Ub3.png"), bytes), 0);
    std::vector<std::string> after = own;
    after.insert(after.end(), {"Ub1.png", "Ub2.png", "Ub3.png", "Versuch.png"});
    std::sort(after.begin(), after.end());
    EXPECT_EQ(entriesOf(d.folder()), after);
    // With unnamed files, as on the program's usual disks, the leftover goes all the same.
    writeWholeFile(d.file(left[0].c_str()), "left over");
    makeOlder(d.file(left[0].c_str()), std::chrono::minutes(2));
    ASSERT_EQ(replaceFileWhole(d.file("Ub4.png"), bytes), 0);
    EXPECT_TRUE(hiddenTemporariesIn(d.folder()).empty());
}

// A disk or network drive that fails one step of a save (the writing, the bytes' way to the disk,
// the size check, the close where a network drive reports what write() did not, the new name): the
// save tells why, and the folder is as it was, the old file whole and nothing of the new one left,
// under a new name as well as over an old file, with unnamed files and without. An error of 0 makes
// the call answer 0 without doing anything.
TEST(FileReplace, aStepThatFailsLeavesTheFolderAsItWas)
{
    struct Call {
        long number;
        int argument = -1;
        unsigned mask = 0;
    };
    // fstat() as the C library asks for it, by descriptor (the empty name) or of its own.
    const std::vector<Call> statByDescriptor{{__NR_newfstatat, 3, AT_EMPTY_PATH}, {__NR_fstat}};
    const struct {
        const char* name;
        std::vector<Call> calls;
        int error;
        int result;
        // Where the save takes this step (over an old file or not, with unnamed files or not); always
        // when empty.
        bool (*taken)(bool overOld, bool unnamed) = nullptr;
    } cases[] = {
        {"the disk takes none of the bytes", {{__NR_write}}, 0, EIO},
        {"the sync fails", {{__NR_fsync}}, EIO, EIO},
        {"the sync finds the network drive gone", {{__NR_fsync}}, ETIMEDOUT, ETIMEDOUT},
        {"the written file cannot be looked at", statByDescriptor, ESTALE, ESTALE},
        // The size read back is not the one written (here 0).
        {"the written file has another size", statByDescriptor, 0, EIO},
        {"the close fails", {{__NR_close}}, EIO, EIO},
        // Linux has released the descriptor; what was written is unknown.
        {"the close is interrupted", {{__NR_close}}, EINTR, EIO},
        {"the unnamed file cannot be given a name", {{__NR_linkat}}, EPERM, EPERM,
         [](bool, bool unnamed) { return unnamed; }},
        // A new file with a name of its own from the start gets the picture's by a rename too.
        {"the rename fails", {{__NR_rename}, {__NR_renameat}, {__NR_renameat2}}, EBUSY, EBUSY,
         [](bool overOld, bool unnamed) { return overOld || !unnamed; }},
    };
    for (const auto& c : cases) {
        for (const bool overOld : {false, true}) {
            for (const bool unnamed : {true, false}) {
                SCOPED_TRACE(std::string(c.name) + (overOld ? ", over an old file" : ", under a new name")
                             + (unnamed ? "" : ", without unnamed files"));
                if (c.taken && !c.taken(overOld, unnamed))
                    continue;
                PictureDisk d;
                SKIP_WITHOUT_DISK(d);
                if (overOld)
                    writeWholeFile(d.file("Versuch.png"), someBytes(5'000, 1));
                const auto before = contentsOf(d.disk);

                const int result = inChild([&] {
                    // A save that goes on trying for ever ends here.
                    ::alarm(60);
                    bool filtered = unnamed || refuseUnnamedFiles();
                    for (const Call& call : c.calls)
                        filtered = filtered && failSystemCall(call.number, c.error, call.argument, call.mask);
                    return filtered ? replaceFileWhole(d.file("Versuch.png"), someBytes(20'000, 2)) : 255;
                });
                if (result == 255)
                    GTEST_SKIP() << "the system call filter cannot be set up here";

                EXPECT_EQ(result, c.result);
                EXPECT_EQ(contentsOf(d.disk), before);
            }
        }
    }
}

// What the trapped fsync() calls of a save saw: whether one of them synced the folder the file
// went into (by device and inode) while the file stood in it under its name with all its bytes.
struct FolderSyncWatch {
    dev_t device = 0;
    ino_t inode = 0;
    const char* file = nullptr;
    off_t size = 0;
    volatile std::sig_atomic_t folderSyncedWithTheFile = 0;
};
FolderSyncWatch g_folderSyncWatch;

// SIGSYS of a trapped fsync(): looks at the descriptor, then syncs it by fdatasync(), which the
// filter lets through, and answers as fsync() would have.
void watchSync(int, siginfo_t*, void* context)
{
#if defined(__x86_64__) || defined(__aarch64__)
    const int saved = errno;
    auto* registers = &static_cast<ucontext_t*>(context)->uc_mcontext;
#if defined(__x86_64__)
    const int fd = static_cast<int>(registers->gregs[REG_RDI]);
#else
    const int fd = static_cast<int>(registers->regs[0]);
#endif
    struct stat seen {};
    struct stat file {};
    if (::fstat(fd, &seen) == 0 && S_ISDIR(seen.st_mode) && seen.st_dev == g_folderSyncWatch.device
        && seen.st_ino == g_folderSyncWatch.inode && ::stat(g_folderSyncWatch.file, &file) == 0
        && S_ISREG(file.st_mode) && file.st_size == g_folderSyncWatch.size)
        g_folderSyncWatch.folderSyncedWithTheFile = 1;
    const long answer = ::fdatasync(fd) == 0 ? 0 : -errno;
#if defined(__x86_64__)
    registers->gregs[REG_RAX] = answer;
#else
    registers->regs[0] = static_cast<unsigned long long>(answer);
#endif
    errno = saved;
#else
    (void)context;
#endif
}

// A stick pulled right after a save still has the picture's name: once the file stands in its
// folder under that name, the folder itself is synced, the one the file went into (through a link,
// another than the one named), under a new name and over an old file, with unnamed files and without.
TEST(FileReplace, aSaveSyncsTheFoldersEntryOfTheFile)
{
    const struct {
        const char* name;
        bool overOld;
        bool throughALink;
    } cases[] = {
        {"under a new name", false, false},
        {"over an old file", true, false},
        {"through a link into another folder", false, true},
    };
    for (const auto& c : cases) {
        for (const bool unnamed : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (unnamed ? "" : ", without unnamed files"));
            PictureDisk d;
            SKIP_WITHOUT_DISK(d);
            const std::string named = d.file("Versuch.png");
            std::string folder = d.folder();
            if (c.throughALink) {
                folder = d.disk.path() + "/Anderswo";
                ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
                ASSERT_EQ(::symlink("../Anderswo/Versuch.png", named.c_str()), 0);
            }
            const std::string file = folder + "/Versuch.png";
            if (c.overOld)
                writeWholeFile(file, someBytes(5'000, 1));
            const std::string bytes = someBytes(20'000, 2);
            struct stat folderStat {};
            ASSERT_EQ(::stat(folder.c_str(), &folderStat), 0);

            // 0: synced with the file in place; 1: the save failed; 2: no such sync.
            const int result = inChild([&] {
                ::alarm(60);
                g_folderSyncWatch.device = folderStat.st_dev;
                g_folderSyncWatch.inode = folderStat.st_ino;
                g_folderSyncWatch.file = file.c_str();
                g_folderSyncWatch.size = static_cast<off_t>(bytes.size());
                struct sigaction action {};
                action.sa_sigaction = watchSync;
                action.sa_flags = SA_SIGINFO;
                const bool filtered = ::sigaction(SIGSYS, &action, nullptr) == 0 && (unnamed || refuseUnnamedFiles())
                                      && filterSystemCall(__NR_fsync, SECCOMP_RET_TRAP);
                if (!filtered)
                    return 255;
                if (replaceFileWhole(named, bytes) != 0)
                    return 1;
                return g_folderSyncWatch.folderSyncedWithTheFile ? 0 : 2;
            });
            if (result == 255)
                GTEST_SKIP() << "the system call filter cannot be set up here";

            EXPECT_EQ(result, 0) << (result == 2 ? "the folder was not synced with the file in it" : "");
            EXPECT_EQ(readWholeFile(file), bytes);
        }
    }
}

// Every reason a save meets is the program's own, also where the system has no German locale: an
// empty LOCPATH folder hides every installed locale from the lookup.
TEST(FileReplace, theReasonsASaveMeetsInTheProgramsWordsWithoutAnyLocale)
{
    const struct {
        int error;
        std::string_view reason;
    } cases[] = {
        {ENOSPC, texts::notice::kDiskFull},      {EDQUOT, texts::notice::kDiskFull},
        {EROFS, texts::notice::kReadOnly},       {EACCES, texts::notice::kNoPermission},
        {EPERM, texts::notice::kNotAllowed},     {ENOENT, texts::notice::kFolderGone},
        {ENOTDIR, texts::notice::kNotAFolder},   {EISDIR, texts::notice::kIsAFolder},
        {kNameIsAPipe, texts::notice::kIsAPipe}, {kNameIsADevice, texts::notice::kIsADevice},
        {kNameIsASocket, texts::notice::kIsASocket}, {EEXIST, texts::notice::kNameTakenMeanwhile},
        {ENAMETOOLONG, texts::notice::kNameTooLong}, {EINVAL, texts::notice::kNameRefused},
        {ELOOP, texts::notice::kLinkLoop},       {EIO, texts::notice::kWriteError},
        {EFBIG, texts::notice::kTooLarge},       {EMFILE, texts::notice::kTooManyFiles},
        {ENFILE, texts::notice::kTooManyFiles},  {ENOMEM, texts::notice::kNoMemory},
        {EBUSY, texts::notice::kInUse},          {ETXTBSY, texts::notice::kInUse},
        {ESTALE, texts::notice::kNetworkGone},   {ENOTCONN, texts::notice::kNetworkGone},
        {ETIMEDOUT, texts::notice::kNetworkGone}, {EHOSTDOWN, texts::notice::kNetworkGone},
        {EHOSTUNREACH, texts::notice::kNetworkGone}, {ENETDOWN, texts::notice::kNetworkGone},
        {ENETUNREACH, texts::notice::kNetworkGone}, {ECONNRESET, texts::notice::kNetworkGone},
        {ECONNABORTED, texts::notice::kNetworkGone},
    };
    withoutAnyLocale([&] {
        for (const auto& c : cases)
            EXPECT_EQ(writeFailureReason(c.error), c.reason) << c.error;
    });
}

// The rare rest in a German system's own words: a German locale made for this test, as a German
// installation has it.
TEST(FileReplace, aRareFailureInTheSystemsGermanWords)
{
    const GermanLocale german;
    std::string crossDevice;
    std::string overflow;
    german.whileFound([&] {
        crossDevice = writeFailureReason(EXDEV);
        overflow = writeFailureReason(EOVERFLOW);
    });
    if (!german.available())
        GTEST_SKIP() << "no German locale can be made here (localedef and the locales package's de_DE)";

    EXPECT_EQ(crossDevice, "Ungültiger Link über Gerätegrenzen hinweg");
    EXPECT_EQ(overflow, "Der Wert ist zu groß für den definierten Datentyp");
}

// A system without a German locale: the rare rest in the words of the locale the program runs in
// (here the tests' C locale).
TEST(FileReplace, withoutAGermanLocaleARareFailureInTheUsersOwnWords)
{
    std::string crossDevice;
    withoutAnyLocale([&] { crossDevice = writeFailureReason(EXDEV); });

    EXPECT_EQ(crossDevice, std::strerror(EXDEV));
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
