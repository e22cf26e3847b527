#include "bindings/notes.hpp"

#include <cmath>
#include <stdexcept>

#include "native/ephemeris/segment_choice.hpp"
#include "native/runtime/noted_error.hpp"
#include "native/time/calendar.hpp"

namespace kelda::bindings {

namespace kn = kelda::native;

namespace {

[[noreturn]] void raise_noted(PyObject* type, const char* message, const std::string& note) {
    PyErr_SetString(type, message);
    py::error_already_set e;
    add_note(e, note);
    throw e;
}

// As Python prints the float, so that the note shows the value passed.
std::string jd_text(double jd) { return py::repr(py::float_(jd)); }

}  // namespace

void add_note(py::error_already_set& e, const std::string& note) {
    if (note.empty()) return;
    const py::object value = e.value();
    if (value && py::hasattr(value, "add_note")) value.attr("add_note")(note);
}

void rethrow_with_note(const std::string& note) {
    // The same mapping as the binding library's own translation.
    try {
        throw;
    } catch (py::error_already_set& e) {
        add_note(e, note);
        throw;
    } catch (const py::builtin_exception& e) {
        e.set_error();
        py::error_already_set raised;
        add_note(raised, note);
        throw raised;
    } catch (const kn::NotedInvalidArgument& e) {
        // The failure's own note (which body, which coverage) comes first.
        PyErr_SetString(PyExc_ValueError, e.what());
        py::error_already_set raised;
        add_note(raised, e.note());
        add_note(raised, note);
        throw raised;
    } catch (const std::invalid_argument& e) {
        raise_noted(PyExc_ValueError, e.what(), note);
    } catch (const std::domain_error& e) {
        raise_noted(PyExc_ValueError, e.what(), note);
    } catch (const std::length_error& e) {
        raise_noted(PyExc_ValueError, e.what(), note);
    } catch (const std::out_of_range& e) {
        raise_noted(PyExc_IndexError, e.what(), note);
    } catch (const std::range_error& e) {
        raise_noted(PyExc_ValueError, e.what(), note);
    } catch (const std::overflow_error& e) {
        raise_noted(PyExc_OverflowError, e.what(), note);
    } catch (const std::runtime_error& e) {
        raise_noted(PyExc_RuntimeError, e.what(), note);
    }
    // Anything else (memory exhaustion, an interrupted call) is passed on as is.
}

std::string epoch_note(double jd, const char* scale) {
    // A non-finite epoch is refused for itself; the note would only repeat it.
    if (!std::isfinite(jd)) return {};
    std::string note = "epoch: JD " + jd_text(jd);
    if (*scale != '\0') note += std::string(" ") + scale;
    const std::string date = kn::calendar_text(jd);
    if (!date.empty()) note += " = " + date;
    return note;
}

std::string epoch_note(double jd, const char* scale, double start_jd, double end_jd) {
    if (!std::isfinite(jd)) return {};
    return kn::coverage_note({}, jd, scale, start_jd, end_jd);
}

}  // namespace kelda::bindings
