#pragma once
// The one option parser of the subcommands, on CLI11: "--name VALUE" options
// (the value is the following argument, whatever it looks like; the last
// occurrence counts), flags, and the plain arguments (operands) in order.
// Problems come back as one line in this program's own words, the same for
// every subcommand: an unknown option, an unexpected argument, an option
// without its value, more operands than the subcommand takes.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pw::app {

class OptionParser {
 public:
  // `subcommand` names the subcommand in the messages ("Unknown option --x for build.").
  explicit OptionParser(std::string subcommand);

  // "--name VALUE"; `into` is set only when the option is given.
  OptionParser& value(const std::string& name, std::string& into);
  OptionParser& value(const std::string& name, std::optional<std::string>& into);
  // "--name VALUE" that may be given more than once: every value, in order.
  OptionParser& values(const std::string& name, std::vector<std::string>& into);
  // "--name": `into` becomes true when given.
  OptionParser& flag(const std::string& name, bool& into);
  // The plain arguments, in order; at most `most` of them (then `tooMany` is the message).
  OptionParser& operands(std::vector<std::string>& into, std::size_t most, std::string tooMany);
  // Every argument that is not a declared option is an operand, also one
  // that starts with "-" (facts and load-address take any file name).
  OptionParser& dashWordsAreOperands();

  // Which words are meant as options (default: "--" and a name); one that is
  // not declared is an unknown option.
  std::function<bool(const std::string& word)> isOptionWord;
  // The messages, where a subcommand words them otherwise.
  std::function<std::string(const std::string& word)> unknownOption;
  std::function<std::string(const std::string& word)> unexpectedArgument;
  std::function<std::string(const std::string& option)> needsValue;

  // Reads `args` (the arguments behind the subcommand's name) into the
  // declared targets. Returns the usage problem, empty when there is none.
  [[nodiscard]] std::string parse(const std::vector<std::string>& args);

 private:
  struct Valued {
    std::string name;
    std::function<void(const std::string&)> store;
  };
  struct Flag {
    std::string name;
    bool* into;
  };
  [[nodiscard]] bool isValued(const std::string& word) const;
  [[nodiscard]] bool isFlag(const std::string& word) const;

  struct Repeated {
    std::string name;
    std::vector<std::string>* into;
  };
  std::vector<Valued> valued_;
  std::vector<Repeated> repeated_;
  std::vector<Flag> flags_;
  std::vector<std::string>* operands_ = nullptr;
  std::size_t mostOperands_ = 0;
  std::string tooMany_;
  bool dashOperands_ = false;
};

// "$C000", "0xC000" or "0XC000": a C64 address written in hexadecimal.
[[nodiscard]] std::optional<unsigned> addressValue(const std::string& text);

}  // namespace pw::app
