// Not yet built: the registration routines of this area register nothing.
#include "bindings/registration.hpp"

namespace kelda::bindings {

void register_ievaluator(py::module_&) {}
void register_tt_to_tdb_evaluator(py::module_&) {}
void register_chebyshev_evaluator(py::module_&) {}
void register_type13_evaluator(py::module_&) {}
void register_composite_evaluators(py::module_&) {}
void register_topocentric_and_fixed_star_evaluators(py::module_&) {}

}  // namespace kelda::bindings
