// Context for failures: a path argument that also accepts os.PathLike, and
// exceptions that carry a note (shown below the message in a traceback) with
// the file or the epoch concerned. The message itself never changes; the
// exception type is the one the binding library would have raised.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

#include <pybind11/pybind11.h>

namespace kelda::bindings {

namespace py = pybind11;

// A file name from str, bytes or any os.PathLike (os.fspath), as bytes for
// the file system: str is encoded as UTF-8, as a plain str argument is.
struct FilePath {
    std::string value;
};

// Adds note to the exception that e carries.
void add_note(py::error_already_set& e, const std::string& note);

// Raises the Python form of the native exception being handled (the caller is
// inside a catch block), with note added (after the failure's own note, for a
// NotedInvalidArgument); rethrows what it does not translate.
[[noreturn]] void rethrow_with_note(const std::string& note);

// Runs f; a failure leaves with the note that make_note() returns (none when
// it is empty). Call with
// the interpreter lock held (f may release it inside).
template <class F, class Note>
decltype(auto) with_note(F&& f, Note&& make_note) {
    try {
        return f();
    } catch (...) {
        rethrow_with_note(make_note());
    }
}

// As with_note, for failures that concern an epoch: only a rejected value
// (ValueError, IndexError) gets the note; a closed handle or a broken file
// says nothing about the epoch.
template <class F, class Note>
decltype(auto) with_epoch_note(F&& f, Note&& make_note) {
    try {
        return f();
    } catch (const std::invalid_argument&) {
        rethrow_with_note(make_note());
    } catch (const std::out_of_range&) {
        rethrow_with_note(make_note());
    }
}

inline std::string file_note(const FilePath& path) { return "file: " + path.value; }

// "epoch: JD 2451545.0 TDB = 2000-01-01 12:00:00", with the coverage when
// known (as coverage_note writes it); empty for a non-finite epoch, which its
// own message already names.
std::string epoch_note(double jd, const char* scale);
std::string epoch_note(double jd, const char* scale, double start_jd, double end_jd);

}  // namespace kelda::bindings

namespace pybind11::detail {

template <>
struct type_caster<kelda::bindings::FilePath> {
    PYBIND11_TYPE_CASTER(kelda::bindings::FilePath, const_name("str | os.PathLike[str]"));

    bool load(handle src, bool convert) {
        object name = reinterpret_borrow<object>(src);
        if (!PyUnicode_Check(src.ptr()) && !PyBytes_Check(src.ptr())) {
            if (!hasattr(type::handle_of(src), "__fspath__")) return false;
            PyObject* fs = PyOS_FSPath(src.ptr());
            if (fs == nullptr) throw error_already_set();
            name = reinterpret_steal<object>(fs);
        }
        make_caster<std::string> text;
        if (!text.load(name, convert)) return false;
        value.value = cast_op<std::string&&>(std::move(text));
        return true;
    }
};

}  // namespace pybind11::detail
