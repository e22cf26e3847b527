// Value semantics for plain records: pickling (protocols 2 and up), equality
// by value and a repr that shows the values. A record lists its fields once:
//
//     value_record<Vec3>(m, "Vec3", field("x", &Vec3::x), field("y", &Vec3::y), field("z", &Vec3::z));
//
// It completes a class already registered under the module, so it adds no
// name to the module and leaves the order of registration alone.
//
// The pickled state is the tuple of the fields, each converted as the binding
// library converts that member type, so a record round-trips between
// processes without a constructor of its own. Records with writable fields
// compare by value and are unhashable, as Python's mutable values are;
// read-only records (frozen_value_record) also hash by value.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/typing.h>

namespace kelda::bindings {

namespace py = pybind11;

template <class T, class M>
struct Field {
    const char* name;
    M T::*member;
};

template <class T, class M>
Field<T, M> field(const char* name, M T::*member) {
    return {name, member};
}

namespace detail {

using State = py::typing::Tuple<py::object, py::ellipsis>;

template <class T, class... M>
py::tuple state_of(const T& value, const Field<T, M>&... fields) {
    return py::make_tuple(py::cast(value.*(fields.member))...);
}

template <class T, class M>
void set_field(T& value, const Field<T, M>& field, py::handle item, const std::string& type_name) {
    try {
        value.*(field.member) = item.cast<M>();
    } catch (const py::cast_error&) {
        throw py::type_error("pickled state of " + type_name + " holds a wrong value for " + field.name);
    }
}

template <class T, class... M, std::size_t... I>
T from_state(const py::tuple& state, const std::string& type_name, std::index_sequence<I...>,
             const Field<T, M>&... fields) {
    T value{};
    (set_field(value, fields, state[I], type_name), ...);
    return value;
}

// Type(name=value, ...), with each value as the attribute shows it.
template <class T, class... M>
std::string repr_of(py::handle self, const Field<T, M>&... fields) {
    std::string out = py::str(py::type::handle_of(self).attr("__name__"));
    out += '(';
    bool first = true;
    (
        [&] {
            if (!first) out += ", ";
            first = false;
            out += fields.name;
            out += '=';
            out += py::repr(self.attr(fields.name)).template cast<std::string>();
        }(),
        ...);
    out += ')';
    return out;
}

// The same value with every list made a tuple, so that it can be hashed.
inline py::object frozen(py::handle value) {
    if (!py::isinstance<py::list>(value) && !py::isinstance<py::tuple>(value)) {
        return py::reinterpret_borrow<py::object>(value);
    }
    const py::sequence items = py::reinterpret_borrow<py::sequence>(value);
    py::tuple out(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) out[i] = frozen(items[i]);
    return out;
}

template <class T, class... M>
void add_value_methods(py::class_<T>& cls, const Field<T, M>&... fields) {
    const std::string type_name = py::str(cls.attr("__name__"));
    cls.def(
           "__eq__",
           [fields...](const T& self, const py::object& other) {
               if (!py::isinstance<T>(other)) return false;
               return state_of(self, fields...).equal(state_of(other.cast<const T&>(), fields...));
           },
           py::arg("other"), "Whether other is a record of the same type with equal fields.")
        .def(
            "__repr__", [fields...](py::handle self) { return repr_of<T>(self, fields...); },
            "The record's type and field values.")
        .def(py::pickle(
            [fields...](const T& self) -> State { return state_of(self, fields...); },
            [type_name, fields...](const State& state) {
                if (state.size() != sizeof...(M)) {
                    throw std::invalid_argument("pickled state of " + type_name + " must hold " +
                                                std::to_string(sizeof...(M)) + " fields");
                }
                return from_state<T>(state, type_name, std::index_sequence_for<M...>{}, fields...);
            }));
}

}  // namespace detail

// A record with writable fields: pickles, compares by value, unhashable.
template <class T, class... M>
void value_record(py::module_& m, const char* name, const Field<T, M>&... fields) {
    auto cls = py::reinterpret_borrow<py::class_<T>>(m.attr(name));
    detail::add_value_methods(cls, fields...);
}

// A read-only record: as value_record, and hashable by value.
template <class T, class... M>
void frozen_value_record(py::module_& m, const char* name, const Field<T, M>&... fields) {
    auto cls = py::reinterpret_borrow<py::class_<T>>(m.attr(name));
    // Before __eq__, which otherwise marks the class unhashable.
    cls.def(
        "__hash__", [fields...](const T& self) { return py::hash(detail::frozen(detail::state_of(self, fields...))); },
        "Hash of the field values.");
    detail::add_value_methods(cls, fields...);
}

}  // namespace kelda::bindings
