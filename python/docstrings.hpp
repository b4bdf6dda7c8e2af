#pragma once

// The docstrings of a precision set are written once for both sets; where a text names the
// arrays a name takes or returns, it asks these for the set's numpy element types, so that
// the _FP32 set says float32 and complex64 where the _FP64 set says float64 and complex128.
// The texts that several registration files share are here too.
#include <string>

namespace tarnvex::python {

template <class Real>
std::string real_dtype() {
    return "float" + std::to_string(8 * sizeof(Real));
}

template <class Real>
std::string complex_dtype() {
    return "complex" + std::to_string(16 * sizeof(Real));
}

// "a numpy array of D complex128 elements", the phrase of every state a function takes or returns.
template <class Real>
std::string complex_vector_text() {
    return "a numpy array of D " + complex_dtype<Real>() + " elements";
}

// The class text of a record that only a solver function makes.
inline std::string returned_record_doc(const std::string& text) {
    return text + "; it has no constructor. Each list property reads as a new list.";
}

constexpr const char* time_grid_doc = "The times given, in the inverse units of the couplings (list of floats).";

// What the functions of a time grid refuse, to follow "ValueError for".
constexpr const char* phase_refusal_clause =
    "a time at which a phase E t is not a finite number (an infinite time, or one so long that E t exceeds the "
    "range of the precision)";

// ... and the functions taking a start state.
inline std::string state_refusal_clause(const std::string& argument) {
    const std::string article = argument.find_first_of("aeiou") == 0 ? "an " : "a ";
    return article + argument + " of another length than D, or one holding a NaN or an infinity (the message names "
           "its first such position)";
}

}  // namespace tarnvex::python
