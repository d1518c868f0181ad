// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A German C library locale made for a test, as a German installation has it: built with localedef
// into a folder of its own and found through LOCPATH while the test needs it.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace tamrel::testing {

class GermanLocale {
public:
    // Makes the locale; available() tells whether that worked (localedef and the locales package's de_DE).
    GermanLocale()
    {
        char folder[] = "/tmp/tamrel-locale-XXXXXX";
        if (!::mkdtemp(folder))
            return;
        m_folder = folder;
        const std::string made = m_folder + "/de_DE.UTF-8";
        const std::string command = "localedef -i de_DE -f UTF-8 '" + made + "' >/dev/null 2>&1";
        m_available = std::system(command.c_str()) == 0 && std::filesystem::exists(made);
    }
    ~GermanLocale()
    {
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder);
    }
    GermanLocale(const GermanLocale&) = delete;
    GermanLocale& operator=(const GermanLocale&) = delete;

    bool available() const { return m_available; }
    static constexpr const char* kName = "de_DE.UTF-8";

    // Runs use() with LOCPATH pointing at the locale, then puts LOCPATH back as it was.
    template <typename Use>
    void whileFound(Use use) const
    {
        const char* before = std::getenv("LOCPATH");
        const std::string keep = before ? before : "";
        if (m_available)
            ::setenv("LOCPATH", m_folder.c_str(), 1);
        use();
        if (before)
            ::setenv("LOCPATH", keep.c_str(), 1);
        else
            ::unsetenv("LOCPATH");
    }

private:
    std::string m_folder;
    bool m_available = false;
};

} // namespace tamrel::testing
