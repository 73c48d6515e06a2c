#pragma once
// The whole of zelta-render between the command line and the exit status:
// load the plug-in, start it as a host does, apply the program and the
// parameter settings, print what a host sees, render. Every failure ends as
// one line on `err`; nothing here exits the process, so tests run it in place.

#include <ostream>
#include <string>
#include <vector>

#include "tools/render/RenderOptions.h"

namespace zelta::render {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// `arguments` excludes the program name. `showProgress` says whether a
// progress bar may be drawn on `err` (it is a terminal).
int runCommandLine(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                   bool showProgress);

int runRender(const RenderOptions& options, std::ostream& out, std::ostream& err, bool showProgress);

}  // namespace zelta::render
