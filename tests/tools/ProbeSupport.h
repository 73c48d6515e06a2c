#pragma once
// Loads the logging probe plug-in and reads back what it saw.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/PluginHost.h"
#include "tests/tools/ProbePlugin.h"

namespace zelta::testing {

struct Probe {
    std::unique_ptr<host::PluginLibrary> library;

    // Holding the library keeps the probe's log alive after the instance
    // under test (possibly loaded again by the code under test) is closed.
    Probe(int32_t inputs, int32_t outputs, int32_t flags) {
        std::string error;
        library = host::PluginLibrary::load(ZELTA_PROBE_PLUGIN, error);
        if (!library) {
            ADD_FAILURE() << error;
            return;
        }
        reinterpret_cast<ProbeConfigureFunction>(library->symbol(kProbeConfigureSymbol))(inputs, outputs, flags);
    }

    std::vector<ProbeEvent> events() const {
        int32_t count = 0;
        const ProbeEvent* first = reinterpret_cast<ProbeEventsFunction>(library->symbol(kProbeEventsSymbol))(&count);
        return std::vector<ProbeEvent>(first, first + count);
    }

    // The calls that change the instance's state, as short readable lines;
    // queries (names, displays, program number) are left out.
    std::vector<std::string> lifecycle() const {
        std::vector<std::string> lines;
        char line[64];
        for (const ProbeEvent& e : events()) {
            switch (e.call) {
                case ProbeCall::Process:
                    std::snprintf(line, sizeof line, "process %d", e.frames);
                    break;
                case ProbeCall::ProcessReplacing:
                    std::snprintf(line, sizeof line, "replace %d", e.frames);
                    break;
                case ProbeCall::SetParameter:
                    std::snprintf(line, sizeof line, "set %d %g", e.index, static_cast<double>(e.opt));
                    break;
                case ProbeCall::Dispatch:
                    switch (e.opcode) {
                        case effOpen: std::snprintf(line, sizeof line, "open"); break;
                        case effClose: std::snprintf(line, sizeof line, "close"); break;
                        case effSetSampleRate: std::snprintf(line, sizeof line, "rate %g", static_cast<double>(e.opt)); break;
                        case effSetBlockSize: std::snprintf(line, sizeof line, "block %ld", static_cast<long>(e.value)); break;
                        case effSetProgram: std::snprintf(line, sizeof line, "program %ld", static_cast<long>(e.value)); break;
                        case effMainsChanged: std::snprintf(line, sizeof line, "mains %ld", static_cast<long>(e.value)); break;
                        default: continue;
                    }
                    break;
            }
            lines.push_back(line);
        }
        return lines;
    }
};

}  // namespace zelta::testing
