#include "programs/facts_text.h"

#include "base/hex.h"

namespace pw {

std::string filesCountText(int count) { return "Files " + std::to_string(count); }

std::string lastBlockBytesText(int lastBlockBytes) { return "Last block bytes: " + std::to_string(lastBlockBytes); }

std::string partLastBlockBytesText(int lastBlockBytes) {
  return "Last block bytes : " + std::to_string(lastBlockBytes);
}

FactsTexts factsTexts(const FileFacts& facts) {
  FactsTexts t;
  t.bytes = std::to_string(facts.bytes);
  t.blocks = std::to_string(facts.blocks);
  t.loadAddress = addressText(facts.loadAddress);
  t.endAddress = addressText(facts.endAddress);
  t.lastBlockBytes = lastBlockBytesText(facts.lastBlockBytes);
  return t;
}

}  // namespace pw
