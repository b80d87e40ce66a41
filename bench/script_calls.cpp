// The cost of a script call through the built-in modules: a million calls of
// CWidget.SetX and orv.IsQuestCompleted from a Python loop, against the same
// loop calling bare Boost.Python functions of the same signatures that do
// the least work. The ratio (module / bare) is the binding's own overhead.
// Checked once: both calls leave the same results (the widget's x set, the
// quest answer false).
//
//   bench_script_calls [--benchmark_filter=...]
#include <string>

#include <Python.h>
#include <benchmark/benchmark.h>
#include <boost/python.hpp>

#include "Paired.h"
#include "platform/Log.h"
#include "bindings/ScriptModules.h"
#include "support/TempFolder.h"

namespace bp = boost::python;

namespace {

struct TBareWidget {
    float x = 0.f;
    void SetX(float value) { x = value; }
    float GetX() const { return x; }
};

bool BareIsQuestCompleted(const std::string&) { return false; }

} // namespace

BOOST_PYTHON_MODULE(bare) {
    bp::class_<TBareWidget>("Widget").def("SetX", &TBareWidget::SetX).def("GetX", &TBareWidget::GetX);
    bp::def("IsQuestCompleted", &BareIsQuestCompleted);
}

namespace {

const int kCalls = 1000000;

struct TInterpreter {
    OrvTest::CTempDir dir{"orv_bench_script_calls"};
    TInterpreter() {
        Orv::CreateLogFiles(dir.Path(), "AppLog.html", "QuestLog.html");
        PyImport_AppendInittab("orv", &PyInit_orv);
        PyImport_AppendInittab("scenery", &PyInit_scenery);
        PyImport_AppendInittab("bare", &PyInit_bare);
        Py_Initialize();
        PyRun_SimpleString(
            "import orv, scenery, bare\n"
            "def set_x(w, n):\n"
            "    for i in range(n):\n"
            "        w.SetX(1.5)\n"
            "def quest(f, n):\n"
            "    for i in range(n):\n"
            "        f('0c010000-0000-4000-8000-000000000001')\n"
            "engine_widget = scenery.CWidget()\n"
            "bare_widget = bare.Widget()\n");
    }
};

TInterpreter& Interpreter() {
    static TInterpreter* interpreter = new TInterpreter();
    return *interpreter;
}

// Both sides of each pair give the same results after a few calls.
bool SameResults() {
    static const bool same = [] {
        Interpreter();
        const int failed = PyRun_SimpleString(
            "set_x(engine_widget, 3)\n"
            "set_x(bare_widget, 3)\n"
            "assert engine_widget.GetX() == bare_widget.GetX() == 1.5, (engine_widget.GetX(), bare_widget.GetX())\n"
            "uid = '0c010000-0000-4000-8000-000000000001'\n"
            "assert orv.IsQuestCompleted(uid) is bare.IsQuestCompleted(uid) is False\n");
        return failed == 0;
    }();
    return same;
}

// One run of compiled code (null when it did not compile) in __main__;
// false, with the error printed, when it failed.
bool Evaluate(PyObject* code, PyObject* globals) {
    PyObject* r = code ? PyEval_EvalCode(code, globals, globals) : nullptr;
    if (!r) {
        PyErr_Print();
        return false;
    }
    Py_DECREF(r);
    return true;
}

PyObject* MainGlobals() { return PyModule_GetDict(PyImport_AddModule("__main__")); }

void Run(benchmark::State& state, const char* statement) {
    if (!SameResults()) {
        state.SkipWithError("the module's calls and the bare ones give different results");
        return;
    }
    PyObject* globals = MainGlobals();
    PyObject* code = Py_CompileString(statement, "bench", Py_file_input);
    for (auto _ : state) {
        if (!Evaluate(code, globals)) {
            state.SkipWithError("the script failed");
            break;
        }
    }
    Py_XDECREF(code);
    state.SetItemsProcessed(state.iterations() * kCalls);
}

void BM_WidgetSetX(benchmark::State& state) { Run(state, "set_x(engine_widget, 1000000)"); }
void BM_BareSetX(benchmark::State& state) { Run(state, "set_x(bare_widget, 1000000)"); }
void BM_IsQuestCompleted(benchmark::State& state) { Run(state, "quest(orv.IsQuestCompleted, 1000000)"); }
void BM_BareIsQuestCompleted(benchmark::State& state) { Run(state, "quest(bare.IsQuestCompleted, 1000000)"); }

// The module's loop and the bare one in turn (see Paired.h): what the table
// compares.
void RunPaired(benchmark::State& state, const char* engineStatement, const char* bareStatement) {
    if (!SameResults()) {
        state.SkipWithError("the module's calls and the bare ones give different results");
        return;
    }
    PyObject* globals = MainGlobals();
    PyObject* engineCode = Py_CompileString(engineStatement, "bench", Py_file_input);
    PyObject* bareCode = Py_CompileString(bareStatement, "bench", Py_file_input);
    // After a failure neither side runs again.
    bool failed = false;
    auto eval = [&](PyObject* code) { failed = failed || !Evaluate(code, globals); };
    OrvBench::TimePaired(state, [&] { eval(engineCode); }, [&] { eval(bareCode); });
    if (failed)
        state.SkipWithError("the script failed");
    Py_XDECREF(engineCode);
    Py_XDECREF(bareCode);
}

void BM_SetXPair(benchmark::State& state) {
    RunPaired(state, "set_x(engine_widget, 1000000)", "set_x(bare_widget, 1000000)");
}
void BM_IsQuestCompletedPair(benchmark::State& state) {
    RunPaired(state, "quest(orv.IsQuestCompleted, 1000000)", "quest(bare.IsQuestCompleted, 1000000)");
}

BENCHMARK(BM_WidgetSetX)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSetX)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IsQuestCompleted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareIsQuestCompleted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetXPair)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IsQuestCompletedPair)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
