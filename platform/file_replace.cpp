// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_replace.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <locale.h>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tamrel {

namespace {

namespace fs = std::filesystem;

// As many links in a row as the kernel itself follows before it gives up with ELOOP.
constexpr int kMostLinksFollowed = 40;

// The name the bytes go to: path itself, or for a symbolic link (or a chain of them) the name the
// last link points to, whether or not a file is there yet. 0, or the error number of the lookup.
int followLinks(const std::string& path, std::string* target)
{
    fs::path at = path;
    for (int followed = 0; followed <= kMostLinksFollowed; ++followed) {
        struct stat entry {};
        const bool there = ::lstat(at.c_str(), &entry) == 0;
        if (!there && errno != ENOENT)
            return errno;
        if (!there || !S_ISLNK(entry.st_mode)) {
            *target = at.string();
            return 0;
        }
        std::error_code failed;
        const fs::path next = fs::read_symlink(at, failed);
        if (failed)
            return failed.value();
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    return ELOOP;
}

// What stands under the name already, when it is neither a file nor a folder (the folder is the
// system's EISDIR); 0 for a file.
int notAFile(mode_t mode)
{
    if (S_ISDIR(mode))
        return EISDIR;
    if (S_ISFIFO(mode))
        return kNameIsAPipe;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return kNameIsADevice;
    if (S_ISSOCK(mode))
        return kNameIsASocket;
    return 0;
}

std::string folderOf(const std::string& path)
{
    const std::string folder = fs::path(path).parent_path().string();
    return folder.empty() ? std::string(".") : folder;
}

constexpr std::string_view kHiddenPrefix = ".tamrel-";
constexpr std::string_view kHiddenSuffix = ".tmp";
constexpr std::size_t kHiddenDigits = 8;

// Tries make(name) with fresh hidden names until one is not taken yet; -1 (with errno) or make's result.
template <typename Make>
int withHiddenName(const std::string& folder, std::string* name, Make make)
{
    std::random_device entropy;
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::array<char, kHiddenDigits + 1> digits{};
        std::snprintf(digits.data(), digits.size(), "%08x", static_cast<unsigned>(entropy()));
        *name = folder + "/" + std::string(kHiddenPrefix) + digits.data() + std::string(kHiddenSuffix);
        const int made = make(*name);
        if (made >= 0 || errno != EEXIST)
            return made;
    }
    return -1;
}

bool isHiddenTemporary(const std::string& name)
{
    if (name.size() != kHiddenPrefix.size() + kHiddenDigits + kHiddenSuffix.size() || !name.starts_with(kHiddenPrefix)
        || !name.ends_with(kHiddenSuffix))
        return false;
    const std::string_view digits = std::string_view(name).substr(kHiddenPrefix.size(), kHiddenDigits);
    return digits.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// A save that was killed after its temporary got a name left it behind. One younger than a minute
// may still belong to a save going on (another user's, on a shared folder), so it stays for now.
void removeStaleTemporaries(const std::string& folder)
{
    std::error_code failed;
    const auto cutoff = fs::file_time_type::clock::now() - std::chrono::minutes(1);
    for (fs::directory_iterator entry(folder, failed), end; !failed && entry != end; entry.increment(failed)) {
        if (!isHiddenTemporary(entry->path().filename().string()))
            continue;
        std::error_code unreadable;
        if (fs::is_regular_file(entry->symlink_status(unreadable)) && entry->last_write_time(unreadable) < cutoff
            && !unreadable)
            ::unlink(entry->path().c_str());
    }
}

// Where the kernel shows a descriptor as a name, so that linkat() can give an unnamed file one.
std::string descriptorName(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

// The new file's descriptor and, once it has one, its hidden name (empty while it is unnamed).
struct Temporary {
    int fd = -1;
    std::string name;
};

// A new file in the folder, with the permissions a new file gets there (the kernel applies the
// user's umask): unnamed where the file system and /proc allow it, hidden under a name otherwise.
// 0, or the error number.
int makeTemporary(const std::string& folder, Temporary* temporary)
{
#ifdef O_TMPFILE
    if (::access("/proc/self/fd", X_OK) == 0) {
        temporary->fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (temporary->fd >= 0)
            return 0;
        // Anything but a file system that has no unnamed files (EOPNOTSUPP; EISDIR from a kernel that
        // reads the flag as O_DIRECTORY) fails the named way too.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return errno;
    }
#endif
    temporary->fd = withHiddenName(folder, &temporary->name, [](const std::string& name) {
        return ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    });
    return temporary->fd >= 0 ? 0 : errno;
}

// write() may take fewer bytes than offered (a disk that fills in the middle does that once, and
// tells why only at the next call), so this goes on until all are written or one call fails.
int writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        if (written == 0)
            return EIO;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

// The steps before the new file may take a name, each checked: the bytes, their way to the disk
// (where network and removable file systems report what write() did not), the size.
int fillAndSync(int fd, std::string_view bytes)
{
    int failure = writeAll(fd, bytes);
    if (!failure && ::fsync(fd) != 0)
        failure = errno;
    struct stat written {};
    if (!failure && ::fstat(fd, &written) != 0)
        failure = errno;
    if (!failure && written.st_size != static_cast<off_t>(bytes.size()))
        failure = EIO;
    return failure;
}

// The folder's entry of the renamed file on the disk as well, so a stick pulled right after the
// save has it. A folder that cannot be synced (some file systems refuse) leaves the file in place
// all the same, and its bytes are already on the disk.
void syncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

std::string systemErrorText(int error)
{
    // The locale's messages in its own encoding: UTF-8 for the German ones asked for here.
    for (const char* name : {"de_DE.UTF-8", "de_AT.UTF-8", "de_CH.UTF-8", "de_LU.UTF-8", "de_BE.UTF-8",
                             "de_LI.UTF-8", "de_IT.UTF-8"}) {
        locale_t german = ::newlocale(LC_CTYPE_MASK | LC_MESSAGES_MASK, name, locale_t(nullptr));
        if (!german)
            continue;
        std::string text = ::strerror_l(error, german);
        ::freelocale(german);
        return text;
    }
    return ::strerror_l(error, ::uselocale(locale_t(nullptr)));
}

} // namespace

int replaceFileWhole(const std::string& path, std::string_view bytes)
{
    std::string target;
    if (const int failure = followLinks(path, &target))
        return failure;
    struct stat old {};
    const bool replacing = ::lstat(target.c_str(), &old) == 0;
    if (replacing) {
        if (const int kind = notAFile(old.st_mode))
            return kind;
        if (::access(target.c_str(), W_OK) != 0)
            return errno;
    }

    const std::string folder = folderOf(target);
    removeStaleTemporaries(folder);
    Temporary temporary;
    if (const int failure = makeTemporary(folder, &temporary))
        return failure;
    // Where the file system has no permissions (a FAT stick) this fails, and the new file has the
    // folder's usual ones: nothing to tell the user about.
    if (replacing)
        (void)::fchmod(temporary.fd, old.st_mode & 07777);

    int failure = fillAndSync(temporary.fd, bytes);
    // A new file takes its name straight from the unnamed one: it appears whole or not at all. An
    // old one can only be replaced by a rename, so the unnamed file first gets a hidden name of its
    // own, for the moment between the two calls.
    bool placed = false;
    if (!failure && temporary.name.empty()) {
        const std::string unnamed = descriptorName(temporary.fd);
        const auto link = [&unnamed](const std::string& name) {
            return ::linkat(AT_FDCWD, unnamed.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
        };
        if (!replacing) {
            placed = link(target) == 0;
            failure = placed ? 0 : errno;
        } else if (withHiddenName(folder, &temporary.name, link) != 0) {
            failure = errno;
            temporary.name.clear();
        }
    }
    // Linux releases the descriptor whatever close() answers; a failing close is a failed write.
    if (::close(temporary.fd) != 0 && !failure)
        failure = errno == EINTR ? EIO : errno;
    if (!failure && !placed && ::rename(temporary.name.c_str(), target.c_str()) != 0)
        failure = errno;
    if (failure) {
        if (placed)
            ::unlink(target.c_str());
        else if (!temporary.name.empty())
            ::unlink(temporary.name.c_str());
        return failure;
    }
    syncFolder(folder);
    return 0;
}

std::string writeFailureReason(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return "Auf dem Datenträger ist nicht genug Platz.";
    case EROFS:
        return "Der Datenträger ist schreibgeschützt.";
    case EACCES:
        return "Sie haben keine Berechtigung, hier zu schreiben.";
    case EPERM:
        return "Das Schreiben ist hier nicht erlaubt.";
    case ENOENT:
        return "Den Ordner gibt es nicht (mehr). Vielleicht wurde der Datenträger entfernt.";
    case ENOTDIR:
        return "Ein Teil des Pfades ist kein Ordner.";
    case EISDIR:
        return "Unter diesem Namen gibt es bereits einen Ordner.";
    case kNameIsAPipe:
        return "Das ist keine gewöhnliche Datei, sondern eine benannte Pipe; sie bleibt unverändert.";
    case kNameIsADevice:
        return "Das ist keine gewöhnliche Datei, sondern ein Gerät; es bleibt unverändert.";
    case kNameIsASocket:
        return "Das ist keine gewöhnliche Datei, sondern ein Socket; er bleibt unverändert.";
    case EEXIST:
        return "Unter diesem Namen ist inzwischen eine andere Datei entstanden.";
    case ENAMETOOLONG:
        return "Der Name ist zu lang.";
    case EINVAL:
        return "Der Datenträger nimmt diesen Namen nicht an.";
    case ELOOP:
        return "Die Verknüpfung führt im Kreis oder über zu viele weitere Verknüpfungen.";
    case EIO:
        return "Der Datenträger meldet einen Schreibfehler.";
    case EFBIG:
        return "Die Datei ist zu groß für diesen Datenträger.";
    case EMFILE:
    case ENFILE:
        return "Das Programm kann keine weitere Datei öffnen.";
    case ENOMEM:
        return "Es ist nicht genug Arbeitsspeicher frei.";
    case EBUSY:
    case ETXTBSY:
        return "Die Datei wird gerade benutzt.";
    case ESTALE:
    case ENOTCONN:
    case ETIMEDOUT:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
    case ECONNRESET:
    case ECONNABORTED:
        return "Die Verbindung zum Netzlaufwerk ist unterbrochen.";
    default:
        return systemErrorText(error);
    }
}

} // namespace tamrel
