#include "app/option_parser.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <string_view>

#include "base/hex.h"

namespace pw::app {

namespace {

// Every value handed to CLI11 carries this mark in front, so an empty value or
// one that starts with "-" stays the value of its option.
constexpr char kValueMark = '\x1F';

std::string unmarked(std::string text) {
  if (!text.empty() && text.front() == kValueMark) text.erase(0, 1);
  return text;
}

}  // namespace

OptionParser::OptionParser(std::string subcommand) {
  isOptionWord = [](const std::string& w) { return w.size() > 2 && w.rfind("--", 0) == 0; };
  unknownOption = [subcommand](const std::string& w) { return "Unknown option " + w + " for " + subcommand + "."; };
  unexpectedArgument = [subcommand](const std::string& w) {
    return "Unexpected argument " + w + " for " + subcommand + ".";
  };
  needsValue = [](const std::string& o) { return "The option " + o + " needs a value."; };
}

OptionParser& OptionParser::value(const std::string& name, std::string& into) {
  valued_.push_back({name, [&into](const std::string& v) { into = v; }});
  return *this;
}

OptionParser& OptionParser::value(const std::string& name, std::optional<std::string>& into) {
  valued_.push_back({name, [&into](const std::string& v) { into = v; }});
  return *this;
}

OptionParser& OptionParser::values(const std::string& name, std::vector<std::string>& into) {
  repeated_.push_back({name, &into});
  return *this;
}

OptionParser& OptionParser::flag(const std::string& name, bool& into) {
  flags_.push_back({name, &into});
  return *this;
}

OptionParser& OptionParser::operands(std::vector<std::string>& into, std::size_t most, std::string tooMany) {
  operands_ = &into;
  mostOperands_ = most;
  tooMany_ = std::move(tooMany);
  return *this;
}

OptionParser& OptionParser::dashWordsAreOperands() {
  dashOperands_ = true;
  return *this;
}

bool OptionParser::isValued(const std::string& word) const {
  return std::any_of(valued_.begin(), valued_.end(), [&](const Valued& v) { return v.name == word; });
}

bool OptionParser::isFlag(const std::string& word) const {
  return std::any_of(flags_.begin(), flags_.end(), [&](const Flag& f) { return f.name == word; });
}

std::string OptionParser::parse(const std::vector<std::string>& args) {
  // The words are taken apart here in order, so the first problem on the line
  // is the one reported; CLI11 then reads the options. Each value is joined to
  // its option, so it is taken whatever it looks like.
  std::vector<std::string> words;
  std::vector<std::string> plain;
  std::vector<std::vector<std::string>> repeatedValues(repeated_.size());
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const auto eq = a.find('=');
    const std::string name = eq == std::string::npos ? a : a.substr(0, eq);
    const bool joined = eq != std::string::npos && isOptionWord(a);  // "--name=VALUE"
    const auto repeated = std::find_if(repeated_.begin(), repeated_.end(), [&](const Repeated& r) {
      return r.name == a || (joined && r.name == name);
    });
    if (repeated != repeated_.end()) {
      auto& into = repeatedValues[static_cast<std::size_t>(repeated - repeated_.begin())];
      if (repeated->name == a) {
        if (i + 1 >= args.size()) return needsValue(a);
        into.push_back(args[++i]);
      } else {
        into.push_back(a.substr(eq + 1));
      }
    } else if (isValued(a)) {
      if (i + 1 >= args.size()) return needsValue(a);
      words.push_back(a + "=" + kValueMark + args[++i]);
    } else if (joined && isValued(name)) {
      // Marked as a separate value is: an empty one stays empty instead of
      // taking the next word.
      words.push_back(name + "=" + kValueMark + a.substr(eq + 1));
    } else if (isFlag(a)) {
      words.push_back(a);
    } else if (!dashOperands_ && isOptionWord(a)) {
      return unknownOption(a);
    } else if (operands_ == nullptr) {
      return unexpectedArgument(a);
    } else if (plain.size() == mostOperands_) {
      return tooMany_;
    } else {
      plain.push_back(a);
    }
  }

  CLI::App cli;
  cli.set_help_flag();
  cli.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  std::vector<std::string> values(valued_.size());
  std::vector<CLI::Option*> valueOptions;
  for (std::size_t k = 0; k < valued_.size(); ++k) valueOptions.push_back(cli.add_option(valued_[k].name, values[k]));
  for (const Flag& f : flags_) cli.add_flag(f.name, *f.into)->disable_flag_override();
  std::reverse(words.begin(), words.end());  // CLI11 takes the words last first
  try {
    cli.parse(words);
  } catch (const CLI::ParseError& e) {
    return e.what();  // not reached: the words are sorted out above
  }
  for (std::size_t k = 0; k < valued_.size(); ++k) {
    if (valueOptions[k]->count() > 0) valued_[k].store(unmarked(values[k]));
  }
  for (std::size_t k = 0; k < repeated_.size(); ++k) *repeated_[k].into = std::move(repeatedValues[k]);
  if (operands_ != nullptr) *operands_ = std::move(plain);
  return {};
}

std::optional<unsigned> addressValue(const std::string& text) {
  const std::string_view t(text);
  if (t.size() > 1 && t[0] == '$') return parseHexDigits(t.substr(1));
  if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) return parseHexDigits(t.substr(2));
  return std::nullopt;
}

}  // namespace pw::app
