#pragma once
// Work that may run for minutes (an index build, a conversion), done in a
// child process so that it can be stopped at once wherever it stands: a
// killed child leaves no partial file, since every file omvik writes is
// written whole beside its name and renamed onto it (replacing_file.h). The
// child leads a process group of its own, which goes with it, helpers it
// started included; it dies with the thread that started it.

#include <atomic>
#include <functional>

#include "python/src/opened_database.h"

namespace omvik::python {

enum class ChildOutcome { done, failed, stopped };

// Runs `work` in a child process, what it says reaching `said` here: done
// when it returns true, failed when false or when the child could not run
// (said why), stopped once `stop` was seen set (polled every few ms).
ChildOutcome run_in_child(const std::function<bool(SaidLines&)>& work, const std::atomic<bool>& stop, SaidLines& said);

}  // namespace omvik::python
