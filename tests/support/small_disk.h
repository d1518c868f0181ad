// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small file system of its own for one test (a tmpfs, mounted at a new folder and gone with the
// object): a disk that really fills, a folder that really is read-only, also for root. Mounting needs
// root (CI and the developers' containers run as root); elsewhere mounted() is false and whyNot()
// says why, for the test to skip with.

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace tamrel::testing {

class SmallDisk {
public:
    static constexpr std::size_t kPage = 4096;

    explicit SmallDisk(std::size_t bytes)
    {
        char name[] = "/tmp/tamrel-disk-XXXXXX";
        if (!::mkdtemp(name)) {
            m_whyNot = std::string("no folder to mount on: ") + std::strerror(errno);
            return;
        }
        m_path = name;
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        if (::mount("tamrel-test", m_path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            m_whyNot = std::string("a tmpfs cannot be mounted here (needs root): ") + std::strerror(errno);
            ::rmdir(m_path.c_str());
            m_path.clear();
            return;
        }
        m_mounted = true;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(m_path.c_str(), MNT_DETACH);
        if (!m_path.empty())
            ::rmdir(m_path.c_str());
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }
    const std::string& whyNot() const { return m_whyNot; }
    const std::string& path() const { return m_path; }

    std::size_t freeBytes() const
    {
        struct statvfs disk {};
        if (::statvfs(m_path.c_str(), &disk) != 0)
            return 0;
        return static_cast<std::size_t>(disk.f_bavail) * disk.f_frsize;
    }

    // Takes space with a file of its own at the top of the disk until exactly `free` bytes (whole
    // pages) are left; false when the disk has less than that already.
    bool leaveFree(std::size_t free)
    {
        const std::size_t now = freeBytes();
        if (now < free)
            return false;
        const std::string filler = m_path + "/.filler" + std::to_string(m_fillers++);
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const std::vector<char> zeros(now - free);
        const bool written = ::write(fd, zeros.data(), zeros.size()) == static_cast<ssize_t>(zeros.size());
        ::close(fd);
        return written && freeBytes() == free;
    }

    // The whole disk read-only from now on, whoever writes.
    bool makeReadOnly()
    {
        return ::mount("tamrel-test", m_path.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                       nullptr) == 0;
    }

private:
    std::string m_path;
    std::string m_whyNot;
    bool m_mounted = false;
    int m_fillers = 0;
};

inline void writeWholeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string readWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace tamrel::testing
