// The command-line parser: option table, argument scan with one message per refusal, aligned help.
#include "engine/core/ArgParser.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace engine {

namespace {

// Help lines start their text in this column at least, more when an option's name is longer.
constexpr size_t kHelpColumn = 22;

// Prints limits for messages the short way: 0.5 gives "0.5" and 100 gives "100", where
// std::to_string would add trailing zeros.
std::string formatNumber(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace

void ArgParser::add(Option option) { options_.push_back(std::move(option)); }

// The lambda keeps a reference to the target, as the setters of the other options do, so the
// target must outlive every parse. The null setValue is what marks an option as a switch for
// parse().
void ArgParser::flag(const std::string& name, bool& target, const std::string& help) {
    add({name, "", help, false, [&target] { target = true; }, nullptr});
}

void ArgParser::finalFlag(const std::string& name, bool& target, const std::string& help) {
    add({name, "", help, true, [&target] { target = true; }, nullptr});
}

void ArgParser::alias(const std::string& spelling, const std::string& name) { aliases_.emplace_back(spelling, name); }

void ArgParser::text(const std::string& name, const std::string& valueName, std::string& target,
                     const std::string& help, bool allowEmpty) {
    value(name, valueName,
          [&target, allowEmpty](const std::string& text) {
              if (text.empty() && !allowEmpty) return std::string("takes a value that is not empty");
              target = text;
              return std::string();
          },
          help);
}

void ArgParser::value(const std::string& name, const std::string& valueName, Setter set, const std::string& help) {
    add({name, valueName, help, false, nullptr, std::move(set)});
}

void ArgParser::decimal(const std::string& name, const std::string& valueName, double& target, double lo, double hi,
                        const std::string& help) {
    value(name, valueName,
          [&target, lo, hi](const std::string& text) {
              // Parsing into a local leaves the target untouched when the text is refused. The end
              // check rejects trailing text such as "1.5x", and isfinite rejects "inf" and "nan",
              // which from_chars accepts. Both limits are inclusive.
              double number = 0;
              const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
              if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(number) || number < lo ||
                  number > hi)
                  return "takes a number from " + formatNumber(lo) + " to " + formatNumber(hi);
              target = number;
              return std::string();
          },
          help);
}

// Aliases are resolved once, not through each other, and the last one added for a spelling wins.
// Returns null for an unknown name.
const ArgParser::Option* ArgParser::find(const std::string& spelling) const {
    std::string name = spelling;
    for (const auto& [alias, target] : aliases_) {
        if (alias == spelling) name = target;
    }
    for (const Option& o : options_) {
        if (o.name == name) return &o;
    }
    return nullptr;
}

// Each argument is split into spelling and value, looked up by find(), then handed to the option's
// own setter, whose non-empty answer is the refusal.
bool ArgParser::parse(const std::vector<std::string>& args, std::string& error) {
    given_.clear();
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Only arguments that begin with "--" are split at "=": "--size=3" gives "--size" and "3",
        // while "-s=3" is looked up whole. Without "=", equals is npos and substr takes the full
        // argument.
        const size_t equals = arg.rfind("--", 0) == 0 ? arg.find('=') : std::string::npos;
        const std::string spelling = arg.substr(0, equals);
        const Option* option = spelling.size() > 1 && spelling[0] == '-' ? find(spelling) : nullptr;
        if (!option) {
            error = (arg.empty() || arg[0] != '-' ? "unexpected argument \"" : "unknown option \"") + spelling +
                    "\" (see --help)";
            return false;
        }
        // The main name is recorded, so given("--help") also holds after an alias was used.
        given_.insert(option->name);
        if (!option->setValue) {
            if (equals != std::string::npos) {
                error = option->name + " takes no value";
                return false;
            }
            option->set();
            if (option->final) return true;
            continue;
        }
        std::string text;
        if (equals != std::string::npos) {
            text = arg.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            // The next argument is taken whatever it looks like, so a value may begin with a dash,
            // as in "--offset -5".
            text = args[++i];
        } else {
            error = option->name + " needs a value";
            return false;
        }
        const std::string refusal = option->setValue(text);
        if (!refusal.empty()) {
            error = option->name + " " + refusal + ", not \"" + text + "\"";
            return false;
        }
    }
    return true;
}

bool ArgParser::given(const std::string& name) const { return given_.count(name) > 0; }

std::string ArgParser::help() const {
    size_t column = kHelpColumn;
    // Two spaces of indent, one between name and value name, and two before the text.
    // "--output-directory PATH" needs 2 + 18 + 1 + 4 + 2 = 27 columns, which then applies to every
    // option.
    for (const Option& o : options_) column = std::max(column, 2 + o.name.size() + 1 + o.valueName.size() + 2);
    std::string text;
    for (const Option& o : options_) {
        std::string line = "  " + o.name + (o.valueName.empty() ? "" : " " + o.valueName);
        size_t start = 0;
        do {
            const size_t end = o.help.find('\n', start);
            line.resize(column, ' ');
            text += line + o.help.substr(start, end == std::string::npos ? std::string::npos : end - start) + "\n";
            // Later lines of a multi-line help start empty, so resize() pads them with blanks up
            // to the text column.
            line.clear();
            start = end == std::string::npos ? end : end + 1;
        } while (start != std::string::npos);
    }
    return text;
}

std::string ArgParser::listOfWords(const std::vector<std::string>& words) {
    std::string text;
    for (size_t i = 0; i < words.size(); ++i) {
        // The separator goes before each word but the first, so one word stands alone and two give
        // "a or b".
        if (i > 0) text += i + 1 == words.size() ? " or " : ", ";
        text += words[i];
    }
    return text;
}

}  // namespace engine
