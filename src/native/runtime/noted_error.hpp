// A refused value whose fixed message cannot say enough: the failure keeps
// its message and kind (std::invalid_argument), and carries a note for the
// reader, such as which body, which epoch and which coverage. The bindings
// show the note below the message.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace kelda::native {

class NotedInvalidArgument : public std::invalid_argument {
public:
    NotedInvalidArgument(const char* message, std::string note)
        : std::invalid_argument(message), note_(std::move(note)) {}

    const std::string& note() const noexcept { return note_; }

private:
    std::string note_;
};

}  // namespace kelda::native
