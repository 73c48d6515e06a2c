#pragma once
// A one-line progress bar redrawn in place with a carriage return; meant for
// a terminal only (the caller decides).

#include <cstdint>
#include <ostream>

namespace zelta::render {

// Renders shorter than this finish before a bar would be worth reading.
inline constexpr double kProgressMinSeconds = 2.0;

class ProgressBar {
public:
    explicit ProgressBar(std::ostream& out) : out(out) {}
    // Redraws only when the shown percentage changes.
    void update(int64_t done, int64_t total);
    // Ends the line, if anything was drawn.
    void finish();

private:
    std::ostream& out;
    int lastPercent = -1;
};

}  // namespace zelta::render
