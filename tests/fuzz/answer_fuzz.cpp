// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the reading of dialog answers. Properties checked on every input:
// - the value is finite, or the answer is reported as too large for a double;
// - the reader never looks past the answer (AddressSanitizer watches the exact-size buffer);
// - blanks, tabs and line feeds change nothing, wherever they stand.

#include "answer_number.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

bool same(const std::optional<double>& a, const std::optional<double>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || std::memcmp(&*a, &*b, sizeof(double)) == 0;
}

std::string withoutBlanks(std::string_view text)
{
    std::string out;
    for (const char c : text)
        if (c != ' ' && c != '\t' && c != '\n')
            out += c;
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view answer(reinterpret_cast<const char*>(data), size);
    const auto value = tamrel::answerValue(answer);
    if (value && !std::isfinite(*value))
        std::abort();

    if (!same(value, tamrel::answerValue(withoutBlanks(answer))))
        std::abort();

    // A blank, a tab or a line feed put in at a place chosen by the input itself.
    if (size > 0) {
        std::string spaced(answer);
        static constexpr char kBlanks[] = {' ', '\t', '\n'};
        spaced.insert(spaced.begin() + static_cast<std::ptrdiff_t>(data[0] % (size + 1)), kBlanks[data[size - 1] % 3]);
        if (!same(value, tamrel::answerValue(spaced)))
            std::abort();
    }
    return 0;
}
