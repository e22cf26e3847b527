// Shared ownership for kernel handles created from Python. Destroying a handle
// closes its file, which is done with the interpreter lock released when the
// destroying thread holds it (and as is when it does not: a native owner, or
// a handle dropped inside a stretch that already released the lock).
#pragma once

#include <memory>
#include <utility>

#include <pybind11/pybind11.h>

namespace kelda::bindings {

template <class Handle>
void destroy_handle(Handle* handle) {
    if (PyGILState_Check()) {
        pybind11::gil_scoped_release release;
        delete handle;
    } else {
        delete handle;
    }
}

// Builds the handle; call it with the interpreter lock released.
template <class Handle, class... Args>
std::shared_ptr<Handle> make_handle(Args&&... args) {
    return std::shared_ptr<Handle>(new Handle(std::forward<Args>(args)...), &destroy_handle<Handle>);
}

}  // namespace kelda::bindings
