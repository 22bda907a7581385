// What one simulated game produced, stage by stage, and its one-line text form for the worker pipe.
#include "tools/sim/GameResult.h"

#include <sstream>

namespace sim {

std::string GameResult::encode() const {
    std::ostringstream out;
    out << "G " << index << ' ' << static_cast<int>(end) << ' ' << finalScore << ' ' << stages.size();
    for (const StageResult& s : stages)
        out << ' ' << s.stage << ' ' << s.passed << ' ' << s.points << ' ' << s.tilesLeft << ' ' << s.bonus
            << ' ' << s.moves << ' ' << s.dice << ' ' << s.hammers;
    // The error text goes last and may hold spaces, but never a line break.
    std::string message = error;
    for (char& c : message)
        if (c == '\n' || c == '\r') c = ' ';
    out << " |" << message;
    return out.str();
}

std::optional<GameResult> GameResult::parse(const std::string& line) {
    const size_t bar = line.find(" |");
    if (bar == std::string::npos) return std::nullopt;
    std::istringstream in(line.substr(0, bar));
    std::string tag;
    GameResult r;
    int end = -1;
    size_t count = 0;
    if (!(in >> tag >> r.index >> end >> r.finalScore >> count) || tag != "G") return std::nullopt;
    if (end < 0 || end > static_cast<int>(End::Failed) || r.index < 0 || count > 100000) return std::nullopt;
    r.end = static_cast<End>(end);
    r.stages.resize(count);
    for (StageResult& s : r.stages) {
        int passed = 0;
        if (!(in >> s.stage >> passed >> s.points >> s.tilesLeft >> s.bonus >> s.moves >> s.dice >> s.hammers))
            return std::nullopt;
        s.passed = passed != 0;
    }
    std::string extra;
    if (in >> extra) return std::nullopt;
    r.error = line.substr(bar + 2);
    return r;
}

}  // namespace sim
