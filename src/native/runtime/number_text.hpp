// Numbers in messages: the shortest text that reads back as the same double
// ("0.3", "2", "1e+20", "nan", "-inf").
#pragma once

#include <charconv>
#include <string>

namespace kelda::native {

inline std::string number_text(double x) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, x).ptr;
    return std::string(text, end);
}

}  // namespace kelda::native
