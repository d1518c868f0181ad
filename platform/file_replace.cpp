// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_replace.h"

#include <array>
#include <cerrno>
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

// The file a symbolic link at path points to, so that saving over a link replaces the picture
// behind it and not the link; path itself otherwise.
std::string targetOf(const std::string& path)
{
    std::error_code failed;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, failed))) {
        const std::filesystem::path resolved = std::filesystem::canonical(path, failed);
        if (!failed)
            return resolved.string();
    }
    return path;
}

std::string folderOf(const std::string& path)
{
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? std::string(".") : folder;
}

// A new, hidden file in the folder, made with the permissions a new file gets there (the kernel
// applies the user's umask). -1 with errno set when the folder does not take one.
int createBeside(const std::string& folder, std::string* name)
{
    std::random_device entropy;
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::array<char, 16> suffix{};
        std::snprintf(suffix.data(), suffix.size(), "%08x", static_cast<unsigned>(entropy()));
        *name = folder + "/.tamrel-" + suffix.data() + ".tmp";
        const int fd = ::open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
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

// The steps between a new file and its rename, each checked: the bytes, their way to the disk
// (where network and removable file systems report what write() did not), the size, the close.
int fillAndClose(int fd, std::string_view bytes)
{
    int failure = writeAll(fd, bytes);
    if (!failure && ::fsync(fd) != 0)
        failure = errno;
    struct stat written {};
    if (!failure && ::fstat(fd, &written) != 0)
        failure = errno;
    if (!failure && written.st_size != static_cast<off_t>(bytes.size()))
        failure = EIO;
    // Linux releases the descriptor whatever close() answers; a failing close is a failed write.
    if (::close(fd) != 0 && !failure)
        failure = errno == EINTR ? EIO : errno;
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
    const std::string target = targetOf(path);
    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0;
    if (replacing && S_ISREG(old.st_mode) && ::access(target.c_str(), W_OK) != 0)
        return errno;

    const std::string folder = folderOf(target);
    std::string temporary;
    const int fd = createBeside(folder, &temporary);
    if (fd < 0)
        return errno;
    // Where the file system has no permissions (a FAT stick) this fails, and the new file has the
    // folder's usual ones: nothing to tell the user about.
    if (replacing && S_ISREG(old.st_mode))
        (void)::fchmod(fd, old.st_mode & 07777);

    int failure = fillAndClose(fd, bytes);
    if (!failure && ::rename(temporary.c_str(), target.c_str()) != 0)
        failure = errno;
    if (failure) {
        ::unlink(temporary.c_str());
        return failure;
    }
    syncFolder(folder);
    return 0;
}

std::string writeFailureReason(int error)
{
    if (error == ENOSPC || error == EDQUOT)
        return "Auf dem Datenträger ist nicht genug Platz.";
    return systemErrorText(error);
}

} // namespace tamrel
