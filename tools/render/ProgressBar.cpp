/*
 * Draws a 40-column bar, rewriting the same terminal line after '\r' whenever the whole percentage
 * changes. lastPercent of -1 means nothing drawn yet, so finish ends only a line that exists and
 * resets the bar for reuse.
 */
#include "tools/render/ProgressBar.h"

#include <string>

namespace zelta::render {
namespace {
constexpr int kBarWidth = 40;
}

void ProgressBar::update(int64_t done, int64_t total) {
    if (total <= 0) return;
    const int percent = static_cast<int>(done * 100 / total);
    if (percent == lastPercent) return;
    lastPercent = percent;
    const int filled = percent * kBarWidth / 100;
    out << "\rrendering [" << std::string(static_cast<std::size_t>(filled), '#')
        << std::string(static_cast<std::size_t>(kBarWidth - filled), '.') << "] " << percent << "%" << std::flush;
}

void ProgressBar::finish() {
    if (lastPercent >= 0) out << '\n' << std::flush;
    lastPercent = -1;
}

}  // namespace zelta::render
