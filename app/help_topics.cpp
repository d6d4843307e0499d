/*
 * Looks up help texts in one static table that both the lookup by name and the topic listing walk,
 * so a new row appears in both.
 */
#include "app/help_topics.h"

#include <cstddef>

extern const unsigned char pw_doc_loader[];
extern const std::size_t pw_doc_loader_size;

namespace pw::app {

namespace {

struct Topic {
  const char* name;
  const char* summary;
  const unsigned char* text;
  // A pointer, as the size is defined outside this file and read only on a lookup.
  const std::size_t* size;
};

const Topic kTopics[] = {
    {"loader", "the loader's reference: calls, memory, rules, 18/2, a boot part", pw_doc_loader, &pw_doc_loader_size},
};

}  // namespace

std::optional<std::string> helpTopic(std::string_view name) {
  for (const Topic& t : kTopics)
    if (name == t.name) return std::string(reinterpret_cast<const char*>(t.text), *t.size);
  return std::nullopt;
}

std::string helpTopicsLines() {
  std::string lines;
  for (const Topic& t : kTopics) lines += std::string("  platterwright help ") + t.name + "\n      Prints " + t.summary + ".\n";
  return lines;
}

}  // namespace pw::app
