// The noise estimate and the choice of alpha as pixtv._solvers offers them
// (choice_functions.cpp), beside the solvers of solvers_module.cpp.
#pragma once

#include <pybind11/pybind11.h>

void add_choice_functions(pybind11::module_& m);
