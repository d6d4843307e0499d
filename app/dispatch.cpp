#include "app/dispatch.h"

#include <algorithm>
#include <cstdio>

#include "app/help_topics.h"

namespace pw::app {

#define PW_SUBCOMMAND(id) const SubcommandEntry& id##Subcommand();
#include "app/subcommand_list.h"
#undef PW_SUBCOMMAND

namespace {

constexpr const char* kHelpWord = "help";

bool isHelpOption(std::string_view arg) { return arg == "--help" || arg == "-h"; }

// main() flushes stdout at the end and reports a write that did not get through.
void printOut(const std::string& text) { std::fputs(text.c_str(), stdout); }

// The classic option line's usage, the last part of the overview.
std::string classicLineUsage() {
  return "  platterwright [PROJECT.C64LINK] [-D64 NAME] [-INC NAME] [-L0|-L1|-L2|-DIRENT] [-FF|-LF]\n"
         "                [-INTERLEAVE N] [-DISKNAME NAME] [-DISKID ID] [-SILENT]\n"
         "      The classic option line; without -D64 and -INC it opens the window.\n";
}

}  // namespace

int usageError(MessagePort& messages, const std::string& what, const char* subcommand) {
  std::string line = what;
  if (!line.empty() && line.back() != '.') line += '.';
  line += " See: platterwright help";
  if (subcommand != nullptr) {
    line += ' ';
    line += subcommand;
  }
  messages.show(line);
  return kExitUsage;
}

std::vector<const SubcommandEntry*> allSubcommands() {
  return {
#define PW_SUBCOMMAND(id) &id##Subcommand(),
#include "app/subcommand_list.h"
#undef PW_SUBCOMMAND
  };
}

const SubcommandEntry* findSubcommand(std::string_view name) {
  for (const SubcommandEntry* entry : allSubcommands()) {
    if (name == entry->name) return entry;
  }
  return nullptr;
}

std::string versionText() { return std::string("platterwright ") + PW_VERSION + "\n"; }

std::string overviewText() {
  std::string text = "Usage:\n";
  for (const SubcommandEntry* entry : allSubcommands()) text += entry->usage;
  text += "  platterwright help [SUBCOMMAND] | --help | -h | --version\n";
  text += helpTopicsLines();
  text += classicLineUsage();
  return text;
}

std::optional<int> dispatchSubcommandLine(const std::vector<std::string>& args, MessagePort& messages) {
  if (args.empty()) return std::nullopt;
  const std::string& first = args.front();
  if (first == "--version") {
    printOut(versionText());
    return kExitSuccess;
  }
  if (isHelpOption(first) || first == kHelpWord) {
    if (args.size() == 1) {
      printOut(overviewText());
      return kExitSuccess;
    }
    if (args.size() == 2 && first == kHelpWord) {
      if (isHelpOption(args[1]) || args[1] == kHelpWord) {  // help asked about itself
        printOut(overviewText());
        return kExitSuccess;
      }
      if (const SubcommandEntry* entry = findSubcommand(args[1])) {
        printOut(std::string("Usage:\n") + entry->usage);
        return kExitSuccess;
      }
      if (const auto topic = helpTopic(args[1])) {
        printOut(*topic);
        return kExitSuccess;
      }
      return usageError(messages, "There is no subcommand or help topic " + args[1]);
    }
    return usageError(messages, first + " takes at most the name of one subcommand");
  }
  const SubcommandEntry* entry = findSubcommand(first);
  if (entry == nullptr) return std::nullopt;
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (std::any_of(rest.begin(), rest.end(), [](const std::string& a) { return isHelpOption(a); })) {
    printOut(std::string("Usage:\n") + entry->usage);
    return kExitSuccess;
  }
  return entry->run(rest, messages);
}

}  // namespace pw::app
