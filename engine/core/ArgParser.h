// A command-line parser for the programs: named options with checked values, one clear message for
// the first bad argument, and the options' part of the usage text.
#pragma once

#include <charconv>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class ArgParser {
public:
    // Stores a value; on a bad one returns what the option takes ("takes a whole number from 1 to
    // 9"), which the parser turns into `--name takes ..., not "value"`. Empty means stored.
    using Setter = std::function<std::string(const std::string& value)>;

    // A switch without a value.
    void flag(const std::string& name, bool& target, const std::string& help);
    // A switch that ends the parse at once (--help, --version): what follows it is not read.
    void finalFlag(const std::string& name, bool& target, const std::string& help);
    // Another spelling of an option already added ("-h" for "--help"); not listed in the help.
    void alias(const std::string& spelling, const std::string& name);
    // A value taken as written; an empty one is refused unless allowed.
    void text(const std::string& name, const std::string& valueName, std::string& target, const std::string& help,
              bool allowEmpty = false);
    void value(const std::string& name, const std::string& valueName, Setter set, const std::string& help);

    // A whole number from lo to hi, in decimal.
    template <typename T>
    void integer(const std::string& name, const std::string& valueName, T& target, T lo, T hi,
                 const std::string& help) {
        value(name, valueName, [&target, lo, hi](const std::string& text) { return readInteger(text, lo, hi, target); },
              help);
    }
    template <typename T>
    void integer(const std::string& name, const std::string& valueName, std::optional<T>& target, T lo, T hi,
                 const std::string& help) {
        value(name, valueName,
              [&target, lo, hi](const std::string& text) {
                  T number{};
                  std::string refusal = readInteger(text, lo, hi, number);
                  if (refusal.empty()) target = number;
                  return refusal;
              },
              help);
    }
    // A decimal number (fractions allowed) from lo to hi.
    void decimal(const std::string& name, const std::string& valueName, double& target, double lo, double hi,
                 const std::string& help);
    // One of a few words, each standing for a value.
    template <typename T>
    void choice(const std::string& name, const std::string& valueName, T& target,
                std::vector<std::pair<std::string, T>> choices, const std::string& help) {
        std::vector<std::string> words;
        for (const auto& c : choices) words.push_back(c.first);
        value(name, valueName,
              [&target, choices = std::move(choices), refusal = "is " + listOfWords(words)](const std::string& text) {
                  for (const auto& c : choices) {
                      if (c.first == text) {
                          target = c.second;
                          return std::string();
                      }
                  }
                  return refusal;
              },
              help);
    }

    // Reads the arguments after the program name ("--name value" or "--name=value"). False with
    // `error` set at the first unknown option, missing or bad value; options read before it keep
    // what they were given.
    bool parse(const std::vector<std::string>& args, std::string& error);
    // Whether the option was on the command line of the last parse.
    bool given(const std::string& name) const;
    // One aligned line (or more) per option, in the order they were added.
    std::string help() const;

    // "a, b or c".
    static std::string listOfWords(const std::vector<std::string>& words);

private:
    struct Option {
        std::string name;
        std::string valueName;  // empty for a switch
        std::string help;
        bool final = false;
        std::function<void()> set;  // a switch
        Setter setValue;            // an option with a value
    };

    template <typename T>
    static std::string readInteger(const std::string& text, T lo, T hi, T& out) {
        T number{};
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (ec != std::errc() || end != text.data() + text.size() || number < lo || number > hi)
            return "takes a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
        out = number;
        return {};
    }
    void add(Option option);
    const Option* find(const std::string& spelling) const;

    std::vector<Option> options_;
    std::vector<std::pair<std::string, std::string>> aliases_;
    std::set<std::string> given_;
};

}  // namespace engine
