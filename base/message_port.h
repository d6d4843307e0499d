#pragma once
// The one way the core speaks to the user: a text in, an OK out.
// The window shows a modal box; the headless run prints to stderr.
#include <string>
#include <vector>

namespace pw {

class MessagePort {
 public:
  virtual ~MessagePort() = default;
  virtual void show(const std::string& text) = 0;
};

// Keeps every message; used by tests and by callers that report later.
class RecordingMessages final : public MessagePort {
 public:
  void show(const std::string& text) override { messages.push_back(text); }
  std::vector<std::string> messages;
};

}  // namespace pw
