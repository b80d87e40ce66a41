// Options for the sanitizer build (-DORV_SANITIZE=ON) of this test program;
// an ordinary build never calls these functions.
//
// The shut-down test leaves its child process through exit(), where
// LeakSanitizer looks for leaks. Two kinds of memory outlive Py_FinalizeEx
// by design of the libraries, not by a fault of ours, and are suppressed:
// - CPython 3.11 keeps some of what Py_InitializeFromConfig allocates for
//   its static built-in types (their dictionaries) after finalisation.
// - Boost.Python keeps the class and function objects it makes while it
//   defines a module ("orv", "scenery") for the life of the process; its
//   registry refers to them and it never releases them.
// Matching the first needs full stacks through libpython, which is built
// without frame pointers, hence the slow unwinder on malloc.
extern "C" {

const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

const char* __lsan_default_suppressions() {
    return "leak:Py_InitializeFromConfig\n"
           "leak:boost::python::detail::init_module\n";
}

} // extern "C"
