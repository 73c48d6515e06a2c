#pragma once
// An in-process host callback that records every call and answers from a
// table the test fills in. Plain C callbacks cannot capture, so the current
// host is a global of the test process.

#include <cstdint>
#include <functional>
#include <vector>

#include "frame/AEffect.h"

namespace zelta::testing {

struct RecordedCall {
    AEffect* effect;
    int32_t opcode;
    int32_t index;
    intptr_t value;
    void* ptr;
    float opt;
};

class RecordingHost {
public:
    RecordingHost() { current() = this; }
    ~RecordingHost() { current() = nullptr; }

    static intptr_t callback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
        RecordingHost* host = current();
        if (!host) return 0;
        host->calls.push_back({effect, opcode, index, value, ptr, opt});
        return host->answer ? host->answer(host->calls.back()) : host->defaultAnswer;
    }

    std::vector<RecordedCall> calls;
    std::function<intptr_t(const RecordedCall&)> answer;
    intptr_t defaultAnswer = 0;

private:
    static RecordingHost*& current() {
        static RecordingHost* host = nullptr;
        return host;
    }
};

}  // namespace zelta::testing
